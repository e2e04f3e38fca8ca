// The car-transport sequence with its label timings, and the map-section layout.
#include "LevelFixture.h"

#include "engine/core/Reflection.h"
#include "game/level/GameManager.h"
#include "game/level/ObjectRelocation.h"
#include "game/level/ParkingManager.h"
#include "game/platform/PrefKeys.h"

namespace rv::game::test {
namespace {

// Checks the sequence in which three cars are parked in turn until the level finishes, and the
// layout that moves level parts to the markers of a map section. The transport fixture stores the
// level's preferences, wires the manager while it is inactive and switches it on, which starts the
// sequence. The tests then report a parked car, let game time pass and compare spots, planks,
// label and recorded calls. The layout test sets fields by name through reflection and compares
// each part with the marker expected for its section.
class TransportTest : public LevelTest {
protected:
    void SetUp() override {
        prefs().setInt(keys::LevelID, 530);
        prefs().setInt(keys::LevelMoney, 500);
        prefs().setInt(keys::TransportMoney, 200);
        rig = MenuRig::build(scene);
        // Created before the parking manager is switched on; its finish flag is how the test sees
        // the end of the sequence.
        gm = scene.createNode("GameManager")->addComponent<GameManager>();
        SceneNode* n = scene.createNode("ParkingManager");
        n->setActive(false);
        pm = n->addComponent<ParkingManager>();
        pm->car1 = scene.createNode("Car1");
        pm->car2 = scene.createNode("Car2");
        pm->car3 = scene.createNode("Car3");
        pm->camera = scene.createNode("ChaseCamera")->addComponent<ChaseCamera>();
        pm->planks1 = scene.createNode("Planks1");
        pm->planks2 = scene.createNode("Planks2");
        pm->parkPosition1 = scene.createNode("Spot1");
        pm->parkPosition2 = scene.createNode("Spot2");
        pm->parkPosition3 = scene.createNode("Spot3");
        pm->infoText = scene.createNode("Info")->addComponent<UiText>();
        n->setActive(true);
    }
    /// Shown spots and planks as "123/12" with '.' for hidden.
    std::string shown() const {
        std::string out;
        for (auto* s : {&pm->parkPosition1, &pm->parkPosition2, &pm->parkPosition3}) out += (*s)->activeSelf() ? '#' : '.';
        out += '/';
        for (auto* p : {&pm->planks1, &pm->planks2}) out += (*p)->activeSelf() ? '#' : '.';
        return out;
    }
    // A hidden label gives a marker text of its own, so old text left in a hidden label is not
    // mistaken for shown text.
    std::string label() const { return pm->infoText->node().activeSelf() ? pm->infoText->text : "(hidden)"; }

    MenuRig rig;
    GameManager* gm = nullptr;
    ParkingManager* pm = nullptr;
};

// Each parked car hides its spot at once, but the hand-over to the next car comes 2 s later. Only
// the first hand-over changes the planks.
TEST_F(TransportTest, ThreeCarsOneAfterAnotherEndAsAFinish) {
    EXPECT_EQ(links->calls, (std::vector<std::string>{"target:Car1", "snap:ChaseCamera", "control-:Car2", "control-:Car3"}));
    EXPECT_EQ(shown(), "#../#.");
    EXPECT_EQ(label(), "PARK THIS CARS ON TRUCK");
    // The opening text stays for 4 s, so 4.1 s is just past its end.
    runSeconds(4.1f, 0.1f);
    EXPECT_EQ(label(), "(hidden)");

    // Drops the start-up calls, so the next comparison holds only the hand-over, whose order is
    // fixed: control leaves the old car, goes to the new one, then the camera is aimed and
    // snapped.
    links->calls.clear();
    pm->ParkedCar1();
    EXPECT_EQ(shown(), ".../#.");
    EXPECT_EQ(label(), "GREAT JOB!");
    runSeconds(2.1f, 0.1f);
    EXPECT_EQ(shown(), ".#./.#");
    EXPECT_EQ(links->calls,
              (std::vector<std::string>{"control-:Car1", "control+:Car2", "target:Car2", "snap:ChaseCamera"}));
    EXPECT_EQ(label(), "PARK THIS CAR ON TRUCK");

    // Car 2 parked 1 s after it took over: "GREAT JOB!", 2 s later the next text, and 1 s after
    // that the timer started when car 2 took over hides it.
    runSeconds(1.0f, 0.1f);
    links->calls.clear();
    pm->ParkedCar2();
    EXPECT_EQ(label(), "GREAT JOB!");
    runSeconds(2.05f, 0.1f);
    EXPECT_EQ(label(), "PARK THIS CAR ON TRUCK");
    EXPECT_EQ(shown(), "..#/.#") << "the planks stay";
    EXPECT_EQ(links->calls,
              (std::vector<std::string>{"control-:Car2", "control+:Car3", "target:Car3", "snap:ChaseCamera"}));
    // Counted from the first parking, car 2 took over at about 2 s, so its 4 s timer ends at about
    // 6 s. The clock is now a little past that, though the current text has been up for only about
    // 1 s.
    runSeconds(1.0f, 0.1f);
    EXPECT_EQ(label(), "(hidden)");

    pm->ParkedCar3();
    EXPECT_EQ(shown(), ".../.#");
    // The finish waits 2 s as well: 1.9 s is too early and 2.1 s is enough.
    runSeconds(1.9f, 0.1f);
    EXPECT_FALSE(gm->finish);
    runSeconds(0.2f, 0.1f);
    EXPECT_TRUE(gm->finish);
    // The payout is the stored level money alone; with the 200 of transport money it would be 700.
    EXPECT_EQ(prefs().getInt(keys::Money), 500) << "no cargo bonus in the transport level";
    EXPECT_EQ(prefs().getInt(keys::FinishedLevelID), 0);
    EXPECT_EQ(rig.headline(), "GREAT! YOU EARNED: $500");
}

// Five frozen seconds are well over the 2 s hand-over wait, so a wait that ignored the time scale
// would already have changed the label and the planks.
TEST_F(TransportTest, WaitsStandStillWhileFrozen) {
    pm->ParkedCar1();
    engine.time.timeScale = 0;
    runSeconds(5.0f, 0.1f);
    EXPECT_EQ(label(), "GREAT JOB!");
    EXPECT_TRUE(pm->planks1->activeSelf());
}

class LayoutTest : public LevelTest {};

TEST_F(LayoutTest, MapSectionMovesTheFivePartsOntoItsMarkers) {
    const char* suffixes[] = {"1_1", "1_2", "2_1", "2_2", "3_1", "3_2", "4_1", "4_2"};
    struct Row {
        int section;
        const char* markers;  // suffix of truck/character/parking/finish markers; nullptr: nothing moves
        const char* checkpoint;
    };
    // The section's two digits give the marker suffix, 42 becoming "4_2". Checkpoints have one
    // marker per first digit, so 12 uses "1_1" and 42 uses "4_1". Sections 13, 50 and 0 match no
    // marker and must leave everything in place.
    const Row rows[] = {{11, "1_1", "1_1"}, {12, "1_2", "1_1"}, {22, "2_2", "2_1"}, {31, "3_1", "3_1"},
                        {42, "4_2", "4_1"}, {13, nullptr, nullptr}, {50, nullptr, nullptr}, {0, nullptr, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.section);
        RowEngine row(*this);
        Engine& e = row.engine;
        Scene& s = row.scene;
        e.prefs().setInt(keys::MapSection, r.section);
        SceneNode* n = s.createNode("ObjectRelocation");
        n->setActive(false);
        auto* o = n->addComponent<ObjectRelocation>();
        auto* cls = o->classInfo();
        // A starting turn of 45 degrees, which no marker shares, shows whether a part kept its own
        // rotation.
        const Quat built = quatFromEuler({0, 45, 0});
        // Names the node after the field it fills, and leaves it at the origin, where no marker
        // stands.
        auto part = [&](const char* field) {
            SceneNode* p = s.createNode(field);
            p->setRotation(built);
            cls->field(field)->set(*o, Value(RefValue{p->objectId()}));
            return p;
        };
        SceneNode* truck = part("truckAndCargo");
        SceneNode* character = part("character");
        SceneNode* checkpoint = part("checkpoint1");
        SceneNode* parking = part("parking");
        SceneNode* finish = part("finish");
        // Every marker sits at a place of its own and turned by its own angle.
        float k = 1;
        // Counting from 1 gives 36 markers at (k, 0, -k), turned by 1 to 36 degrees. Four are made
        // per suffix, so truck markers of neighbouring suffixes differ by 4: "1_1" has k = 1 and
        // "1_2" has k = 5.
        auto marker = [&](const std::string& field) {
            SceneNode* m = s.createNode(field);
            m->setPosition({k, 0, -k});
            m->setRotation(quatFromEuler({0, k, 0}));
            k += 1;
            cls->field(field)->set(*o, Value(RefValue{m->objectId()}));
        };
        for (auto* sfx : suffixes) {
            marker(std::string("truckPosition") + sfx);
            marker(std::string("characterPosition") + sfx);
            marker(std::string("parkingPosition") + sfx);
            marker(std::string("finishPosition") + sfx);
        }
        for (auto* sfx : {"1_1", "2_1", "3_1", "4_1"}) marker(std::string("checkpoint1Position") + sfx);
        // The layout is applied on activation, so all parts and markers must be assigned before
        // this.
        n->setActive(true);
        EXPECT_EQ(o->mapSection, r.section);
        auto at = [&](SceneNode* p, const std::string& markerName) {
            SceneNode* m = s.find(markerName);
            return glm::distance(p->position(), m->position()) < 1e-4f;
        };
        // The dot product of two unit quaternions is the cosine of half the angle between them, so
        // 0.9999 allows about 1.6 degrees, less than the 4 between same-kind markers of
        // neighbouring suffixes.
        auto turnedAs = [&](SceneNode* p, const Quat& q) { return std::abs(glm::dot(p->rotation(), q)) > 0.9999f; };
        if (!r.markers) {
            // With no matching section, both the origin position and the 45 degree turn must
            // survive on all five parts.
            for (SceneNode* p : {truck, character, checkpoint, parking, finish}) {
                EXPECT_EQ(p->position(), Vec3(0)) << p->name;
                EXPECT_TRUE(turnedAs(p, built)) << p->name;
            }
            continue;
        }
        std::string m = r.markers;
        // Truck, character and parking take the marker's position and rotation; checkpoint and
        // finish take the position only.
        EXPECT_TRUE(at(truck, "truckPosition" + m));
        EXPECT_TRUE(turnedAs(truck, s.find("truckPosition" + m)->rotation()));
        EXPECT_TRUE(at(character, "characterPosition" + m));
        EXPECT_TRUE(turnedAs(character, s.find("characterPosition" + m)->rotation()));
        EXPECT_TRUE(at(checkpoint, std::string("checkpoint1Position") + r.checkpoint));
        EXPECT_TRUE(turnedAs(checkpoint, built)) << "the checkpoint keeps its own rotation";
        EXPECT_TRUE(at(parking, "parkingPosition" + m));
        EXPECT_TRUE(turnedAs(parking, s.find("parkingPosition" + m)->rotation()));
        EXPECT_TRUE(at(finish, "finishPosition" + m));
        EXPECT_TRUE(turnedAs(finish, built)) << "the finish keeps its own rotation";
    }
}

} // namespace
} // namespace rv::game::test
