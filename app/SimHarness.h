#pragma once
// `roadvane sim`: the game headless with a fixed frame time, driven by one JSON command per line
// and answering one JSON line each. See docs/harness.md for the commands.
#include "app/GameHost.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace rv::app {

struct SimOptions {
    HostOptions host;
    float dt = 1.0f / 60.0f;
    int startScene = 0;
    bool check = false;  // compare answers with each line's "expect"; fail at the end on a mismatch
};

/// Runs one frame of `dt` seconds; false when the loop has ended (the window was closed).
using FrameRunner = std::function<bool(float dt)>;

/// The answer of {"do":"state"}: scene, clocks, and what the subsystems add.
nlohmann::json harnessState(Engine& engine);
/// The state plus where every vehicle and the character stand ({"do":"world"}), as one JSON
/// object written to `file` (what `--state-out` leaves when a run ends). False with the reason
/// when the file cannot be written.
bool writeStateFile(Engine& engine, const std::filesystem::path& file, std::string* error);

class SimHarness {
public:
    /// A headless game of its own, frames run at the fixed frame time.
    explicit SimHarness(const SimOptions& options);
    /// The commands over another loop's game (the window's): its frames run through `runFrame`.
    SimHarness(const SimOptions& options, GameHost& host, FrameRunner runFrame);
    ~SimHarness();
    /// Answers one command line (a JSON object); never throws.
    std::string handleLine(const std::string& line);
    /// Reads commands until the end of `in`, writing and flushing one answer per line.
    /// Returns the number of failed expectations (check mode).
    int run(std::istream& in, std::ostream& out);
    GameHost& host() { return *host_; }
    /// False once a frame runner reported the end of its loop: the rest of the script is not run.
    bool loopRunning() const;
    /// One line for a person after a demo: the level, whether it was finished, the time it
    /// took, the cargo still on the truck and the money stored.
    std::string levelSummary();

private:
    struct Impl;
    SimOptions options_;
    std::unique_ptr<GameHost> ownHost_;
    GameHost* host_;
    FrameRunner runFrame_;
    std::unique_ptr<Impl> impl_;
};

} // namespace rv::app
