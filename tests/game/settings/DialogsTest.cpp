// The three one-time dialogs across scene creations.
#include "SettingsFixture.h"

#include "game/platform/PrefKeys.h"
#include "game/settings/ControlsDialogManager.h"
#include "game/settings/Cookies.h"
#include "game/settings/InfoDialogManager.h"
#include "game/vehicle/VehicleControlSettings.h"

namespace {

using namespace rv;
using namespace rv::game;

// Checks when a one-time dialog appears, what a choice stores and that it stays away in later
// scenes. A test builds a scene whose script wakes with its dialog already wired, calls the
// script's methods and then compares the dialog node with the preferences. Later creations within
// a test read the same store, which is how an answer carries over; putting in a new store makes a
// first run again. The controls tests also follow the engine's time scale and the shared steering
// flags, which outlive a scene.
class DialogsTest : public test::SettingsFixture {
public:
    // A scene creation: the dialog node (shown as the scene has it) and its script.
    template <class T>
    std::pair<T*, SceneNode*> create(Ref<SceneNode> T::*field, bool shownInScene = true) {
        // The counter rises before it is used, so the first scene is "Scene1" and no two creations
        // in a test share a name.
        Scene& s = newScene("Scene" + std::to_string(++creations));
        SceneNode* dialog = s.createNode("Dialog");
        dialog->setActive(shownInScene);
        SceneNode* holder = s.createNode("Manager");
        // The holder stays inactive until the dialog is assigned; otherwise the script could wake
        // with an empty reference.
        holder->setActive(false);
        T* script = holder->addComponent<T>();
        // The member pointer picks the dialog field of whichever script T is, so one helper serves
        // three classes that name the field differently.
        script->*field = dialog;
        holder->setActive(true);  // awake, as when the scene is created
        return {script, dialog};
    }
    int creations = 0;
};

TEST_F(DialogsTest, ControlsDialogStopsTimeUntilAChoiceThenNeverReturns) {
    struct Row {
        void (ControlsDialogManager::*choice)();
        int controlType;
        bool tilt, wheel;
    } rows[] = {{&ControlsDialogManager::selectArrows, 3, false, false},
                {&ControlsDialogManager::selectSteeringWheel, 1, false, true},
                {&ControlsDialogManager::selectAccelerometer, 2, true, false}};
    for (auto& r : rows) {
        // Without a new store, the answer saved by the previous row would keep this row's dialog
        // closed.
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        VehicleControlSettings::get() = {};
        // The steering wheel row starts with tilt true and wheel false and has to end with false
        // and true, so a choice that wrote just one flag would fail.
        VehicleControlSettings::get().tiltSteering = !r.tilt;  // the choice overwrites both flags
        VehicleControlSettings::get().wheelSteering = !r.wheel;
        auto [m, dialog] = create(&ControlsDialogManager::controlsDialog, false);
        EXPECT_EQ(engine.time.timeScale, 0);
        EXPECT_TRUE(dialog->activeSelf());
        engine.time.timeScale = 1;  // the level's fader uncovers the scene in the same frame
        engine.frame(0.02f);
        // Stopping time only on waking would fail here, because the 1 written above would survive
        // the frame.
        EXPECT_EQ(engine.time.timeScale, 0) << "held at 0 until a choice";
        (m->*r.choice)();
        EXPECT_EQ(prefs().getInt(keys::ControlsDialog), 1);
        EXPECT_EQ(prefs().getInt(keys::ControlType), r.controlType);
        EXPECT_FALSE(dialog->activeSelf());
        EXPECT_EQ(engine.time.timeScale, 1);
        EXPECT_EQ(VehicleControlSettings::get().tiltSteering, r.tilt);
        EXPECT_EQ(VehicleControlSettings::get().wheelSteering, r.wheel);
        // The settings panel changes the scheme later: the dialog stays away.
        prefs().setInt(keys::ControlType, 2);
        // The scene shows the dialog this time, so the script has to hide it. In the arrows row
        // the stored scheme went from 3 to 2 just before, and waking must not put the 3 back.
        auto [again, dialog2] = create(&ControlsDialogManager::controlsDialog, true);
        engine.frame(0.02f);
        EXPECT_FALSE(dialog2->activeSelf());
        EXPECT_EQ(engine.time.timeScale, 1);
        EXPECT_EQ(prefs().getInt(keys::ControlType), 2);
    }
}

TEST_F(DialogsTest, ControlsDialogOffersTiltOnlyWhereItWorks) {
    for (const char* why : {"", "NO TILT SENSOR"}) {
        SCOPED_TRACE(why);
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        // Reset for both passes: the first one turns tilt steering on, and that leftover would
        // spoil the check that a refused choice leaves it off.
        VehicleControlSettings::get() = {};
        // Set before the manager wakes, since the button and label are checked straight after that
        // with no frame in between.
        device().tiltOff = why;
        Scene& s = newScene("Buttons" + std::to_string(++creations));
        SceneNode* buttonNode = s.createNode("AccelerometerButton");
        buttonNode->addComponent<UiImage>();
        auto* button = buttonNode->addComponent<UiButton>();
        auto* label = buttonNode->createChild("Label")->addComponent<UiText>();
        label->text = "TILT";
        SceneNode* dialog = s.createNode("Dialog");
        SceneNode* holder = s.createNode("Manager");
        holder->setActive(false);
        auto* m = holder->addComponent<ControlsDialogManager>();
        m->controlsDialog = dialog;
        m->accelerometerButton = button;
        m->accelerometerLabel = label;
        holder->setActive(true);
        const bool works = *why == 0;
        EXPECT_EQ(button->interactable, works);
        EXPECT_EQ(label->text, works ? "TILT" : why);
        m->selectAccelerometer();  // as a binding would, whatever the button shows
        EXPECT_EQ(dialog->activeSelf(), !works) << "the dialog waits for a scheme that steers";
        // A refused choice writes nothing, so the new store still answers 0 for the missing key.
        EXPECT_EQ(prefs().getInt(keys::ControlType), works ? 2 : 0);
        EXPECT_EQ(VehicleControlSettings::get().tiltSteering, works);
    }
}

TEST_F(DialogsTest, InfoDialogShownUntilClosedOnce) {
    auto [m, dialog] = create(&InfoDialogManager::infoDialog, false);
    EXPECT_TRUE(dialog->activeSelf()) << "shown whatever the scene says";
    m->closeInfoDialog();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(prefs().getInt(keys::InfoDialog), 1);
    // Two more creations show that the answer holds for good and not just for the next scene.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(create(&InfoDialogManager::infoDialog, true).second->activeSelf());
}

TEST_F(DialogsTest, CookieNoticeKeepsTheSceneStateUntilAgreed) {
    EXPECT_TRUE(create(&Cookies::cookies, true).second->activeSelf());
    EXPECT_FALSE(create(&Cookies::cookies, false).second->activeSelf()) << "not agreed: the scene's state stands";
    auto [c, notice] = create(&Cookies::cookies, true);
    // Empties the record of opened pages, so the comparison below sees only what CookieMoreInfo
    // opens.
    device().takeOpened();
    c->CookieMoreInfo();
    EXPECT_EQ(device().takeOpened(), std::vector<std::string>{"https://www.pelmint.example/policy.html"});
    // Reading the policy does not count as agreeing, so the notice stays up until Agree.
    EXPECT_TRUE(notice->activeSelf());
    c->Agree();
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_EQ(prefs().getInt(keys::Cookies), 1);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(create(&Cookies::cookies, true).second->activeSelf());
}

} // namespace
