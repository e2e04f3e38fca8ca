#pragma once
// The level selection panel: opens level buttons from the stored progress and pages through them.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiButton.h"

#include <string>
#include <vector>

namespace rv::game {

class LevelSelection : public rv::Behaviour {
public:
    static rv::Ref<LevelSelection> instance;

    int finishedLevelID = 0;
    int counter = 0;                        ///< shown page: 0, 1 or 2
    std::string orange;                     ///< sprite of an open level button
    rv::Ref<rv::UiButton> firstButton;      ///< the first level, always open, page 0 only
    std::vector<rv::Ref<rv::UiButton>> button;  ///< the other levels in order: index 0 is level 2

    void awake() override;

    void goRight();
    void goLeft();
    void RotateButtons();
    void ResetScript();
    void setTimer(int timer);
    void setLevelMoney(int money);
    void setMapSection(int section);
};

} // namespace rv::game
