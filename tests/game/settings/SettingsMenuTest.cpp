// The settings panel: state read at creation, each toggle, both cycles, sound, links.
#include "SettingsFixture.h"

#include "engine/audio/AudioSystem.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/SettingsMenu.h"

namespace {

using namespace rv;
using rv::game::SettingsMenu;
namespace keys = rv::game::keys;

// Builds the settings panel with a labelled button for each option and compares label, tint and
// stored number, first on waking and then after presses. The script reads the preferences when it
// wakes, so stored values are written before create and presses come after it. The tables name
// buttons by member pointer, which lets one loop check many options. Waking also resets the time
// scale and the audio state, which belong to the engine and not to the scene.
const Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1}, kUntinted{0.5f, 0.5f, 0.5f, 1};

// The button members are filled again by create, so they show the newest panel, while a
// SettingsMenu reference from an earlier create stays with its own.
class SettingsMenuTest : public test::SettingsFixture {
public:
    // Builds the panel; the script wakes when its node is activated, as when the panel is created.
    SettingsMenu& create() {
        // Numbered names keep the panels apart in tests that build one for each row.
        Scene& s = newScene("Menu" + std::to_string(++creations));
        sound = makeButton(s, "Sound");
        controls = makeButton(s, "Controls");
        fog = makeButton(s, "Fog");
        side = makeButton(s, "Side");
        fps = makeButton(s, "Fps");
        vsync = makeButton(s, "Vsync");
        gear = makeButton(s, "Gear");
        veg = makeButton(s, "Veg");
        fx = makeButton(s, "Fx");
        grass = makeButton(s, "Grass");
        // The script gets only the text of these three, not the button. Grey is a colour it gives
        // to no option, so a changed tint would show at once.
        for (auto* b : {&sound, &controls, &gear}) b->button->targetImage()->color = kUntinted;
        consent = s.createNode("Consent")->addComponent<UiText>();
        privacy = s.createNode("Privacy");
        privacy->setActive(false);
        SceneNode* holder = s.createNode("SettingsMenu");
        // The script must not wake before its references are set, since it writes labels and tints
        // while waking.
        holder->setActive(false);
        auto* m = holder->addComponent<SettingsMenu>();
        m->SoundButtonText = sound.text;
        m->ControlsButtonText = controls.text;
        m->fogButton = fog.button, m->fogButtonText = fog.text;
        m->sideobjectsButton = side.button, m->sideobjectsButtonText = side.text;
        m->fpsButton = fps.button, m->fpsButtonText = fps.text;
        m->vsyncButton = vsync.button, m->vsyncButtonText = vsync.text;
        m->gearButtonText = gear.text;
        m->terrainButton = veg.button, m->terrainButtonText = veg.text;
        m->colorFXButton = fx.button, m->colorFXText = fx.text;
        m->grassButton = grass.button, m->grassText = grass.text;
        m->privacyPanel = privacy;
        m->firstText = consent;
        holder->setActive(true);
        return *m;
    }
    int creations = 0;
    LabelledButton sound, controls, fog, side, fps, vsync, gear, veg, fx, grass;
    UiText* consent = nullptr;
    SceneNode* privacy = nullptr;
};

struct Look {
    const char* what;
    test::SettingsFixture::LabelledButton SettingsMenuTest::*button;
    const char* label;
    Color color;
};

TEST_F(SettingsMenuTest, FirstRunShowsTheZeroRowOfEveryOption) {
    // Time scale, volume and pause start out wrong on purpose, so the values checked at the end
    // can only come from the panel waking.
    engine.time.timeScale = 0;
    AudioSystem::setMasterVolume(0.2f);
    AudioSystem::setMasterPause(true);
    create();
    // SCENE is the text the buttons start with. With nothing stored, sound and controls keep it,
    // while the other options write the label for 0.
    const Look rows[] = {
        {"sound", &SettingsMenuTest::sound, "SCENE", kUntinted},
        {"controls", &SettingsMenuTest::controls, "SCENE", kUntinted},
        {"fog", &SettingsMenuTest::fog, "ON", kRed},
        {"side objects", &SettingsMenuTest::side, "ON", kWhite},
        {"fps", &SettingsMenuTest::fps, "60", kWhite},
        {"vsync", &SettingsMenuTest::vsync, "ON", kGreen},
        {"gear", &SettingsMenuTest::gear, "AUTOMATIC", kUntinted},
        {"vegetation", &SettingsMenuTest::veg, "ON", kWhite},
        {"colour effect", &SettingsMenuTest::fx, "ON", kRed},
        {"grass", &SettingsMenuTest::grass, "LOW", kWhite},
    };
    for (auto& r : rows) {
        EXPECT_EQ((this->*r.button).text->text, r.label) << r.what;
        EXPECT_EQ(tint(this->*r.button), r.color) << r.what;
    }
    EXPECT_EQ(consent->text, "ON  YOU AGREED TO THIS DIALOG") << "two blanks where the date would be";
    EXPECT_EQ(engine.time.timeScale, 1);
    // With no sound choice stored the volume goes from 0.2 to full; the next test shows that a
    // stored 1 silences it instead.
    EXPECT_EQ(AudioSystem::masterVolume(), 1);
    EXPECT_FALSE(AudioSystem::masterPause());
}

TEST_F(SettingsMenuTest, StoredValuesShowTheirRowsAtCreation) {
    for (const char* k : {keys::FogOnOFF, keys::SideObjects, keys::FpsLock, keys::Vsync, keys::GearMode,
                          keys::VegetationOnOFF, keys::ColorFX})
        prefs().setInt(k, 1);
    // The sound key is no 0 or 1 flag: 1 means off and 2 means on, as the presses in
    // SoundPressIsDecidedOnTheMasterVolume store them.
    prefs().setInt(keys::SoundCheck, 1);
    prefs().setInt(keys::ControlType, 2);
    prefs().setInt(keys::Grass, 2);
    prefs().setString(keys::DateAndTime, "2026-03-04 05:06:07");
    SettingsMenu& m = create();
    const Look rows[] = {
        {"sound", &SettingsMenuTest::sound, "OFF", kUntinted},
        {"controls", &SettingsMenuTest::controls, "ACCELEROMETER", kUntinted},
        {"fog", &SettingsMenuTest::fog, "OFF", kGreen},
        {"side objects", &SettingsMenuTest::side, "OFF", kGreen},
        {"fps", &SettingsMenuTest::fps, "30", kGreen},
        {"vsync", &SettingsMenuTest::vsync, "OFF", kWhite},
        {"gear", &SettingsMenuTest::gear, "SEMI - AUTOMATIC", kUntinted},
        {"vegetation", &SettingsMenuTest::veg, "OFF", kGreen},
        {"colour effect", &SettingsMenuTest::fx, "OFF", kGreen},
        {"grass", &SettingsMenuTest::grass, "HIGH", kRed},
    };
    for (auto& r : rows) {
        EXPECT_EQ((this->*r.button).text->text, r.label) << r.what;
        EXPECT_EQ(tint(this->*r.button), r.color) << r.what;
    }
    EXPECT_EQ(AudioSystem::masterVolume(), 0);
    EXPECT_EQ(consent->text, "ON 2026-03-04 05:06:07 YOU AGREED TO THIS DIALOG");
    // For the on and off options a set flag means off: vsync is true here while its label reads
    // OFF.
    EXPECT_TRUE(m.fog && m.sideobjects && m.lockFps && m.vsync && m.gearMode && m.terrain && m.colorFX);
    // The stored scheme also becomes the place in the cycle, so the next press would go on from 2
    // to 3.
    EXPECT_EQ(m.counter, 2);
    EXPECT_EQ(m.grassCounter, 2);
}

TEST_F(SettingsMenuTest, OutOfRangeValuesLeaveTheSceneText) {
    // Schemes run from 1 to 3 and grass levels from 0 to 3, so 7 and 4 match no label.
    prefs().setInt(keys::ControlType, 7);
    prefs().setInt(keys::Grass, 4);
    prefs().setInt(keys::FogOnOFF, 2);
    SettingsMenu& m = create();
    EXPECT_EQ(controls.text->text, "SCENE");
    EXPECT_EQ(grass.text->text, "SCENE");
    // The bad 4 is not taken over as the place in the grass cycle either.
    EXPECT_EQ(m.grassCounter, 0);
    EXPECT_EQ(fog.text->text, "ON") << "only exactly 1 counts as set";
}

TEST_F(SettingsMenuTest, EachTogglePressStoresAndShowsBothRows) {
    SettingsMenu& m = create();
    // The fields ending in 1 are the look after the first press, when 1 is stored, and those
    // ending in 0 the look after the second.
    struct Row {
        void (SettingsMenu::*press)();
        const char* key;
        LabelledButton SettingsMenuTest::*button;
        const char* label1;
        Color color1;
        const char* label0;
        Color color0;
    } rows[] = {
        {&SettingsMenu::SideObjects, keys::SideObjects, &SettingsMenuTest::side, "OFF", kGreen, "ON", kWhite},
        {&SettingsMenu::Fps, keys::FpsLock, &SettingsMenuTest::fps, "30", kGreen, "60", kWhite},
        {&SettingsMenu::Vsync, keys::Vsync, &SettingsMenuTest::vsync, "OFF", kWhite, "ON", kGreen},
        {&SettingsMenu::Fog, keys::FogOnOFF, &SettingsMenuTest::fog, "OFF", kGreen, "ON", kRed},
        {&SettingsMenu::Vegetation, keys::VegetationOnOFF, &SettingsMenuTest::veg, "OFF", kGreen, "ON", kWhite},
        {&SettingsMenu::ColorFX, keys::ColorFX, &SettingsMenuTest::fx, "OFF", kGreen, "ON", kRed},
        {&SettingsMenu::GearMode, keys::GearMode, &SettingsMenuTest::gear, "SEMI - AUTOMATIC", kUntinted, "AUTOMATIC",
         kUntinted},
    };
    // One panel serves all the rows, and the store starts without these keys, so the first press
    // of a row goes from unset to 1.
    for (auto& r : rows) {
        auto& b = this->*r.button;
        (m.*r.press)();
        EXPECT_EQ(prefs().getInt(r.key), 1) << r.key;
        EXPECT_EQ(b.text->text, r.label1) << r.key;
        EXPECT_EQ(tint(b), r.color1) << r.key;
        (m.*r.press)();
        // getInt would also give 0 for a missing key; findInt can tell the two apart.
        EXPECT_EQ(prefs().findInt(r.key), 0) << r.key << " is written as 0, not removed";
        EXPECT_EQ(b.text->text, r.label0) << r.key;
        EXPECT_EQ(tint(b), r.color0) << r.key;
    }
}

TEST_F(SettingsMenuTest, ControlCycleStartsFromTheStoredScheme) {
    // Entry i of labels and keys belongs to press i + 1. The cycle is 1, 2, 3 and back to 1, so a
    // stored 2 gives 3, 1, 2, 3. A stored 0 and a stored 3 both go to 1 first, and the fourth
    // press proves that the cycle wraps.
    struct Row {
        int stored;
        const char* labels[4];
        int keys[4];
    } rows[] = {
        {0, {"STEERING WHEEL", "ACCELEROMETER", "L/R ARROWS", "STEERING WHEEL"}, {1, 2, 3, 1}},
        {1, {"ACCELEROMETER", "L/R ARROWS", "STEERING WHEEL", "ACCELEROMETER"}, {2, 3, 1, 2}},
        {2, {"L/R ARROWS", "STEERING WHEEL", "ACCELEROMETER", "L/R ARROWS"}, {3, 1, 2, 3}},
        {3, {"STEERING WHEEL", "ACCELEROMETER", "L/R ARROWS", "STEERING WHEEL"}, {1, 2, 3, 1}},
    };
    for (auto& r : rows) {
        // Written before create, because the panel takes its place in the cycle from the store
        // when it wakes.
        prefs().setInt(keys::ControlType, r.stored);
        SettingsMenu& m = create();
        for (int i = 0; i < 4; ++i) {
            m.Controls();
            EXPECT_EQ(controls.text->text, r.labels[i]) << "stored " << r.stored << ", press " << i + 1;
            EXPECT_EQ(prefs().getInt(keys::ControlType), r.keys[i]) << "stored " << r.stored << ", press " << i + 1;
        }
        // Controls changes only the text; the grey tint outlasts four presses.
        EXPECT_EQ(tint(controls), kUntinted);
    }
}

// A device without working tilt (a browser page over plain http, a desktop without sensors):
// the accelerometer stop says why and stores nothing, so the scheme chosen before stays.
TEST_F(SettingsMenuTest, ControlCycleWithoutTiltSaysWhyAndKeepsTheScheme) {
    // Has to be set before create, since a stored accelerometer scheme already shows the reason
    // when the panel wakes.
    device().tiltOff = "TILT NEEDS HTTPS";
    // The place in the cycle moves on even when nothing is stored. From 0, press 1 stores 1, press
    // 2 shows the reason and leaves the 1, and press 3 still reaches the arrows and stores 3.
    // Without that step the cycle would be stuck at the accelerometer.
    struct Row {
        int stored;
        const char* shownAtCreation;
        const char* labels[3];
        int keys[3];
    } rows[] = {
        {0, "SCENE", {"STEERING WHEEL", "TILT NEEDS HTTPS", "L/R ARROWS"}, {1, 1, 3}},
        {2, "TILT NEEDS HTTPS", {"L/R ARROWS", "STEERING WHEEL", "TILT NEEDS HTTPS"}, {3, 1, 1}},
    };
    for (auto& r : rows) {
        prefs().setInt(keys::ControlType, r.stored);
        SettingsMenu& m = create();
        EXPECT_EQ(controls.text->text, r.shownAtCreation) << "stored " << r.stored;
        for (int i = 0; i < 3; ++i) {
            m.Controls();
            EXPECT_EQ(controls.text->text, r.labels[i]) << "stored " << r.stored << ", press " << i + 1;
            EXPECT_EQ(prefs().getInt(keys::ControlType), r.keys[i]) << "stored " << r.stored << ", press " << i + 1;
        }
    }
    // Once motion arrives the same press offers tilt again.
    device().tiltOff.clear();
    // A stored 1 makes the accelerometer the next stop, so a single press is enough to show that
    // it is stored again.
    prefs().setInt(keys::ControlType, 1);
    SettingsMenu& m = create();
    m.Controls();
    EXPECT_EQ(controls.text->text, "ACCELEROMETER");
    EXPECT_EQ(prefs().getInt(keys::ControlType), 2);
}

TEST_F(SettingsMenuTest, GrassCyclesLowMedHighOffLow) {
    SettingsMenu& m = create();
    // Off is stored as 3 and not as 0, because 0, like a missing key, means LOW. The first press
    // therefore goes from 0 to 1 and shows MED, and the fourth wraps from 3 to 0.
    struct Step {
        const char* label;
        Color color;
        int stored;
    } steps[] = {{"MED", kWhite, 1}, {"HIGH", kRed, 2}, {"OFF", kGreen, 3}, {"LOW", kWhite, 0}, {"MED", kWhite, 1}};
    for (auto& s : steps) {
        m.MultiGrass();
        EXPECT_EQ(grass.text->text, s.label);
        EXPECT_EQ(tint(grass), s.color) << s.label;
        // The default of -1 keeps a missing key from passing as the stored 0 of LOW.
        EXPECT_EQ(prefs().getInt(keys::Grass, -1), s.stored);
    }
}

TEST_F(SettingsMenuTest, SoundPressIsDecidedOnTheMasterVolume) {
    SettingsMenu& m = create();
    // Only a volume above one half counts as sounding: 0.51 is switched off, while 0.5 is switched
    // on. Switching on goes to full volume and does not bring back an earlier level.
    struct Row {
        float volume;
        int storedBefore;
        const char* label;
        int stored;
        float volumeAfter;
    } rows[] = {
        {1.0f, 2, "OFF", 1, 0}, {0.51f, 1, "OFF", 1, 0}, {0.5f, 1, "ON", 2, 1}, {0.0f, 2, "ON", 2, 1},
    };
    for (auto& r : rows) {
        prefs().setInt(keys::SoundCheck, r.storedBefore);  // the key does not decide
        // Set after create, since waking puts the volume at 0 or 1 and would overwrite the value
        // of the row.
        AudioSystem::setMasterVolume(r.volume);
        m.Sound();
        EXPECT_EQ(sound.text->text, r.label) << r.volume;
        EXPECT_EQ(prefs().getInt(keys::SoundCheck), r.stored) << r.volume;
        EXPECT_EQ(AudioSystem::masterVolume(), r.volumeAfter) << r.volume;
    }
}

TEST_F(SettingsMenuTest, PrivacyPanelAndLegalLinks) {
    SettingsMenu& m = create();
    m.openPrivacy();
    EXPECT_TRUE(privacy->activeSelf());
    m.closePrivacy();
    EXPECT_FALSE(privacy->activeSelf());
    // Drops pages recorded earlier, so the list below holds just the two links, in the order they
    // were opened.
    device().takeOpened();
    m.openPrivacyPolicy();
    m.openTOS();
    EXPECT_EQ(device().takeOpened(), (std::vector<std::string>{"https://www.pelmint.example/legal/privacypolicy.html",
                                                               "https://www.pelmint.example/legal/tos.html"}));
}

TEST_F(SettingsMenuTest, MissingReferencesDoNotCrash) {
    Scene& s = newScene("Bare");
    // The node is active when the script is added and no reference is ever set, so the script runs
    // with all of them empty.
    auto* m = s.createNode("SettingsMenu")->addComponent<SettingsMenu>();
    // One frame lets the script's per-frame work run without references before the presses.
    engine.frame(0.02f);
    for (auto op : {&SettingsMenu::Sound, &SettingsMenu::Controls, &SettingsMenu::Fog, &SettingsMenu::MultiGrass,
                    &SettingsMenu::openPrivacy, &SettingsMenu::GearMode})
        (m->*op)();
    // Fog was pressed once from unset, so the choice is stored even though there is no button or
    // text to show it.
    EXPECT_EQ(prefs().getInt(keys::FogOnOFF), 1);
}

} // namespace
