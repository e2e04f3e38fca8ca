#pragma once
// The main menu's music as the front end reaches it when a level is chosen. The settings folder
// registers the default (MainMenuMusicFade).
#include "engine/core/Engine.h"

namespace rv::game {

class MenuMusic {
public:
    virtual ~MenuMusic() = default;
    /// Starts the music's fade-out; false when no music owner is live.
    virtual bool fadeOut() = 0;
};

/// The current engine's menu music.
inline MenuMusic& menuMusic() { return *rv::engine().service<MenuMusic>(); }

} // namespace rv::game
