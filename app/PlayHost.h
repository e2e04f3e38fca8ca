#pragma once
// `roadvane play`: the game in a window. SDL2 window with an OpenGL 3.3 core context, the
// engine set up as a launch does (system device, the player's data folder), and the frame
// loop: events → UI input and keys → engine frame (3D drawn by the renderer) → UI drawn on
// top → swap, paced to Time::targetFrameRate and Time::vSyncCount.
#include "app/GameHost.h"

#include <filesystem>
#include <string>

namespace rv::app {

struct PlayOptions {
    HostOptions host;
    int width = 1280, height = 720;
    bool fullscreen = false;
    int startScene = 0;                   ///< build index loaded at launch
    int quitAfterFrames = -1;             ///< > 0: quit after that many frames (checks)
    bool printStats = false;              ///< frame-time figures as one JSON line on standard output at the end
    bool uncapped = false;                ///< no pacing and no vertical sync (measuring)
    std::filesystem::path screenshotAtQuit;  ///< written just before quitting (checks)
};

class PlayHost {
public:
    explicit PlayHost(const PlayOptions& options);
    ~PlayHost();
    /// Opens the window; false with the reason when there is no display or no GL 3.3.
    bool open(std::string* error);
    /// Runs until the window closes or the game quits; returns the exit code.
    int run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rv::app
