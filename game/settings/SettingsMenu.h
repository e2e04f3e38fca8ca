#pragma once
// The settings panel: ten options, each on one button with a label. A press changes the option,
// stores its key at once and shows the new state; graphics options take effect at the next
// level start (OptimizationManager), sound at once.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"

#include <string>

namespace rv::game {

class SettingsMenu : public rv::Behaviour {
public:
    rv::Ref<rv::UiText> SoundButtonText;
    int soundcheck = 0;
    rv::Ref<rv::UiText> ControlsButtonText;
    int counter = 0;
    bool fog = false;
    rv::Ref<rv::UiButton> fogButton;
    rv::Ref<rv::UiText> fogButtonText;
    rv::Ref<rv::UiButton> sideobjectsButton;
    rv::Ref<rv::UiText> sideobjectsButtonText;
    bool sideobjects = false;
    rv::Ref<rv::UiButton> fpsButton;
    rv::Ref<rv::UiText> fpsButtonText;
    bool lockFps = false;
    rv::Ref<rv::UiButton> vsyncButton;
    rv::Ref<rv::UiText> vsyncButtonText;
    bool vsync = false;
    rv::Ref<rv::UiText> gearButtonText;
    bool gearMode = false;
    rv::Ref<rv::UiButton> terrainButton;
    rv::Ref<rv::UiText> terrainButtonText;
    bool terrain = false;
    bool colorFX = false;
    rv::Ref<rv::UiButton> colorFXButton;
    rv::Ref<rv::UiText> colorFXText;
    rv::Ref<rv::UiButton> grassButton;
    rv::Ref<rv::UiText> grassText;
    int grassCounter = 0;
    rv::Ref<rv::SceneNode> privacyPanel;
    rv::Ref<rv::UiText> firstText;
    std::string dateAndTime;

    /// Reads every option when the panel is created.
    void awake() override;

    void Sound();
    void Controls();
    void SideObjects();
    void Fps();
    void Vsync();
    void Fog();
    void Vegetation();
    void GearMode();
    void ColorFX();
    void MultiGrass();
    void openPrivacy();
    void closePrivacy();
    void openPrivacyPolicy();
    void openTOS();

private:
    /// "ACCELEROMETER", or why tilt steering cannot work on this device.
    std::string accelerometerLabel();
};

} // namespace rv::game
