#pragma once
// `roadvane sim`: the game headless with a fixed frame time, driven by one JSON command per line
// and answering one JSON line each. See docs/harness.md for the commands.
#include "app/GameHost.h"

#include <iosfwd>
#include <string>

namespace rv::app {

struct SimOptions {
    HostOptions host;
    float dt = 1.0f / 60.0f;
    int startScene = 0;
    bool check = false;  // compare answers with each line's "expect"; fail at the end on a mismatch
};

class SimHarness {
public:
    explicit SimHarness(const SimOptions& options);
    ~SimHarness();
    /// Answers one command line (a JSON object); never throws.
    std::string handleLine(const std::string& line);
    /// Reads commands until the end of `in`, writing and flushing one answer per line.
    /// Returns the number of failed expectations (check mode).
    int run(std::istream& in, std::ostream& out);
    /// One line for a person after a demo: the level, whether it was finished, the time it
    /// took, the cargo still on the truck and the money stored.
    std::string levelSummary();
    GameHost& host() { return host_; }

private:
    struct Impl;
    SimOptions options_;
    GameHost host_;
    std::unique_ptr<Impl> impl_;
};

} // namespace rv::app
