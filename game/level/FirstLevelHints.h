#pragma once
// Short hints for a new player, one at a time, each until it is done or skipped: on the first
// level getting in, gas and brake, following the arrow and parking in the bay; in the first level
// that asks for it, the house on foot. A hint done is never shown again (one bit each under
// "HintsDone").
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

#include <string>

namespace rv::game {

class FirstLevelHints : public rv::Behaviour {
public:
    static rv::Ref<FirstLevelHints> instance;

    rv::Ref<rv::SceneNode> panel;  ///< the plate the hint is shown on (with its skip button)
    rv::Ref<rv::UiText> hintText;
    rv::Ref<rv::SceneNode> truckUI;  ///< the driving panel: shown once the player is at the wheel
    rv::Ref<rv::SceneNode> finish;   ///< the house's finish: shown when the level sends the player on foot
    int firstLevel = 501;            ///< the level whose first play shows the driving hints
    float minSpeedKmh = 15;          ///< the gas-and-brake hint: this fast, then a brake or a while on
    float gasHintHold = 6;           ///< seconds it stays once that fast without a brake

    /// The hint on screen ("getIn", …), empty when none.
    const std::string& current() const { return current_; }
    /// The text a hint shows.
    static const char* text(int hint);
    static const char* name(int hint);
    static constexpr int kHints = 5;

    void awake() override;
    void onDestroy() override;
    void update() override;

    /// The skip button: the hint on screen counts as done.
    void skipHint();

private:
    bool done(int hint) const;
    void markDone(int hint);
    bool finished(int hint);
    void show(int hint);
    int levelID_ = 0;
    int doneBits_ = 0;  // "HintsDone" as read at creation, with what this run added
    int shown_ = -1;
    std::string current_;
    bool wasFast_ = false;
    float fastFor_ = 0;
};

}  // namespace rv::game
