/*
 * Keeps one process-wide list of unusable asset files under a mutex; readers get a copy, so later
 * reports do not disturb them.
 */
#include "engine/core/AssetProblems.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <mutex>

namespace rv {

namespace {
struct State {
    std::mutex mutex;  // a background scene read may load pictures too
    std::vector<AssetProblem> problems;
};
State& state() {
    static State s;
    return s;
}
} // namespace

void AssetProblems::report(const std::string& file, const std::string& reason, const std::string& where) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Only the file name is compared: a second report with another reason is neither stored
        // nor logged.
        if (std::any_of(s.problems.begin(), s.problems.end(), [&](const AssetProblem& p) { return p.file == file; })) return;
        s.problems.push_back({file, reason.empty() ? "cannot be read" : reason});
    }
    // Logged after the lock is released, so the log's own mutex is not taken while this one is
    // held.
    log("asset " + file + " cannot be used: " + (reason.empty() ? "cannot be read" : reason) + (where.empty() ? "" : " (" + where + ")"));
}

std::vector<AssetProblem> AssetProblems::all() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.problems;
}

std::size_t AssetProblems::count() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.problems.size();
}

void AssetProblems::clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.problems.clear();
}

} // namespace rv
