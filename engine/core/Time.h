#pragma once
#include <array>
#include <cstdint>

namespace rv {

/// The engine's clocks for the current frame.
struct Time {
    float timeScale = 1.0f;
    float deltaTime = 0;          ///< scaled seconds of this frame (0 while paused)
    float unscaledDeltaTime = 0;  ///< real seconds of this frame
    float smoothDeltaTime = 0;    ///< running average of recent scaled frame times
    float fixedDeltaTime = 0.02f; ///< physics step, seconds
    float maximumDeltaTime = 1.0f / 3.0f;  ///< cap on one frame's scaled step
    double time = 0;              ///< scaled seconds since start
    double unscaledTime = 0;      ///< real seconds since start
    double fixedTime = 0;
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    std::int64_t sceneStartFixedStep = 0;  ///< fixedStepCount when the last scene that replaced the others started
    int targetFrameRate = -1;     ///< -1: as fast as the display allows
    int vSyncCount = 1;           ///< 0: off, 1: every vertical blank
    bool inFixedStep = false;

    /// The delta a script sees right now (fixed step inside fixedUpdate).
    float currentDelta() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

} // namespace rv
