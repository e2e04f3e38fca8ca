// The driving panel's scheme, gear, boost and steering rules; getting in and out of the
// vehicle; the cabin view; the camera cycle; the chassis-camera shake fix; the object viewer.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/control/ChasisCamera.h"
#include "game/control/MobileButtons.h"
#include "game/control/ModelSwitcher.h"
#include "game/control/MouseRotateObject.h"
#include "game/control/PLayerToCarSwitcher.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/DesktopInput.h"
#include "game/vehicle/VehicleControlSettings.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace rv;
using namespace rv::game;

/// A component standing in for a renderer: only its enabled flag matters here.
class FakeRenderer : public Component {};

// Base fixture: a real engine with one scene, in which a test builds the panel and vehicles it
// needs. Stored keys and shared settings have to be in place before panel() runs, because the
// panel takes its scheme from them as it wakes.
class ControlTest : public ::testing::Test {
protected:
    ControlTest() {
        // Preferences live in memory, so a run starts with no stored keys. Putting in another
        // store later drops every key at once, which the table tests use to begin each row with
        // nothing written.
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
    }
    // Asks the engine on each call and keeps no reference, so it still reaches the right store
    // after a test has replaced it with setPrefs.
    PrefStore& prefs() { return engine.prefs(); }
    // The cast to a reference throws std::bad_cast if the engine runs on another kind of device,
    // so a wrong setup fails at once.
    SimDevice& device() { return dynamic_cast<SimDevice&>(engine.device()); }

    template <class T>
    T* control(const char* name) {
        // Needs panelRoot to be set already, as the control becomes its child. Destroying
        // panelRoot therefore takes the controls with it.
        return panelRoot->createChild(name)->addComponent<T>();
    }
    /// The panel with every control, created (woken) after the test set its keys.
    MobileButtons* panel(bool withWheel = true) {
        // Every call overwrites the fixture's control pointers, so a test that builds panels in a
        // loop destroys the previous panel before the next round.
        panelRoot = scene.createNode("Panel");
        gas = control<TouchButton>("Gas");
        brake = control<TouchButton>("Brake");
        left = control<TouchButton>("Left");
        right = control<TouchButton>("Right");
        wheel = withWheel ? control<TouchWheel>("Wheel") : nullptr;
        handbrake = control<TouchButton>("Handbrake");
        nos = control<TouchButton>("NOS");
        gear = panelRoot->createChild("Gear");
        SceneNode* host = scene.createNode("MobileButtons");
        // The host stays inactive while its fields are filled in. Were it active, the component
        // would wake inside addComponent with null controls, and could neither show nor hide them.
        host->setActive(false);
        auto* mb = host->addComponent<MobileButtons>();
        mb->gasButton = gas;
        mb->brakeButton = brake;
        mb->leftButton = left;
        mb->rightButton = right;
        mb->steeringWheel = wheel;
        mb->handbrakeButton = handbrake;
        mb->NOSButton = nos;
        mb->gearButton = gear;
        host->setActive(true);  // created
        return mb;
    }
    VehicleController* car(const char* name) {
        auto* v = scene.createNode(name)->addComponent<VehicleController>();
        return v;
    }

    Engine engine;
    // Declared after engine because its initializer uses engine; members are initialized in
    // declaration order, and the constructor body that sets the store runs after both.
    Scene& scene = engine.scenes().createScene("Level");
    SceneNode* panelRoot = nullptr;
    TouchButton *gas = nullptr, *brake = nullptr, *left = nullptr, *right = nullptr, *handbrake = nullptr, *nos = nullptr;
    TouchWheel* wheel = nullptr;
    SceneNode* gear = nullptr;
};

TEST_F(ControlTest, ControlTypeSetsSchemeAndShownControls) {
    // One stored ControlType, with the tilt flag left from before, and what must follow from them.
    // An empty controlType means that the key is absent, which is different from a stored 0.
    struct Row {
        std::optional<int> controlType;
        bool tiltBefore;  // the shared settings as an earlier scene left them
        bool tilt, wheelFlag, wheelShown, arrowsShown;
    };
    // Rows that start with tiltBefore true and expect false show that a known scheme clears a
    // leftover flag. With 7 the leftover flag decides: tilt on hides wheel and arrows, tilt off
    // shows the arrows.
    const Row rows[] = {
        {std::nullopt, false, false, false, false, true},  // never written: arrows
        {0, true, false, false, false, true},
        {1, false, false, true, true, false},              // steering wheel
        {2, false, true, false, false, false},             // tilt: wheel and arrows hidden
        {3, true, false, false, false, true},
        {7, true, true, false, false, false},               // unknown: flags kept, controls follow them
        {7, false, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.controlType ? *r.controlType : -1);
        // The settings object is shared and outlives the panel, so it is reset to defaults before
        // the row's leftover flag is put in. Both must happen before panel().
        VehicleControlSettings::get() = {};
        VehicleControlSettings::get().tiltSteering = r.tiltBefore;
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        if (r.controlType) prefs().setInt("ControlType", *r.controlType);
        auto* mb = panel();
        auto& s = VehicleControlSettings::get();
        EXPECT_EQ(mb->controlType, r.controlType.value_or(0));
        EXPECT_EQ(s.tiltSteering, r.tilt);
        EXPECT_EQ(s.wheelSteering, r.wheelFlag);
        EXPECT_EQ(wheel->node().activeSelf(), r.wheelShown);
        EXPECT_EQ(left->node().activeSelf(), r.arrowsShown);
        EXPECT_EQ(right->node().activeSelf(), r.arrowsShown);
        // The controls and the MobileButtons host are separate root nodes, so both have to go;
        // otherwise the next row would run beside an old panel.
        engine.destroyImmediate(panelRoot);
        engine.destroyImmediate(&mb->node());
    }
}

// Tilt stored where it worked, played where it does not (no sensor, plain http): the arrows.
TEST_F(ControlTest, TiltSchemeWithoutTiltFallsBackToTheArrows) {
    // A reason text here stands for a device that cannot tilt. It is set before the panel wakes,
    // since the fallback is decided then: the stored 2 must end as arrows, with both flags off.
    device().tiltOff = "NO TILT SENSOR";
    VehicleControlSettings::get() = {};
    prefs().setInt("ControlType", 2);
    auto* mb = panel();
    EXPECT_FALSE(VehicleControlSettings::get().tiltSteering);
    EXPECT_FALSE(VehicleControlSettings::get().wheelSteering);
    EXPECT_TRUE(left->node().activeSelf());
    EXPECT_TRUE(right->node().activeSelf());
    EXPECT_FALSE(wheel->node().activeSelf());
    engine.destroyImmediate(panelRoot);
    engine.destroyImmediate(&mb->node());
}

TEST_F(ControlTest, GearModeChoosesGearboxAndGearControl) {
    struct Row {
        std::optional<int> gearMode;
        bool gearShown, automaticReverse;
    };
    // Only mode 1 is manual: the gear control shows and automatic reverse is off. An absent key, 0
    // and the unlisted 2 all give the automatic gearbox.
    const Row rows[] = {{std::nullopt, false, true}, {0, false, true}, {1, true, false}, {2, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gearMode ? *r.gearMode : -1);
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        if (r.gearMode) prefs().setInt("GearMode", *r.gearMode);
        auto* mb = panel();
        EXPECT_EQ(gear->activeSelf(), r.gearShown);
        EXPECT_EQ(VehicleControlSettings::get().automaticReverse, r.automaticReverse);
        engine.destroyImmediate(panelRoot);
        engine.destroyImmediate(&mb->node());
    }
}

TEST_F(ControlTest, BothSteeringFlagsSetTheWheelWins) {
    auto* mb = panel();
    auto& s = VehicleControlSettings::get();
    s.tiltSteering = s.wheelSteering = true;
    // The flags were changed after the panel woke, so the controls follow only once this is
    // called. It also settles the conflict in the shared settings themselves, by clearing the tilt
    // flag.
    mb->UIButtonsChanger();
    EXPECT_FALSE(s.tiltSteering);
    EXPECT_TRUE(s.wheelSteering);
    EXPECT_TRUE(wheel->node().activeSelf());
    EXPECT_FALSE(left->node().activeSelf());
}

TEST_F(ControlTest, WithoutMobileControlsEveryControlIsHiddenAndThePanelIdles) {
    // Has to be set before panel(), which hides the controls and disables itself while waking.
    VehicleControlSettings::get().mobileControls = false;
    auto* v = car("Truck");
    auto* mb = panel();
    for (SceneNode* n : {&gas->node(), &brake->node(), &left->node(), &right->node(), &wheel->node(),
                         &handbrake->node(), &nos->node(), gear})
        EXPECT_FALSE(n->activeSelf()) << n->name;
    EXPECT_FALSE(mb->enabled());
    // A marker value: no pedal is pressed, so a panel that still ran would overwrite it with 0.
    v->throttle = 0.3f;
    engine.frame(0.02f);
    EXPECT_EQ(v->throttle, 0.3f) << "no per-frame work";
}

TEST_F(ControlTest, EachFrameWritesTheChannelsOfControllableVehicles) {
    // Touch values and tilt go in, the vehicle's channels come out. handOut, brakeOut and boost
    // are checked on every row, so a source that leaks into another channel shows up.
    struct Row {
        const char* what;
        float gas, brake, left, right, wheelValue, hand, nos, tiltX;
        bool tiltSteering;
        float throttle, brakeOut, steer, handOut, boost;
    };
    // Steering is right minus left, plus wheel, plus tilt times sensitivity, with no clamp: the
    // last row gives -0.5 - 0.25 - 0.5 * 1.5 = -1.5. Boost fits 2.5 times the touch value but at
    // least 1: 0.6 gives 1.5, 0.4 gives exactly 1, and 0.2 would give 0.5 and is raised to 1.
    const Row rows[] = {
        {"released", 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 1},
        {"pedals", 1, 0.5f, 0, 0, 0, 1, 0, 0, false, 1, 0.5f, 0, 1, 1},
        {"boost full", 0, 0, 0, 0, 0, 0, 1, 0, false, 0, 0, 0, 0, 2.5f},
        {"boost 0.2", 0, 0, 0, 0, 0, 0, 0.2f, 0, false, 0, 0, 0, 0, 1},
        {"boost 0.4", 0, 0, 0, 0, 0, 0, 0.4f, 0, false, 0, 0, 0, 0, 1},
        {"boost 0.6", 0, 0, 0, 0, 0, 0, 0.6f, 0, false, 0, 0, 0, 0, 1.5f},
        {"arrows", 0, 0, 1, 0, 0, 0, 0, 0, false, 0, 0, -1, 0, 1},
        {"wheel and arrow unclamped", 0, 0, 0, 1, 1, 0, 0, 0, false, 0, 0, 2, 0, 1},
        {"tilt", 0, 0, 0, 0, 0, 0, 0, 0.4f, true, 0, 0, 0.6f, 0, 1},
        {"tilt ignored when off", 0, 0, 0, 0, 0, 0, 0, 0.4f, false, 0, 0, 0, 0, 1},
        {"all sources sum", 0, 0, 0.5f, 0, -0.25f, 0, 0, -0.5f, true, 0, 0, -1.5f, 0, 1},
    };
    auto* truck = car("Truck");
    auto* mb = panel();
    // Stops the test here if the waking panel did not pick up the truck, as the rows below would
    // then compare channels nobody writes.
    ASSERT_EQ(mb->carControllers.size(), 1u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto& s = VehicleControlSettings::get();
        s.tiltSteering = r.tiltSteering;
        s.tiltSensitivity = 1.5f;
        // Only x differs between rows. At the sensitivity of 1.5 set above, 0.4 becomes a steer of
        // 0.6, and nothing at all when tilt steering is off.
        device().tilt = {r.tiltX, -1, 0};
        gas->touchValue = r.gas;
        brake->touchValue = r.brake;
        left->touchValue = r.left;
        right->touchValue = r.right;
        handbrake->touchValue = r.hand;
        nos->touchValue = r.nos;
        left->node().setActive(true);  // hidden controls read 0; this table is about the sums
        right->node().setActive(true);
        wheel->node().setActive(true);
        // The wheel is marked as held and updated by hand before the panel, so the panel reads
        // this row's value and not the previous one.
        wheel->touching = true;
        wheel->touchValue = r.wheelValue;
        wheel->update();
        mb->update();
        EXPECT_FLOAT_EQ(truck->throttle, r.throttle);
        EXPECT_FLOAT_EQ(truck->brake, r.brakeOut);
        EXPECT_FLOAT_EQ(truck->steer, r.steer);
        EXPECT_FLOAT_EQ(truck->handbrake, r.handOut);
        EXPECT_FLOAT_EQ(truck->boost, r.boost);
    }
}

// All three vehicles are in the panel's list, as the size check at the end shows; the choice of
// whom to write to is made each frame, from controlEnabled and aiDriven.
TEST_F(ControlTest, OnlyVehiclesUnderPlayerControlFollowThePanel) {
    auto* truck = car("Truck");
    auto* traffic = car("Traffic");
    traffic->aiDriven = true;  // control enabled, but driven by its lane driver
    auto* parked = car("Parked");
    parked->controlEnabled = false;
    // A non-zero value separates "left alone" from "reset to 0", which a default throttle could
    // not show.
    parked->throttle = 0.7f;
    auto* mb = panel();
    gas->touchValue = 1;
    engine.frame(0.02f);
    EXPECT_EQ(truck->throttle, 1);
    EXPECT_EQ(traffic->throttle, 0) << "never written";
    EXPECT_EQ(parked->throttle, 0.7f) << "keeps the last values written";
    EXPECT_EQ(mb->carControllers.size(), 3u);
}

TEST_F(ControlTest, HiddenOrAbsentControlsAddNothing) {
    auto* truck = car("Truck");
    auto* mb = panel(false);  // no wheel in this scene
    // Put in by hand, as there is no wheel to supply it. With the hidden right arrow reading 0,
    // the steer must be exactly this 0.3.
    mb->steeringWheelInput = 0.3f;
    right->touchValue = 1;
    right->node().setActive(false);
    engine.frame(0.02f);
    EXPECT_FLOAT_EQ(mb->rightInput, 0) << "a hidden button cannot be held";
    EXPECT_FLOAT_EQ(truck->steer, 0.3f) << "an absent wheel keeps its last value";
    EXPECT_EQ(mb->GetInput(nullptr), 0.0f);
}

// Keys reach the vehicle by way of the buttons: a button whose action matches a held key reads as
// fully pressed. So W gives throttle 1, Left gives steer -1, and Left Shift gives the full boost
// of 2.5.
TEST_F(ControlTest, PanelFollowsKeysThroughItsButtons) {
    auto* truck = car("Truck");
    panel();
    DesktopInput::setKey("W", true);
    DesktopInput::setKey("Left", true);
    DesktopInput::setKey("Left Shift", true);
    gas->action = "gas";
    left->action = "left";
    nos->action = "boost";
    engine.frame(0.02f);
    EXPECT_EQ(truck->throttle, 1);
    EXPECT_EQ(truck->steer, -1);
    EXPECT_EQ(truck->boost, 2.5f);
}

TEST_F(ControlTest, VehicleSwitchedOnLaterCallsBackForInput) {
    auto* mb = panel();
    EXPECT_TRUE(mb->carControllers.empty());
    SceneNode* n = scene.createNode("BonusCar");
    // Kept inactive until the component is on it, so that the vehicle wakes after the panel and
    // has to announce itself. The traffic vehicle below needs the same order for a second reason:
    // aiDriven must be set before it wakes.
    n->setActive(false);
    auto* v = n->addComponent<VehicleController>();
    n->setActive(true);
    ASSERT_EQ(mb->carControllers.size(), 1u);
    EXPECT_EQ(mb->carControllers[0].get(), v);
    SceneNode* t = scene.createNode("Traffic");
    t->setActive(false);
    t->addComponent<VehicleController>()->aiDriven = true;
    t->setActive(true);
    EXPECT_EQ(mb->carControllers.size(), 1u) << "a traffic vehicle does not call back";
}

// Here 1 is tilt and 2 is the wheel, the reverse of the stored ControlType, where 1 is the wheel
// and 2 is tilt. The two numbers must not be passed for one another.
TEST_F(ControlTest, ChangeControllerUsesItsOwnNumbering) {
    struct Row {
        int index;
        bool tilt, wheelFlag;
    };
    // Row order matters, since the panel is built once. The unknown 3 and -1 expect the wheel flag
    // only because the row with 2 set it just before: an unknown index changes nothing.
    const Row rows[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, false, true}, {-1, false, true}};
    auto* mb = panel();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        bool leftShown = left->node().activeSelf();
        mb->ChangeController(r.index);
        EXPECT_EQ(VehicleControlSettings::get().tiltSteering, r.tilt);
        EXPECT_EQ(VehicleControlSettings::get().wheelSteering, r.wheelFlag);
        EXPECT_EQ(left->node().activeSelf(), leftShown) << "the visible controls stay";
    }
}

/// A level with the truck, the bonus car, the character, seats, panels and the camera rig.
class SwitcherTest : public ControlTest {
protected:
    // Builds the whole level and returns the switcher. The selection is stored first because the
    // switcher reads it when its host is activated near the end; with no selection the key stays
    // absent.
    PLayerToCarSwitcher* level(std::optional<int> selected, bool withModelSwitcher = true) {
        if (selected) prefs().setInt("SelectedVehicle", *selected);
        truck = car("Truck");
        redCar = car("RedCar");
        seatTruck = truck->node().createChild("Seat");
        seatTruck->setLocalPosition({-0.8f, 1.5f, 1});
        seatRed = redCar->node().createChild("Seat");
        truck->node().setPosition({10, 0, 0});
        // Pitch and heading are both non-zero, so that the exit test can tell keeping the heading
        // from keeping the full rotation, and the seat's world position differs from its local
        // one.
        truck->node().setEulerAngles({5, 90, 0});
        character = scene.createNode("Character");
        truckWB = truck->node().createChild("WB");
        truckUI = scene.createNode("TruckUI");
        // The panels begin as they are on foot: driving panel hidden, character panel shown.
        truckUI->setActive(false);
        characterUI = scene.createNode("CharacterUI");
        SceneNode* rig = scene.createNode("Rig");
        camera = rig->addComponent<ChaseCamera>();
        camNode = rig->createChild("Camera");
        // The model switcher is optional. Tests that rebuild the level in a loop leave it out, and
        // their lists of nodes to destroy do not contain it.
        if (withModelSwitcher) {
            SceneNode* ms = scene.createNode("ModelSwitcher");
            ms->setActive(false);
            switcherModel = ms->addComponent<ModelSwitcher>();
            renderer = truck->node().addComponent<FakeRenderer>();
            cabin = truck->node().createChild("Cabin");
            switcherModel->truckRenderer = renderer;
            switcherModel->cabinObject = cabin;
            ms->setActive(true);
        }
        SceneNode* host = scene.createNode("Switcher");
        host->setActive(false);
        auto* s = host->addComponent<PLayerToCarSwitcher>();
        s->truckController = truck;
        s->redCarController = redCar;
        s->chaseCamera = camera;
        s->cameraSettings = camNode;
        s->character = character;
        s->getOutPositionTruck = seatTruck;
        s->getOutPositionRedCar = seatRed;
        s->truckWB = truckWB;
        s->truckUI = truckUI;
        s->characterUI = characterUI;
        host->setActive(true);
        // The camera already follows the truck, even when the red car is selected, so views that
        // depend on a target work before anyone gets in.
        camera->SetTarget(&truck->node());
        return s;
    }
    VehicleController *truck = nullptr, *redCar = nullptr;
    SceneNode *seatTruck = nullptr, *seatRed = nullptr, *character = nullptr, *truckWB = nullptr;
    SceneNode *truckUI = nullptr, *characterUI = nullptr, *camNode = nullptr, *cabin = nullptr;
    ChaseCamera* camera = nullptr;
    ModelSwitcher* switcherModel = nullptr;
    FakeRenderer* renderer = nullptr;
};

bool working(const VehicleController& v) { return v.controlEnabled && v.engineOn && v.lowBeamOn; }
// Not the opposite of working(): a vehicle with, say, its engine on and its lights off is neither.
// Tests check both functions to rule out such half-switched states.
bool off(const VehicleController& v) { return !v.controlEnabled && !v.engineOn && !v.lowBeamOn; }

TEST_F(SwitcherTest, StartsOnFootWithTheSelectedVehicleSwitchedOff) {
    struct Row {
        std::optional<int> selected;
        bool truckOff, redOff, truckShown;
    };
    // Only 5 selects the red car, which also hides truckWB; 0, 4 and an absent key all mean the
    // truck. The vehicle that was not selected is not switched off.
    const Row rows[] = {{std::nullopt, true, false, true}, {0, true, false, true}, {4, true, false, true}, {5, false, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.selected ? *r.selected : -1);
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        auto* s = level(r.selected, false);
        EXPECT_EQ(s->selectedVehicle, r.selected.value_or(0));
        EXPECT_EQ(off(*truck), r.truckOff);
        EXPECT_EQ(off(*redCar), r.redOff);
        EXPECT_EQ(truckWB->activeSelf(), r.truckShown);
        // Root nodes only, since seats, cabin and camera node go with their parents. The character
        // is a root as well, because nobody has been seated.
        for (auto& root : std::vector<SceneNode*>{&truck->node(), &redCar->node(), character, truckUI, characterUI,
                                                   &camera->node(), &s->node()})
            engine.destroyImmediate(root);
    }
}

TEST_F(SwitcherTest, DriveTruckSeatsTheCharacterAndHandsOverControlsAndCamera) {
    auto* s = level(0);
    // Two presses move the cycle to step 2, so the reset to step 0 can be seen. In the same way,
    // the camera offset below gives driveTruck something to clear.
    camera->NextView();
    camera->NextView();
    camNode->setLocalPosition({0, 1.25f, -0.7f});
    s->driveTruck();
    EXPECT_EQ(camera->viewMode, ChaseCamera::Chase);
    EXPECT_EQ(camera->viewStep, 0) << "the cycle restarts";
    EXPECT_NEAR(glm::distance(camera->node().position(), truck->node().position()), 0.0f, 1e-4f);
    EXPECT_EQ(camNode->localPosition(), Vec3(0.0f));
    EXPECT_EQ(character->parent(), seatTruck);
    EXPECT_EQ(character->localPosition(), Vec3(0.0f));
    EXPECT_NEAR(glm::distance(character->position(), seatTruck->position()), 0.0f, 1e-4f);
    EXPECT_FALSE(character->activeSelf());
    EXPECT_FALSE(characterUI->activeSelf());
    EXPECT_TRUE(truckUI->activeSelf());
    EXPECT_TRUE(working(*truck));
    camera->NextView();
    EXPECT_EQ(camera->viewMode, ChaseCamera::Cockpit) << "the next camera press gives the driver's seat";
}

TEST_F(SwitcherTest, ExitSpeedDecidesWhetherTheVehicleIsLeftRunning) {
    struct Row {
        int selected;
        float speed;
        bool keepsRunning;
    };
    // The limit counts as moving and depends on the vehicle: 5 for the truck, 8 for the red car.
    // At 6 the red car is switched off, though the truck would be left running.
    const Row rows[] = {{0, 0, false}, {0, 4.9f, false}, {0, 5.0f, true}, {0, 30, true},
                        {5, 6, false}, {5, 7.99f, false}, {5, 8.0f, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.selected) + " at " + std::to_string(r.speed));
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        auto* s = level(r.selected, false);
        s->driveTruck();
        VehicleController* driven = r.selected == 5 ? redCar : truck;
        // Written straight into the field, with no frame run before the exit, so nothing
        // recomputes the speed in between.
        driven->currentSpeed = r.speed;
        s->exitFromTruck();
        EXPECT_EQ(working(*driven), r.keepsRunning);
        EXPECT_EQ(off(*driven), !r.keepsRunning);
        for (auto& root : std::vector<SceneNode*>{&truck->node(), &redCar->node(), character, truckUI, characterUI,
                                                   &camera->node(), &s->node()})
            engine.destroyImmediate(root);
    }
}

TEST_F(SwitcherTest, ExitPutsTheCharacterOutUprightAndRestoresTheExterior) {
    auto* s = level(0);
    s->driveTruck();
    // Entering the cabin view hides the exterior renderer and shows the cabin. Without this step
    // the checks after the exit would pass even if nothing were restored.
    camera->NextView();  // driver's seat: cabin view
    EXPECT_FALSE(renderer->enabled());
    EXPECT_TRUE(cabin->activeSelf());
    s->exitFromTruck();
    EXPECT_TRUE(renderer->enabled()) << "exterior back";
    EXPECT_FALSE(cabin->activeSelf());
    EXPECT_EQ(character->parent(), nullptr);
    EXPECT_NEAR(glm::distance(character->position(), seatTruck->position()), 0.0f, 1e-4f);
    // The seat carries the truck's rotation of 5 degrees pitch and 90 heading. The pitch has to be
    // gone, or the character would stand tilted, and 90 has to remain.
    Vec3 e = character->eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 90.0f, 0.01f) << "only the heading kept";
    EXPECT_TRUE(character->activeSelf());
    EXPECT_EQ(camera->viewMode, ChaseCamera::OnFoot);
    EXPECT_EQ(camNode->localPosition(), Vec3(0, 1.25f, -0.7f));
    EXPECT_TRUE(characterUI->activeSelf());
    EXPECT_FALSE(truckUI->activeSelf());
}

// With no ModelSwitcher in the scene the exit must not stop halfway: the character, the vehicle
// and the camera are still dealt with.
TEST_F(SwitcherTest, ExitWithoutModelSwitcherDoesEverythingElse) {
    auto* s = level(0, false);
    s->driveTruck();
    s->exitFromTruck();
    EXPECT_TRUE(character->activeSelf());
    EXPECT_TRUE(off(*truck));
    EXPECT_EQ(camera->viewMode, ChaseCamera::OnFoot);
}

TEST_F(SwitcherTest, CameraCycleRunsSixStepsWithTheCabinAndChassisCalls) {
    level(0);
    // Differs from the high chase's distance of 9, so the last checks can tell the vehicle's own
    // distance from one left over from the step before.
    truck->cameraDistance = 12;
    SceneNode* chassisCam = scene.createNode("ChassisCam");
    chassisCam->addComponent<Rigidbody>()->setInterpolation(Interpolation::Interpolate);
    auto* fix = chassisCam->addComponent<ChasisCamera>();
    camera->chassisCamera = chassisCam;
    engine.frame(0.02f);  // the fix of its first frame runs and ends
    engine.frame(0.02f);
    engine.frame(0.02f);
    // The counts in the loop below mean something only if no sequence is left from the fix's own
    // start.
    ASSERT_EQ(fix->runningRoutineCount(), 0u);
    struct Step {
        int mode;
        bool cabin;
    };
    // Entry i is the view after press i + 1, so the last entry belongs to step 0 again. Steps 5
    // and 0 are both Chase and differ only in distance and height, which are checked after the
    // loop.
    const Step steps[] = {{ChaseCamera::Cockpit, true}, {ChaseCamera::Chassis, false}, {ChaseCamera::Wheel, false},
                          {ChaseCamera::Fixed, false},  {ChaseCamera::Chase, false},   {ChaseCamera::Chase, false}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        camera->NextView();
        EXPECT_EQ(camera->viewStep, (i + 1) % 6);
        EXPECT_EQ(camera->viewMode, steps[i].mode);
        EXPECT_EQ(cabin->activeSelf(), steps[i].cabin);
        EXPECT_EQ(fix->runningRoutineCount(), i == 1 ? 1u : 0u) << "the chassis view starts the shake fix";
        // Lets the sequence started by the chassis view finish, so that the following presses can
        // expect a count of 0.
        if (i == 1) {
            engine.frame(0.02f);
            engine.frame(0.02f);
            engine.frame(0.02f);
        }
    }
    // Step 5 is the high chase; wrapping to 0 takes the vehicle's own settings.
    camera->viewStep = 4;
    camera->NextView();
    EXPECT_EQ(camera->distance, 9);
    EXPECT_EQ(camera->height, 8);
    camera->NextView();
    EXPECT_EQ(camera->distance, 12);
    EXPECT_EQ(camera->height, camera->defaultHeight);
}

TEST_F(ControlTest, ChangeCameraAdvancesTheSceneCameraIfAny) {
    auto* mb = panel();
    mb->ChangeCamera();  // no camera: nothing happens
    // Added after the panel woke, so the panel cannot rely on a camera it looked up while waking.
    auto* cam = scene.createNode("Rig")->addComponent<ChaseCamera>();
    mb->ChangeCamera();
    EXPECT_EQ(cam->viewStep, 1);
}

TEST_F(ControlTest, ShakeFixTurnsInterpolationOffForOneStep) {
    SceneNode* n = scene.createNode("ChassisCam");
    auto* body = n->addComponent<Rigidbody>();
    body->setInterpolation(Interpolation::Interpolate);
    auto* fix = n->addComponent<ChasisCamera>();
    // A frame of zero length advances no physics time, so the sequence stays at its first wait and
    // interpolation is still on. The 0.02 s frame after it brings the step that turns it off.
    engine.frame(0.0f);  // first frame: the sequence starts and waits for a physics step
    EXPECT_EQ(body->interpolation(), Interpolation::Interpolate);
    engine.frame(0.02f);
    EXPECT_EQ(body->interpolation(), Interpolation::None);
    // Started while the first sequence has interpolation off. The second must not take that None
    // for the state to return to, or the body would stay without interpolation for good.
    fix->FixShake();  // a second sequence side by side
    engine.frame(0.02f);
    engine.frame(0.02f);
    engine.frame(0.02f);
    EXPECT_EQ(body->interpolation(), Interpolation::Interpolate) << "both done, interpolation on";
    EXPECT_EQ(fix->runningRoutineCount(), 0u);
}

TEST_F(ControlTest, ShakeFixWithoutABodyLogsOnce) {
    auto* fix = scene.createNode("Bare")->addComponent<ChasisCamera>();
    // Begins at the present end of the log, so messages from before this point are not counted.
    std::size_t cursor = Log::lines().size();
    Log::since(cursor);
    for (int i = 0; i < 4; ++i) engine.frame(0.02f);
    // A second run on the same component. The missing body is met by the starting sequence and
    // again by this one, yet the message may appear only once.
    fix->FixShake();
    for (int i = 0; i < 4; ++i) engine.frame(0.02f);
    int count = 0;
    for (auto& l : Log::since(cursor)) count += l.find("no physics body") != std::string::npos;
    EXPECT_EQ(count, 1);
}

TEST_F(ControlTest, DragTurnsTheObjectAboutItsUpAxis) {
    struct Row {
        float rotSpeed, axis, timeScale, degrees;
    };
    // The angle is -axis * rotSpeed * radians(rotSpeed) * frame time, so the speed counts squared:
    // 50 * 0.87266 * 0.1 = 4.3633, while 10 gives 10 * 0.17453 * 0.1 = 0.17453, a twenty-fifth of
    // it. A time scale of 0 stops the turning.
    const Row rows[] = {{50, 1, 1, -4.3633f}, {50, -0.5f, 1, 2.1817f}, {0, 1, 1, 0}, {50, 0, 1, 0}, {50, 1, 0, 0}, {10, 1, 1, -0.17453f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rotSpeed);
        SceneNode* n = scene.createNode("Exhibit");
        auto* rot = n->addComponent<MouseRotateObject>();
        rot->rotSpeed = r.rotSpeed;
        engine.frame(0.1f);  // started
        engine.time.timeScale = r.timeScale;
        device().pointerX = r.axis;
        rot->onPointerDown({});
        engine.frame(0.1f);
        rot->onPointerUp({});
        // The pointer value is still set during this frame, so only the release can be what stops
        // the turn.
        engine.frame(0.1f);  // released: no more turning
        Quat want = glm::angleAxis(glm::radians(r.degrees), Vec3(0, 1, 0));
        // A quaternion and its negative are the same rotation, hence the absolute value. The dot
        // product is the cosine of half the angle between the two, so 1e-6 allows an error of
        // about 0.16 degrees.
        EXPECT_NEAR(std::fabs(glm::dot(n->rotation(), want)), 1.0f, 1e-6f);
        // The engine is shared by all rows; left at 0, the scale would carry over into the next
        // row's first frame.
        engine.time.timeScale = 1;
        engine.destroyImmediate(n);
    }
}

} // namespace
