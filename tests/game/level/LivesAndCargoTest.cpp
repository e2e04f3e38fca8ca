// Lives in one-life and three-life modes, the 5 s capture and restore, and cargo by the
// selected vehicle.
#include "LevelFixture.h"

#include "game/level/CargoActivator.h"
#include "game/level/LifeManager.h"
#include "game/platform/PrefKeys.h"

namespace rv::game::test {
namespace {

// Plays hits, resets and stretches of game time against LifeManager and reads the outcome from the
// heart icons, the crash menu and the node positions. LivesTest::start wires a complete manager
// and then activates it; the tests go on from there. The cargo test instead runs one frame per
// table row in an engine of its own and checks which nodes CargoActivator switched on. The physics
// link of the fixture records its calls as strings, so their order can be compared too.
const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

// A test must call start() first: it fills rig, lives and truck, and the two pointers are null
// until then.
class LivesTest : public LevelTest {
protected:
    // The unlock key is stored before the manager's node is activated, since the icons must
    // already show one or three lives when this returns.
    LifeManager* start(bool unlockAll) {
        if (unlockAll) prefs().setInt(keys::UnlockAll, 1);
        rig = MenuRig::build(scene);
        SceneNode* n = scene.createNode("LifeManager");
        n->setActive(false);
        lives = n->addComponent<LifeManager>();
        SceneNode* icons = scene.createNode("Lives");
        UiImage* h[3];
        for (int k = 0; k < 3; ++k) {
            h[k] = icons->createChild("Hearth" + std::to_string(k))->addComponent<UiImage>();
            // All three start red, so a white heart can only come from the manager. Hearts it does
            // not grant are hidden, not recoloured.
            h[k]->color = kRed;
        }
        lives->hearth0 = h[0];
        lives->hearth1 = h[1];
        lives->hearth2 = h[2];
        truck = scene.createNode("Truck");
        lives->truck = truck;
        lives->truckPastLocation = scene.createNode("TruckPast");
        lives->cargo0PastLocation = scene.createNode("Cargo0Past");
        lives->cargo1PastLocation = scene.createNode("Cargo1Past");
        for (int k = 0; k < 10; ++k) lives->cargo.push_back(scene.createNode("Piece" + std::to_string(k)));
        n->setActive(true);
        return lives;
    }
    // Icons as "rrw" (red, white) with '.' for hidden.
    std::string icons() const {
        std::string out;
        // Hidden is tested before colour, so a hidden heart reads '.' even if it is red. A colour
        // that is neither red nor white gives '?', which makes a comparison fail visibly.
        for (auto* h : {&lives->hearth0, &lives->hearth1, &lives->hearth2})
            out += !(*h)->node().activeSelf() ? '.' : (*h)->color == kRed ? 'r' : (*h)->color == kWhite ? 'w' : '?';
        return out;
    }
    int crashMenus() { return rig.menuShown() ? 1 : 0; }

    MenuRig rig;
    LifeManager* lives = nullptr;
    SceneNode* truck = nullptr;
};

TEST_F(LivesTest, OneLifeThenThreeAfterTheContinue) {
    start(false);
    EXPECT_EQ(icons(), "r..");
    lives->collisionDetected();
    EXPECT_EQ(icons(), "w..");
    EXPECT_TRUE(rig.menuShown());
    // Closes the menu, so that menuShown() below reports the new hits and not this one.
    rig.menus->resumeLevel();
    lives->resetLifes();
    EXPECT_EQ(icons(), "rrr");
    // Hearts are lost from the last to the first. The menu opens only with the third hit, when
    // none is left.
    const char* after[] = {"rrw", "rww", "www"};
    for (int hit = 0; hit < 3; ++hit) {
        lives->collisionDetected();
        EXPECT_EQ(icons(), after[hit]);
        EXPECT_EQ(rig.menuShown(), hit == 2) << "hit " << hit;
    }
    rig.menus->resumeLevel();
    lives->collisionDetected();  // out of lives: nothing more
    EXPECT_FALSE(rig.menuShown());
}

TEST_F(LivesTest, UnlockAllGivesThreeLivesFromTheStart) {
    start(true);
    EXPECT_EQ(icons(), "rrr");
    lives->collisionDetected();
    lives->collisionDetected();
    EXPECT_EQ(icons(), "rww");
    EXPECT_FALSE(rig.menuShown());
    lives->collisionDetected();
    EXPECT_EQ(icons(), "www");
    EXPECT_TRUE(rig.menuShown());
}

TEST_F(LivesTest, AResetGivesThreeFullLivesFromEveryState) {
    // A reset (the continue after a crash) must bring every heart back whatever was lost before,
    // and the count must start again from the first heart.
    start(true);
    // Indexed by the number of hits taken since the last reset: after 2 hits the icons must read
    // "rww".
    const char* before[] = {"rrr", "rrw", "rww", "www"};
    for (int lost = 0; lost <= 3; ++lost) {
        SCOPED_TRACE(lost);
        for (int k = 0; k < lost; ++k) lives->collisionDetected();
        EXPECT_EQ(icons(), before[lost]);
        EXPECT_EQ(rig.menuShown(), lost == 3);
        // The third hit leaves the menu open; unless it is closed, the check after the loop would
        // see this old one.
        if (rig.menuShown()) rig.menus->resumeLevel();
        lives->resetLifes();
        EXPECT_EQ(icons(), "rrr");
    }
    lives->collisionDetected();
    lives->collisionDetected();
    EXPECT_EQ(icons(), "rww");
    EXPECT_FALSE(rig.menuShown()) << "two hits after the last reset leave one life";
}

TEST_F(LivesTest, PlaceIsCapturedEvery5SecondsAndRestoredStopped) {
    start(false);
    // The cargo list holds two pieces per vehicle, so vehicle 3 owns the pieces at 2 * 3 = 6 and
    // 7. Only those two are captured and restored.
    lives->pickedCargo = 3;
    const Vec3 early{1, 0, 0};
    truck->setPosition(early);
    lives->resetLifes();  // before the first capture: the vehicle stays
    EXPECT_EQ(truck->position(), early);
    EXPECT_FALSE(lives->locationSaved);

    // Stops just short of the first capture at 5 s. The pose set next is therefore the one
    // captured when the following 0.2 s brings play time to 5.1 s.
    runSeconds(4.9f, 0.1f);
    EXPECT_FALSE(lives->locationSaved);
    const Vec3 saved{10, 0, 5};
    const Quat turned = quatFromEuler({0, 90, 0});
    truck->setPosition(saved);
    truck->setRotation(turned);
    lives->cargo[6]->setPosition({10, 2, 5});
    lives->cargo[7]->setPosition({10, 2, 3});
    runSeconds(0.2f, 0.1f);
    EXPECT_TRUE(lives->locationSaved);

    truck->setPosition({50, 0, 0});
    lives->cargo[6]->setPosition({60, 0, 0});  // fell off after the capture
    lives->cargo[7]->setPosition({61, 0, 0});
    lives->cargo[0]->setPosition({-1, -1, -1});
    // Drops earlier calls, so the list below holds only what this reset does: it stops the truck
    // first, then its two pieces.
    links->calls.clear();
    lives->resetLifes();
    EXPECT_NEAR(glm::distance(truck->position(), saved), 0.0f, 1e-4f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(truck->rotation(), turned)), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(lives->cargo[6]->position(), Vec3(10, 2, 5)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(lives->cargo[7]->position(), Vec3(10, 2, 3)), 0.0f, 1e-4f);
    EXPECT_EQ(lives->cargo[0]->position(), Vec3(-1, -1, -1)) << "other trucks' cargo is not touched";
    EXPECT_EQ(links->calls, (std::vector<std::string>{"stop:Truck", "stop:Piece6", "stop:Piece7"}));

    // The capture stands still while frozen.
    truck->setPosition({70, 0, 0});
    // Ten seconds of frames would include two captures if the timer ran, and the restore would
    // then land on x = 70 instead of the saved place.
    engine.time.timeScale = 0;
    runSeconds(10, 0.1f);
    engine.time.timeScale = 1;
    lives->moveToPastLocation();
    EXPECT_NEAR(glm::distance(truck->position(), saved), 0.0f, 1e-4f);

    // Captured again 5 s later (at 10 s of play), not only the first time.
    const Vec3 later{20, 0, 8};
    truck->setPosition(later);
    // Play time is now 5.1 + 4.7 = 9.8 s, as the frozen stretch does not count. The second capture
    // is not due yet, so the restore still goes to the first place.
    runSeconds(4.7f, 0.1f);
    lives->moveToPastLocation();
    EXPECT_NEAR(glm::distance(truck->position(), saved), 0.0f, 1e-4f) << "captured before 10 s";
    // The restore has just moved the truck back, so it must be placed again before the next 0.3 s
    // passes the 10 s mark.
    truck->setPosition(later);
    runSeconds(0.3f, 0.1f);
    // Moved away after the capture, so being back at the later place proves a restore.
    truck->setPosition({80, 0, 0});
    lives->moveToPastLocation();
    EXPECT_NEAR(glm::distance(truck->position(), later), 0.0f, 1e-4f) << "the 10 s capture";
}

class CargoTest : public LevelTest {};

TEST_F(CargoTest, SelectedVehicleSwitchesOnItsCargoOrTheBonusCar) {
    // One stored selection and what it must switch on. Values 0 to 4 show the cargo of that number
    // and 5 swaps the truck for the car. With 6 and -1 the truck stays without cargo and no event
    // is sent.
    struct Row {
        int selected;
        int cargoShown;  // -1: none
        bool truckShown, carShown;
        std::vector<std::string> events;
    };
    const Row rows[] = {
        {0, 0, true, false, {"Cargo1"}}, {1, 1, true, false, {"Cargo2"}}, {2, 2, true, false, {"Cargo3"}},
        {3, 3, true, false, {"Cargo4"}}, {4, 4, true, false, {"Cargo5"}}, {5, -1, false, true, {"Cargo5Drive"}},
        {6, -1, true, false, {}},        {-1, -1, true, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.selected);
        // Each row gets a fresh engine and scene, so the stored selection and switched nodes of
        // one row cannot reach the next.
        RowEngine row(*this);
        Engine& e = row.engine;
        Scene& s = row.scene;
        e.prefs().setInt(keys::SelectedVehicle, r.selected);
        auto* lives = s.createNode("LifeManager")->addComponent<LifeManager>();
        auto* ca = s.createNode("CargoActivator")->addComponent<CargoActivator>();
        SceneNode* truckNode = s.createNode("Truck");
        SceneNode* car = s.createNode("RaceCar");
        // Hidden at the start, as are the cargo nodes below, so whatever is active after the frame
        // was switched on by the activator.
        car->setActive(false);
        ca->maintruck = truckNode;
        ca->raceCar = car;
        Ref<SceneNode>* cargo[] = {&ca->Cargo0, &ca->Cargo1, &ca->Cargo2, &ca->Cargo3, &ca->Cargo4};
        Ref<SceneNode>* fixed[] = {&ca->Cargo0Static, &ca->Cargo1Static, &ca->Cargo2Static, &ca->Cargo3Static,
                                   &ca->Cargo4Static};
        for (int k = 0; k < 5; ++k) {
            *cargo[k] = truckNode->createChild("Cargo" + std::to_string(k));
            *fixed[k] = truckNode->createChild("Cargo" + std::to_string(k) + "Static");
            (*cargo[k])->setActive(false);
            (*fixed[k])->setActive(false);
        }
        // Forgets what was recorded while the scene was built; only the frame below counts.
        events->take();
        links->calls.clear();
        // The selection is applied during this first frame, not when the components are added,
        // which is why their references could be filled in afterwards.
        e.frame(1.0f / 60);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ((*cargo[k])->activeSelf(), k == r.cargoShown) << k;
            EXPECT_EQ((*fixed[k])->activeSelf(), k == r.cargoShown) << k;
        }
        EXPECT_EQ(truckNode->activeSelf(), r.truckShown);
        EXPECT_EQ(car->activeSelf(), r.carShown);
        // LifeManager receives the raw selection, even -1, 5 and 6, which have no cargo.
        EXPECT_EQ(lives->pickedCargo, r.selected);
        EXPECT_EQ(events->take(), r.events);
        // At most one call is expected: selection 2 gives "truck2:Truck", 5 gives
        // "target:RaceCar", and 6 or -1 leave the list empty.
        std::vector<std::string> calls;
        if (r.carShown) calls = {"target:RaceCar"};
        if (r.cargoShown >= 0) calls = {"truck" + std::to_string(r.cargoShown) + ":Truck"};
        EXPECT_EQ(links->calls, calls) << "a truck drives as the one chosen in the garage";
    }
}

} // namespace
} // namespace rv::game::test
