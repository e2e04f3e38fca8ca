#pragma once
// Levels that end on foot: on activation the parking place gives way to the house's finish and
// the player is told to get out and run.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

namespace rv::game {

class FinishManager : public rv::Behaviour {
public:
    static rv::Ref<FinishManager> instance;

    rv::Ref<rv::UiText> finishInfoText;
    rv::Ref<rv::SceneNode> parking;
    rv::Ref<rv::SceneNode> finish;

    void awake() override;
    void ActivateFinish();
    rv::Routine hideInfoText();
};

} // namespace rv::game
