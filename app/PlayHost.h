#pragma once
// `roadvane play`: the game in a window. SDL2 window with an OpenGL 3.3 core context, the
// engine set up as a launch does (system device, the player's data folder), and the frame
// loop: events → UI input and keys → engine frame (3D drawn by the renderer) → UI drawn on
// top → swap, paced to Time::targetFrameRate and Time::vSyncCount. The engine log goes to
// roadvane.log in the data folder; problems the player should hear of go to standard error.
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
    bool echoLog = false;                 ///< the engine log on standard error as well as in its file
    bool uncapped = false;                ///< no pacing and no vertical sync (measuring)
    std::filesystem::path screenshotAtQuit;  ///< written just before quitting (checks)
    std::filesystem::path stateOut;          ///< the harness's state and every body's place, written when play ends
    /// Harness commands to run in the window instead of playing ("-": standard input): the
    /// harness's device, fixed frame time and answers, the window drawing every frame.
    std::string script;
    bool check = false;  ///< with a script: compare answers with each line's "expect"
};

/// Whether a display is named for this process (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER).
bool displayNamed();
/// The reason a window could not be opened, in one line with what to install or set.
std::string windowProblem(const std::string& error);

class PlayHost {
public:
    explicit PlayHost(const PlayOptions& options);
    ~PlayHost();
    /// Opens the window; false with the reason when there is no display or no GL 3.3, or when
    /// the game cannot run at all (`fatal`: another copy runs on the data folder).
    bool open(std::string* error, bool* fatal = nullptr);
    /// Runs until the window closes or the game quits; returns the exit code (1 when a scene
    /// could not be loaded: the error is shown in the window and on standard error).
    int run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rv::app
