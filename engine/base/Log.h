#pragma once
// The engine log: plain lines, kept in memory so tests and the harness can read them back.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class Log {
public:
    /// Appends one line; echoed to stderr when echo is on.
    static void write(std::string_view line);
    /// Every line written so far in this process (oldest first, capped to the last 10,000).
    static std::vector<std::string> lines();
    /// Lines written since the previous call with the same cursor; advances the cursor.
    static std::vector<std::string> since(std::size_t& cursor);
    static void setEcho(bool on);
    /// Also appends every later line to `file` (replaced at the call); an empty path stops it.
    /// False when the file cannot be written.
    static bool setFile(const std::string& file);
    static void clear();
};

/// Shorthand for Log::write.
inline void log(std::string_view line) { Log::write(line); }

}  // namespace rv
