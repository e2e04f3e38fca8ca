/*
 * Ties the settings panel's buttons to stored keys. On waking it sets labels, tints and flags from
 * the store; later presses write a new value and redraw. Two-state options share one path, in
 * which a table row names the key, members and looks for press and show. Grass and steering step
 * through counters that waking sets up, while quality, time of day and weather are read afresh for
 * each press.
 */
#include "game/settings/SettingsMenu.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"
#include "game/seams/Mixer.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsTexts.h"
#include "game/settings/SoundManager.h"

namespace rv::game {

namespace {
using namespace settings;

/// A two-state option: its key, its mirror flag, its button and label, and the look of each state.
struct Toggle {
    const char* key;
    bool SettingsMenu::*flag;
    Ref<UiButton> SettingsMenu::*button;  // nullptr: never tinted
    Ref<UiText> SettingsMenu::*text;
    // label1 and color1 go with a stored 1, label0 and color0 with any other value, a missing key
    // included.
    const char* label1;
    Color color1;
    const char* label0;
    Color color0;
};

// The key is inverted: 1 reads OFF and 0, the default, reads ON. Side objects, vertical sync,
// vegetation and the colour effect are inverted in the same way.
const Toggle kFog{keys::FogOnOFF, &SettingsMenu::fog, &SettingsMenu::fogButton, &SettingsMenu::fogButtonText,
                  Off, Green, On, Red};
const Toggle kSideObjects{keys::SideObjects, &SettingsMenu::sideobjects, &SettingsMenu::sideobjectsButton,
                          &SettingsMenu::sideobjectsButtonText, Off, Green, On, White};
const Toggle kFps{keys::FpsLock, &SettingsMenu::lockFps, &SettingsMenu::fpsButton, &SettingsMenu::fpsButtonText,
                  Fps30, Green, Fps60, White};
const Toggle kVsync{keys::Vsync, &SettingsMenu::vsync, &SettingsMenu::vsyncButton, &SettingsMenu::vsyncButtonText,
                    Off, White, On, Green};
const Toggle kGear{keys::GearMode, &SettingsMenu::gearMode, nullptr, &SettingsMenu::gearButtonText,
                   GearSemiAutomatic, White, GearAutomatic, White};
const Toggle kVegetation{keys::VegetationOnOFF, &SettingsMenu::terrain, &SettingsMenu::terrainButton,
                         &SettingsMenu::terrainButtonText, Off, Green, On, White};
const Toggle kColorFX{keys::ColorFX, &SettingsMenu::colorFX, &SettingsMenu::colorFXButton, &SettingsMenu::colorFXText,
                      Off, Green, On, Red};

struct GrassLevel {
    const char* label;
    Color color;
};
// Indexed by the stored grass value, so the order is fixed: 0 LOW, 1 MED, 2 HIGH, 3 OFF. The range
// checks in awake and MultiGrass count on four entries.
const GrassLevel kGrass[4] = {{GrassLow, White}, {GrassMed, White}, {GrassHigh, Red}, {GrassOff, Green}};

PrefStore& prefs() { return engine().prefs(); }

void setLabel(const Ref<UiText>& text, const std::string& value) {
    if (UiText* t = text.get()) t->text = value;
}

void setTint(const Ref<UiButton>& button, const Color& color) {
    if (UiButton* b = button.get())
        if (UiImage* image = b->targetImage()) image->color = color;
}

/// Shows one state of a toggle (and sets its flag to match).
void show(SettingsMenu& m, const Toggle& t, bool one) {
    // The member access binds first, so this reads as m.*(t.flag): the flag of m that the row
    // points to.
    m.*t.flag = one;
    setLabel(m.*t.text, one ? t.label1 : t.label0);
    // Tests the member pointer, not the button it leads to. Applying a null member pointer would
    // be undefined; a button that is merely unset is handled in setTint.
    if (t.button) setTint(m.*t.button, one ? t.color1 : t.color0);
}

// Works from the flag in memory, not the key, so awake must have filled it first. With fog at
// false (ON), a press stores 1, sets the flag and shows OFF in green.
void press(SettingsMenu& m, const Toggle& t) {
    bool wasSet = m.*t.flag;
    prefs().setInt(t.key, wasSet ? 0 : 1);
    show(m, t, !wasSet);
}

void stopAmbient() {
    if (SoundManager* sm = SoundManager::instance.get()) sm->stopAmbientSound();
}
} // namespace

void SettingsMenu::awake() {
    // Brings time and sound back to normal before the options are read. The volume has to be
    // raised ahead of the mute check below, or a stored mute would be undone.
    engine().time.timeScale = 1;
    mixer().setMasterVolume(1);
    mixer().setMasterPause(false);

    soundcheck = prefs().getInt(keys::SoundCheck, 0);
    dateAndTime = prefs().getString(keys::DateAndTime, "");
    setLabel(firstText, ConsentLineStart + dateAndTime + ConsentLineEnd);

    // Only 1 means muted. A missing key (0) and the 2 that Sound stores for on both leave the
    // volume at 1 and the label at its scene text.
    if (soundcheck == 1) {
        mixer().setMasterVolume(0);
        stopAmbient();
        setLabel(SoundButtonText, Off);
    }

    for (const Toggle* t : {&kFog, &kSideObjects, &kFps, &kVsync, &kGear, &kVegetation})
        show(*this, *t, prefs().getInt(t->key, 0) == 1);

    // The counter holds the step the next press takes, not the stored value: after 3 (arrows) it
    // is 0, so the next press picks the steering wheel.
    switch (prefs().getInt(keys::ControlType, 0)) {
    case 3: setLabel(ControlsButtonText, Arrows); counter = 0; break;
    case 2:
        setLabel(ControlsButtonText, accelerometerLabel());
        counter = 2;
        break;
    case 1: setLabel(ControlsButtonText, SteeringWheel); counter = 1; break;
    default: break;  // never chosen: the label keeps its scene text
    }

    show(*this, kColorFX, prefs().getInt(keys::ColorFX, 0) == 1);

    int g = prefs().getInt(keys::Grass, 0);
    if (g >= 0 && g <= 3) {
        setLabel(grassText, kGrass[g].label);
        setTint(grassButton, kGrass[g].color);
        grassCounter = g;
    }
    showLook();
}

// Reads the store, so handlers must write before calling this. Values outside the label tables
// show AUTO: for quality that covers the missing key (-1), for the others it is entry 0.
void SettingsMenu::showLook() {
    PrefStore& p = prefs();
    const int q = p.getInt(keys::Quality, -1), t = p.getInt(keys::TimeOfDay, 0), w = p.getInt(keys::Weather, 0);
    setLabel(qualityText, q >= 0 && q <= 2 ? QualityLabels[q] : LookAuto);
    setLabel(timeOfDayText, TimeOfDayLabels[t >= 0 && t <= 3 ? t : 0]);
    setLabel(weatherText, WeatherLabels[w >= 0 && w <= 2 ? w : 0]);
}

void SettingsMenu::Quality() {
    const int q = prefs().getInt(keys::Quality, -1);
    // A missing key gives -1, which fails the first test and stores 0 (LOW). 1 becomes 2, and 2
    // wraps to 0, so pressing does not lead back to AUTO.
    prefs().setInt(keys::Quality, q >= 0 && q < 2 ? q + 1 : 0);
    showLook();
}

void SettingsMenu::TimeOfDay() {
    const int t = prefs().getInt(keys::TimeOfDay, 0);
    prefs().setInt(keys::TimeOfDay, t >= 0 && t < 3 ? t + 1 : 0);
    showLook();
}

void SettingsMenu::Weather() {
    const int w = prefs().getInt(keys::Weather, 0);
    prefs().setInt(keys::Weather, w >= 0 && w < 2 ? w + 1 : 0);
    showLook();
}

void SettingsMenu::Sound() {
    // Decided on what is heard now, not on the stored key.
    if (AudioSystem::masterVolume() > 0.5f) {
        setLabel(SoundButtonText, Off);
        stopAmbient();
        mixer().setMasterVolume(0);
        prefs().setInt(keys::SoundCheck, 1);
    } else {
        setLabel(SoundButtonText, On);
        mixer().setMasterVolume(1);
        stopAmbient();
        prefs().setInt(keys::SoundCheck, 2);
    }
}

std::string SettingsMenu::accelerometerLabel() {
    std::string why = engine().device().tiltUnavailable();
    return why.empty() ? std::string(Accelerometer) : why;
}

void SettingsMenu::Controls() {
    // Steps on before the switch, so the cases see the old step: 0 selects the wheel, 1 tilt, 2
    // arrows, which also restarts the round.
    int old = counter++;
    switch (old) {
    case 0: prefs().setInt(keys::ControlType, 1); setLabel(ControlsButtonText, SteeringWheel); break;
    case 1:
        // Without working tilt the stop says why, and the scheme chosen before stays in force:
        // a tilt scheme would leave the truck with no way to steer.
        if (engine().device().tiltUnavailable().empty()) prefs().setInt(keys::ControlType, 2);
        // Runs whether or not the key was written. Without tilt, a player on the wheel sees the
        // reason while the key stays 1; the next press stores 3.
        setLabel(ControlsButtonText, accelerometerLabel());
        break;
    case 2: prefs().setInt(keys::ControlType, 3); setLabel(ControlsButtonText, Arrows); counter = 0; break;
    default: break;
    }
}

void SettingsMenu::MultiGrass() {
    int old = grassCounter++;
    if (old < 0 || old > 3) return;
    int next = old == 3 ? 0 : old + 1;
    prefs().setInt(keys::Grass, next);
    setLabel(grassText, kGrass[next].label);
    setTint(grassButton, kGrass[next].color);
    // The increment above has made the counter 4; it must match the stored 0, or the next press
    // would be refused by the range check.
    if (old == 3) grassCounter = 0;
}

// A further two-state option needs a table row, a handler like these, a place among the rows awake
// shows, and its entries in the registration below.
void SettingsMenu::SideObjects() { press(*this, kSideObjects); }
void SettingsMenu::Fps() { press(*this, kFps); }
void SettingsMenu::Vsync() { press(*this, kVsync); }
void SettingsMenu::Fog() { press(*this, kFog); }
void SettingsMenu::Vegetation() { press(*this, kVegetation); }
void SettingsMenu::GearMode() { press(*this, kGear); }
void SettingsMenu::ColorFX() { press(*this, kColorFX); }

void SettingsMenu::openPrivacy() {
    if (SceneNode* p = privacyPanel.get()) p->setActive(true);
}
void SettingsMenu::closePrivacy() {
    if (SceneNode* p = privacyPanel.get()) p->setActive(false);
}
void SettingsMenu::openPrivacyPolicy() { openMakerPage(PrivacyPolicyPath); }
void SettingsMenu::openTOS() { openMakerPage(TermsPath); }

// The quoted names are separate from the C++ ones: renaming a member does not rename its entry
// here.
RV_REFLECT(SettingsMenu) {
    c.field("SoundButtonText", &SettingsMenu::SoundButtonText);
    c.field("soundcheck", &SettingsMenu::soundcheck);
    c.field("ControlsButtonText", &SettingsMenu::ControlsButtonText);
    c.field("counter", &SettingsMenu::counter);
    c.field("fog", &SettingsMenu::fog);
    c.field("fogButton", &SettingsMenu::fogButton);
    c.field("fogButtonText", &SettingsMenu::fogButtonText);
    c.field("sideobjectsButton", &SettingsMenu::sideobjectsButton);
    c.field("sideobjectsButtonText", &SettingsMenu::sideobjectsButtonText);
    c.field("sideobjects", &SettingsMenu::sideobjects);
    c.field("fpsButton", &SettingsMenu::fpsButton);
    c.field("fpsButtonText", &SettingsMenu::fpsButtonText);
    c.field("lockFps", &SettingsMenu::lockFps);
    c.field("vsyncButton", &SettingsMenu::vsyncButton);
    c.field("vsyncButtonText", &SettingsMenu::vsyncButtonText);
    c.field("vsync", &SettingsMenu::vsync);
    c.field("gearButtonText", &SettingsMenu::gearButtonText);
    c.field("gearMode", &SettingsMenu::gearMode);
    c.field("terrainButton", &SettingsMenu::terrainButton);
    c.field("terrainButtonText", &SettingsMenu::terrainButtonText);
    c.field("terrain", &SettingsMenu::terrain);
    c.field("colorFX", &SettingsMenu::colorFX);
    c.field("colorFXButton", &SettingsMenu::colorFXButton);
    c.field("colorFXText", &SettingsMenu::colorFXText);
    c.field("grassButton", &SettingsMenu::grassButton);
    c.field("grassText", &SettingsMenu::grassText);
    c.field("grassCounter", &SettingsMenu::grassCounter);
    c.field("privacyPanel", &SettingsMenu::privacyPanel);
    c.field("firstText", &SettingsMenu::firstText);
    c.field("dateAndTime", &SettingsMenu::dateAndTime);
    c.field("qualityText", &SettingsMenu::qualityText);
    c.field("timeOfDayText", &SettingsMenu::timeOfDayText);
    c.field("weatherText", &SettingsMenu::weatherText);
    c.op("Sound", &SettingsMenu::Sound);
    c.op("Controls", &SettingsMenu::Controls);
    c.op("SideObjects", &SettingsMenu::SideObjects);
    c.op("Fps", &SettingsMenu::Fps);
    c.op("Vsync", &SettingsMenu::Vsync);
    c.op("Fog", &SettingsMenu::Fog);
    c.op("Vegetation", &SettingsMenu::Vegetation);
    c.op("GearMode", &SettingsMenu::GearMode);
    c.op("ColorFX", &SettingsMenu::ColorFX);
    c.op("MultiGrass", &SettingsMenu::MultiGrass);
    c.op("Quality", &SettingsMenu::Quality);
    c.op("TimeOfDay", &SettingsMenu::TimeOfDay);
    c.op("Weather", &SettingsMenu::Weather);
    c.op("openPrivacy", &SettingsMenu::openPrivacy);
    c.op("closePrivacy", &SettingsMenu::closePrivacy);
    c.op("openPrivacyPolicy", &SettingsMenu::openPrivacyPolicy);
    c.op("openTOS", &SettingsMenu::openTOS);
}

} // namespace rv::game
