/*
 * Turns held-key states into single presses and forwards them to on-screen buttons, the area map
 * and the key list.
 */
#include "game/control/KeyCommands.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/control/AreaMapScreen.h"
#include "game/vehicle/DesktopInput.h"

namespace rv::game {

bool KeyCommands::press(const Ref<UiButton>& button) {
    UiButton* b = button.get();
    if (!b || !b->node().activeInHierarchy() || !b->canBePressed()) return false;
    return b->click();
}

void KeyCommands::update() {
    static constexpr const char* kActions[] = {"enter", "camera", "map", "keys"};
    std::array<bool, 4> down{};
    for (std::size_t i = 0; i < down.size(); ++i) down[i] = DesktopInput::action(kActions[i]) > 0.5f;
    // A press counts only on the frame the action goes down, so holding a key does not repeat it.
    auto pressed = [&](std::size_t i) { return down[i] && !held_[i]; };
    AreaMapScreen* map = AreaMapScreen::instance.get();
    bool mapShown = map && map->shown();
    // The exit button is tried only when the enter button did not take the press, so one press
    // cannot get in and straight out again.
    if (pressed(0) && !mapShown && !press(enterButton)) press(exitButton);
    if (pressed(1) && !mapShown) press(cameraButton);
    if (pressed(2) && map) map->Toggle();
    if (pressed(3))
        if (SceneNode* k = keysPanel.get()) k->setActive(!k->activeSelf());
    // Stored even when the map blocked a press, so a key still held as the map closes does not
    // fire late.
    held_ = down;
}

RV_REFLECT(KeyCommands) {
    c.field("enterButton", &KeyCommands::enterButton);
    c.field("exitButton", &KeyCommands::exitButton);
    c.field("cameraButton", &KeyCommands::cameraButton);
    c.field("keysPanel", &KeyCommands::keysPanel);
}

}  // namespace rv::game
