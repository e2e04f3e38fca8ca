#pragma once
// The settings panel: ten options and the world's look (quality, time of day, weather), each on one button with a label. A press changes the option,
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
    rv::Ref<rv::UiText> qualityText;
    rv::Ref<rv::UiText> timeOfDayText;
    rv::Ref<rv::UiText> weatherText;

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
    /// LOW, MEDIUM, HIGH and round again ("Quality" 0 to 2; AUTO until first pressed).
    void Quality();
    /// AUTO (the level's own), DAY, DUSK, NIGHT ("TimeOfDay" 0 to 3).
    void TimeOfDay();
    /// AUTO (the level's own), CLEAR, RAIN ("Weather" 0 to 2).
    void Weather();
    void openPrivacy();
    void closePrivacy();
    void openPrivacyPolicy();
    void openTOS();

private:
    void showLook();
    /// "ACCELEROMETER", or why tilt steering cannot work on this device.
    std::string accelerometerLabel();
};

} // namespace rv::game
