#pragma once
// The mixer's master volume as the ad manager drives it (0 while an ad covers the game, 1 after).
// Goes to the installed sink, else straight to the mixer; remembers the last value for tests.
#include <functional>

namespace rv::game {

void setMasterAudioVolume(float volume);
float lastMasterAudioVolume();
/// Where the volume goes (the audio module installs its listener's setter).
void setMasterVolumeSink(std::function<void(float)> sink);

} // namespace rv::game
