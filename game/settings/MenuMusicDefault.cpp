// The settings folder's answer to the front end's music fade: the live MainMenuMusicFade.
#include "game/seams/MenuMusic.h"
#include "game/settings/MainMenuMusicFade.h"

#include <memory>

namespace rv::game {
namespace {

struct LiveMenuMusic : MenuMusic {
    bool fadeOut() override {
        MainMenuMusicFade* music = MainMenuMusicFade::instance.get();
        if (!music) return false;
        music->fadeMainMenuMusic();
        return true;
    }
};

const bool registered = rv::registerDefaultService<MenuMusic>([](rv::Engine&) { return std::make_shared<LiveMenuMusic>(); });

} // namespace
} // namespace rv::game
