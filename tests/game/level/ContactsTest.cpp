// Contact routing by tag, with and without the managers the tags call; the finish zone; the
// gift eggs and their messages.
#include "LevelFixture.h"

#include "engine/base/Log.h"
#include "game/level/CargoCollisionDetector.h"
#include "game/level/CharacterTriggerDetector.h"
#include "game/level/EasterEggManager.h"
#include "game/level/FinishManager.h"
#include "game/level/GameManager.h"
#include "game/level/LifeManager.h"
#include "game/level/ParkingDetector.h"
#include "game/level/ParkingManager.h"
#include "game/level/TriggerDetector.h"
#include "game/platform/PrefKeys.h"

namespace rv::game::test {
namespace {

// Calls the detectors' contact handlers directly with freshly tagged nodes, so no physics has to
// run, and checks what reaches the managers, the stored keys or the log. ContactsTest supplies the
// tagged nodes and reads the log in slices, while EggsTest builds an egg manager whose references
// are in place before it wakes. Tests about waits then step game time in 0.1 s frames, because
// labels are hidden by timed routines. The last test covers the arrival trigger, which goes by the
// vehicle's component and not by a tag.
class ContactsTest : public LevelTest {
protected:
    SceneNode* tagged(const std::string& tag) {
        SceneNode* n = scene.createNode("Other" + tag);
        n->tag = tag;
        return n;
    }
    // Starts behind whatever was logged before the fixture was built. Log::since moves the cursor
    // on, so each newLog() call returns just the lines added since the previous one.
    std::size_t logCursor = [] { std::size_t c = 0; Log::since(c); return c; }();
    std::vector<std::string> newLog() { return Log::since(logCursor); }
};

TEST_F(ContactsTest, DetectorsWithoutTheirManagersDoNothingAndLogOneLine) {
    auto* vehicle = scene.createNode("Truck")->addComponent<TriggerDetector>();
    auto* character = scene.createNode("Character")->addComponent<CharacterTriggerDetector>();
    auto* guarded = scene.createNode("Wall")->addComponent<CargoCollisionDetector>();
    auto* car = scene.createNode("Car1")->addComponent<ParkingDetector>();
    // A null line means the contact must log nothing. The tagged node is created inside the
    // lambda, so it appears when its row runs and not while the table is built.
    struct Row {
        std::function<void()> contact;
        const char* line;
    };
    const Row rows[] = {
        {[&] { vehicle->onTriggerEnter(*tagged("Parking")); }, "TriggerDetector: no GameManager in the scene for \"Parking\""},
        {[&] { vehicle->onTriggerEnter(*tagged("Egg4")); }, "TriggerDetector: no EasterEggManager in the scene for \"Egg4\""},
        {[&] { vehicle->onCollisionEnter(*tagged("TrafficCar")); }, "TriggerDetector: no LifeManager in the scene for \"TrafficCar\""},
        {[&] { character->onTriggerEnter(*tagged("Finish")); }, "CharacterTriggerDetector: no GameManager in the scene for \"Finish\""},
        {[&] { character->onTriggerEnter(*tagged("Egg2")); }, "CharacterTriggerDetector: no EasterEggManager in the scene for \"Egg2\""},
        {[&] { character->onTriggerEnter(*tagged("Player")); }, nullptr},  // no control set: nothing to show
        {[&] { guarded->onCollisionEnter(*tagged("Cargo")); }, "CargoCollisionDetector: no LifeManager in the scene for \"Cargo\""},
        {[&] { car->onTriggerEnter(*tagged("Egg1")); }, "ParkingDetector: no ParkingManager set for \"Egg1\""},
        {[&] { car->onCollisionEnter(*tagged("Cargo")); }, "ParkingDetector: no GameManager in the scene for \"Cargo\""},
        {[&] { vehicle->onTriggerEnter(*tagged("Untagged")); }, nullptr},
    };
    for (const Row& r : rows) {
        r.contact();
        // Compares the whole slice, so a second line for the same contact fails as well as a
        // missing one.
        EXPECT_EQ(newLog(), r.line ? std::vector<std::string>{r.line} : std::vector<std::string>{});
    }
}

TEST_F(ContactsTest, VehicleTagsReachTheirManagers) {
    MenuRig rig = MenuRig::build(scene);
    auto* gm = scene.createNode("GameManager")->addComponent<GameManager>();
    auto* lives = scene.createNode("LifeManager")->addComponent<LifeManager>();
    auto* eggs = scene.createNode("Eggs")->addComponent<EasterEggManager>();
    auto* vehicle = scene.createNode("Truck")->addComponent<TriggerDetector>();
    vehicle->onTriggerEnter(*tagged("Checkpoint1"));
    EXPECT_TRUE(gm->checkPoint1);
    // The manager has no egg nodes or gift label here, so this also shows that a pickup stores its
    // key with those references empty.
    for (int k = 1; k <= 5; ++k) vehicle->onTriggerEnter(*tagged("Egg" + std::to_string(k)));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(prefs().getInt("Egg" + std::to_string(k)), 1);
    vehicle->onCollisionEnter(*tagged("TrafficCar"));
    EXPECT_TRUE(lives->firstPlay);
    // The first hit only sets firstPlay and a second one would raise i to 1, as the guarded wall's
    // test shows. So i still at 0 proves that this trigger was not counted.
    vehicle->onTriggerEnter(*tagged("TrafficCar"));  // a trigger of that tag is not a hit
    EXPECT_EQ(lives->i, 0);
    // Unlike a traffic hit, this tag ends the level at once, without using up lives first.
    vehicle->onTriggerEnter(*tagged("Crash"));
    EXPECT_TRUE(gm->finish);
    EXPECT_EQ(rig.headline(), "OOPS, GAME OVER!");
    (void)eggs;
}

TEST_F(ContactsTest, CharacterShowsBoardingControlAndOneEggMessage) {
    auto* eggs = scene.createNode("Eggs")->addComponent<EasterEggManager>();
    eggs->giftText = scene.createNode("Gift")->addComponent<UiText>();
    SceneNode* egg = scene.createNode("Egg3");
    eggs->eggObject3 = egg;
    SceneNode* enter = scene.createNode("EnterVehicle");
    enter->setActive(false);
    auto* character = scene.createNode("Character")->addComponent<CharacterTriggerDetector>();
    character->enterVehicle = enter;
    SceneNode* zone = tagged("Player");
    // Two passes, so that the control is shown again on a second visit and not just on the first.
    for (int k = 0; k < 2; ++k) {
        character->onTriggerEnter(*zone);
        EXPECT_TRUE(enter->activeSelf());
        character->onTriggerExit(*zone);
        EXPECT_FALSE(enter->activeSelf());
    }
    // On foot an egg gives only the message: the node stays active and the key stays 0, so the
    // vehicle can still collect it. One running routine means that one timer was started, not one
    // for each egg number compared.
    character->onTriggerEnter(*tagged("Egg3"));
    EXPECT_EQ(eggs->runningRoutineCount(), 1u) << "one message for five egg checks";
    EXPECT_EQ(eggs->giftText->text, "CAN BE COLLECTED ONLY BY VEHICLE");
    EXPECT_TRUE(egg->activeSelf()) << "the egg stays";
    EXPECT_EQ(prefs().getInt(keys::Egg3), 0);
}

TEST_F(ContactsTest, GuardedObjectsAndTransportedCarsReactToCargo) {
    MenuRig::build(scene);
    auto* gm = scene.createNode("GameManager")->addComponent<GameManager>();
    auto* lives = scene.createNode("LifeManager")->addComponent<LifeManager>();
    auto* guarded = scene.createNode("Wall")->addComponent<CargoCollisionDetector>();
    // Another tag must leave the life count alone, so firstPlay is checked before the cargo
    // contact sets it.
    guarded->onCollisionEnter(*tagged("TrafficCar"));
    EXPECT_FALSE(lives->firstPlay);
    guarded->onCollisionEnter(*tagged("Cargo"));
    EXPECT_TRUE(lives->firstPlay);
    guarded->onCollisionEnter(*tagged("Cargo"));
    EXPECT_EQ(lives->i, 1) << "every new contact is a hit";
    auto* car = scene.createNode("Car1")->addComponent<ParkingDetector>();
    // Cargo striking a transported car finishes the game directly through GameManager; no life is
    // spent on the way.
    car->onCollisionEnter(*tagged("Cargo"));
    EXPECT_TRUE(gm->finish);
}

TEST_F(ContactsTest, FinishZoneSwitchesToTheHouseAndHidesItsLabelAfter3Seconds) {
    SceneNode* n = scene.createNode("FinishManager");
    // Kept inactive until the references are set, because activation is what hides the house and
    // the label. On an active node that step would come before there was anything to hide.
    n->setActive(false);
    auto* fm = n->addComponent<FinishManager>();
    fm->finishInfoText = scene.createNode("Info")->addComponent<UiText>();
    fm->parking = scene.createNode("Parking");
    fm->finish = scene.createNode("House");
    n->setActive(true);
    EXPECT_FALSE(fm->finish->activeSelf());
    EXPECT_FALSE(fm->finishInfoText->node().activeSelf());
    fm->ActivateFinish();
    EXPECT_EQ(fm->finishInfoText->text, "STOP VEHICLE HERE\nRUN TO YOUR HOUSE");
    EXPECT_TRUE(fm->finishInfoText->node().activeSelf());
    EXPECT_FALSE(fm->parking->activeSelf());
    EXPECT_TRUE(fm->finish->activeSelf());
    // The waits overlap: the first runs from 0 to 3 s, the second from 2 to 5 s. After 2.0 + 1.1 =
    // 3.1 s only the first has ended, and that is enough to hide the label although the second
    // activation is just 1.1 s old.
    runSeconds(2.0f, 0.1f);
    fm->ActivateFinish();  // a second activation: the first wait still hides the label first
    runSeconds(1.1f, 0.1f);
    EXPECT_FALSE(fm->finishInfoText->node().activeSelf());
    // Two waits are pending from here, the second activation's and the new one. Both run on scaled
    // time, so five seconds of frames at scale 0 finish neither and the label stays visible.
    engine.time.timeScale = 0;
    fm->ActivateFinish();
    runSeconds(5.0f, 0.1f);
    EXPECT_TRUE(fm->finishInfoText->node().activeSelf()) << "frozen: the wait does not advance";
}

class EggsTest : public LevelTest {
protected:
    // Builds the manager on an inactive node and wakes it last. The stored egg keys are read on
    // activation, so a test must set them before calling this.
    EasterEggManager* start() {
        SceneNode* n = scene.createNode("Eggs");
        n->setActive(false);
        eggs = n->addComponent<EasterEggManager>();
        // Addresses of the manager's own fields, so the loop below assigns them in place.
        // eggObject2 is left empty to stand for a level without that egg.
        Ref<SceneNode>* nodes[] = {&eggs->eggObject1, &eggs->eggObject2, &eggs->eggObject3, &eggs->eggObject4,
                                   &eggs->eggObject5};
        for (int k = 0; k < 5; ++k)
            if (k != 1) *nodes[k] = scene.createNode("Egg" + std::to_string(k + 1));  // egg 2 not in this level
        eggs->giftText = scene.createNode("Gift")->addComponent<UiText>();
        eggs->giftText->text = "YOU FOUND A GIFT";
        eggs->giftText->node().setActive(false);
        n->setActive(true);
        return eggs;
    }
    EasterEggManager* eggs = nullptr;
};

TEST_F(EggsTest, CollectedEggsStayHiddenInLaterLevels) {
    prefs().setInt(keys::Egg3, 1);
    prefs().setInt(keys::Egg2, 1);  // absent node: nothing to hide
    start();
    EXPECT_FALSE(eggs->eggObject3->activeSelf());
    EXPECT_TRUE(eggs->eggObject1->activeSelf());
    EXPECT_EQ(eggs->egg3, 1);
    // A pickup hides the egg, stores its key and shows the label with the text it already holds.
    // The label goes away after 5 s, which the 5.1 s run just passes.
    eggs->PickupEgg5();
    EXPECT_FALSE(eggs->eggObject5->activeSelf());
    EXPECT_EQ(prefs().getInt(keys::Egg5), 1);
    EXPECT_TRUE(eggs->giftText->node().activeSelf());
    EXPECT_EQ(eggs->giftText->text, "YOU FOUND A GIFT");
    runSeconds(5.1f, 0.1f);
    EXPECT_FALSE(eggs->giftText->node().activeSelf());
}

TEST_F(EggsTest, OnFootMessageOutlivesAPickupUntilItsOwnTimerEnds) {
    start();
    eggs->CantPickupEggWithCharacter();
    // The on-foot timer runs from 0 to 5 s and the pickup's from 3 to 8 s. At 3.0 + 2.1 = 5.1 s
    // the earlier one has hidden the label and put the gift text back, cutting the pickup's
    // display short.
    runSeconds(3.0f, 0.1f);
    eggs->PickupEgg1();
    EXPECT_EQ(eggs->giftText->text, "CAN BE COLLECTED ONLY BY VEHICLE") << "the pickup does not set the text";
    runSeconds(2.1f, 0.1f);
    EXPECT_FALSE(eggs->giftText->node().activeSelf()) << "hidden by the earlier timer";
    EXPECT_EQ(eggs->giftText->text, "YOU FOUND A GIFT");
}

} // namespace
} // namespace rv::game::test

#include "game/level/ArrivalTrigger.h"

namespace rv::game::test {
namespace {

TEST_F(ContactsTest, ArrivalIsRaisedOnlyByTheDrivenVehicle) {
    auto* arrival = scene.createNode("ParkingPlace")->addComponent<ArrivalTrigger>();
    int arrived = 0;
    arrival->onArrival.addListener([&] { ++arrived; });
    SceneNode* truck = scene.createNode("Truck");
    truck->addComponent<TriggerDetector>();
    // The chassis carries no TriggerDetector itself, so the trigger has to look up the parents to
    // recognise the vehicle. Chassis and truck each raise the event, giving 2: repeated contacts
    // are not merged.
    SceneNode* chassis = truck->createChild("Chassis");  // a collider below the vehicle's node
    arrival->onTriggerEnter(*scene.createNode("Character"));
    EXPECT_EQ(arrived, 0);
    arrival->onTriggerEnter(*chassis);
    arrival->onTriggerEnter(*truck);
    EXPECT_EQ(arrived, 2);
}

} // namespace
} // namespace rv::game::test
