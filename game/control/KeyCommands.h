#pragma once
// The level's keys on a desktop (and the game controller's): E, Enter or the pad's X gets in or
// out, C changes the camera, M shows the map, F1 the keys. Each press works the on-screen button
// a finger would, so the buttons' own bindings run and a hidden button does nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UiButton.h"

#include <array>

namespace rv::game {

class KeyCommands : public Behaviour {
public:
    Ref<UiButton> enterButton;   ///< the on-foot panel's get-in button
    Ref<UiButton> exitButton;    ///< the driving panel's get-out button
    Ref<UiButton> cameraButton;  ///< the driving panel's camera button
    Ref<SceneNode> keysPanel;    ///< the list of keys, shown and hidden by F1

    void update() override;

private:
    static bool press(const Ref<UiButton>& button);
    std::array<bool, 4> held_{};  // enter, camera, map, keys: down at the last frame
};

}  // namespace rv::game
