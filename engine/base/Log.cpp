/*
 * Keeps the latest log lines in one process-wide state and can copy them to stderr and a file.
 * Every entry point takes the same mutex, so threads may write and read at once.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace rv {
namespace {
constexpr std::size_t kMaxLines = 10000;
struct LogState {
    std::mutex mutex;  // SDK threads may log too
    std::deque<std::string> lines;
    std::size_t dropped = 0;  // lines pushed out of the front, so cursors stay absolute
    bool echo = false;
    std::FILE* file = nullptr;
    ~LogState() {
        if (file != nullptr) std::fclose(file);
    }
};
// Built on first use, so code that runs before main can log too.
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.emplace_back(line);
    if (s.lines.size() > kMaxLines) {
        s.lines.pop_front();
        ++s.dropped;
    }
    // A string_view need not end in a zero byte, so the length is passed along.
    if (s.echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    if (s.file != nullptr) {
        std::fprintf(s.file, "%.*s\n", static_cast<int>(line.size()), line.data());
        // Flushed line by line, so the file is up to date even if the program crashes.
        std::fflush(s.file);
    }
}

bool Log::setFile(const std::string& file) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) std::fclose(s.file);
    // "w" empties an existing file, and "e" keeps child programs from inheriting it.
    s.file = file.empty() ? nullptr : std::fopen(file.c_str(), "we");
    return file.empty() || s.file != nullptr;
}

std::vector<std::string> Log::lines() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

std::vector<std::string> Log::since(std::size_t& cursor) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Cursors count from the first line ever written. With 5 dropped, cursor 8 starts at index 3,
    // while cursor 3 points at lost lines and starts at 0.
    std::size_t first = cursor > s.dropped ? cursor - s.dropped : 0;
    std::vector<std::string> out;
    for (std::size_t i = first; i < s.lines.size(); ++i) out.push_back(s.lines[i]);
    cursor = s.dropped + s.lines.size();
    return out;
}

void Log::setEcho(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Cleared lines count as dropped, so cursors handed out earlier still find the next new line.
    s.dropped += s.lines.size();
    s.lines.clear();
}

}  // namespace rv
