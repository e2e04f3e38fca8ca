#include "game/menus/MenuLinks.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace rv::game::links {
namespace {
// The live manager of a class, found by its registered name, so the front end builds before
// and independently of the managers' own folders.
Component* liveManager(std::string_view className) {
    const ClassInfo* cls = Registry::find(className);
    if (!cls || !Engine::hasCurrent()) return nullptr;
    auto all = engine().findObjectsOfClass(*cls);
    return all.empty() ? nullptr : all.front();
}
} // namespace

Overrides& overrides() {
    static Overrides o;
    return o;
}

bool showInterstitialAd() {
    if (overrides().showInterstitialAd) return overrides().showInterstitialAd();
    Component* ad = liveManager("AdManager");
    if (!ad) return false;
    return callOperation(*ad, "ShowInterstitialAd", Value()).empty();
}

void setRewardMoney(int money) {
    if (overrides().setRewardMoney) return overrides().setRewardMoney(money);
    Component* reward = liveManager("RewardAdManager");
    if (!reward) return;
    if (const FieldInfo* f = reward->classInfo()->field("money")) f->set(*reward, Value(money));
}

bool fadeMainMenuMusic() {
    if (overrides().fadeMainMenuMusic) return overrides().fadeMainMenuMusic();
    Component* music = liveManager("MainMenuMusicFade");
    if (!music) return false;
    return callOperation(*music, "fadeMainMenuMusic", Value()).empty();
}

void unpauseAudioListener() {
    if (overrides().unpauseAudioListener) return overrides().unpauseAudioListener();
}

} // namespace rv::game::links
