// The four level scenes as shipped: they build, every script finds what it refers to, and the
// sound manager outlives the scene loads as the one live copy.
#include "BuildInfo.h"
#include "LevelFixture.h"

#include "engine/core/Reflection.h"
#include "game/level/CargoActivator.h"
#include "game/level/EasterEggManager.h"
#include "game/level/GameManager.h"
#include "game/level/InGameCanvasManager.h"
#include "game/level/LevelVariant.h"
#include "game/level/LifeManager.h"
#include "game/level/ObjectRelocation.h"
#include "game/level/ParkingManager.h"
#include "game/level/Timer.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/SoundManager.h"

namespace rv::game::test {
namespace {

class LevelScenesTest : public LevelTest {
protected:
    // The folder comes first because the build table is read from it. A failed check here ends the
    // test before its body runs.
    void SetUp() override {
        engine.scenes().setScenesFolder(std::string(ROADVANE_TEST_SOURCE_DIR) + "/../assets/scenes");
        ASSERT_TRUE(engine.scenes().loadBuildTable());
    }
    // Loading is only requested by loadScene(); the frame after it carries it out. A failed check
    // leaves this helper but not the test that called it.
    void load(int index) {
        ASSERT_TRUE(engine.scenes().loadScene(index));
        run(1);
        ASSERT_TRUE(engine.scenes().activeScene()) << "scene " << index << " failed to load";
        ASSERT_EQ(engine.scenes().activeScene()->buildIndex(), index);
    }
    /// Reference fields of a script that are empty.
    static std::vector<std::string> emptyRefs(const Component& c) {
        // Goes through the class's reflection data, so a newly registered reference field is
        // checked without a change here. Returning names instead of a count makes a failed
        // comparison print which fields are empty.
        std::vector<std::string> out;
        for (auto& f : c.classInfo()->fields)
            if (f.kind == FieldKind::Ref && f.get(c).isNull()) out.push_back(f.name);
        return out;
    }
};

TEST_F(LevelScenesTest, EveryLevelSceneWiresItsScripts) {
    for (int index = 2; index <= 5; ++index) {
        SCOPED_TRACE(index);
        load(index);
        // The static instances are read again after each load, because every level brings its own
        // managers.
        ASSERT_TRUE(GameManager::instance && Timer::instance && InGameCanvasManager::instance && LifeManager::instance &&
                    EasterEggManager::instance);
        EXPECT_EQ(emptyRefs(*InGameCanvasManager::instance), std::vector<std::string>{});
        EXPECT_EQ(emptyRefs(*LifeManager::instance), std::vector<std::string>{});
        EXPECT_EQ(LifeManager::instance->cargo.size(), 10u);
        for (auto& piece : LifeManager::instance->cargo) {
            ASSERT_TRUE(piece);
            EXPECT_EQ(piece->tag, "Cargo");
        }
        auto* reloc = engine.findObjectOfType<ObjectRelocation>(true);
        ASSERT_TRUE(reloc);
        EXPECT_EQ(emptyRefs(*reloc), std::vector<std::string>{}) << "the five parts and the 36 markers";
        auto* cargo = engine.findObjectOfType<CargoActivator>(true);
        ASSERT_TRUE(cargo);
        EXPECT_EQ(emptyRefs(*cargo), std::vector<std::string>{});
        EXPECT_EQ(Timer::instance->text->text, "00:00");
        EXPECT_TRUE(SoundManager::instance);
    }
    // The bonus-car scene data and the eggs 1..5 spread over the four levels.
    int eggs = 0;
    // The five eggs are shared out over four scenes, so at least one scene holds more than one.
    // Only the sum over all scenes is compared, which leaves open where each egg lies.
    for (int index = 2; index <= 5; ++index) {
        load(index);
        for (int k = 1; k <= 5; ++k)
            if (engine.findNode("/Eggs/Egg" + std::to_string(k))) ++eggs;
    }
    EXPECT_EQ(eggs, 5);
}

TEST_F(LevelScenesTest, SoundManagerSurvivesLoadsAsTheOnlyCopy) {
    load(2);
    Ref<SoundManager> first = SoundManager::instance;
    ASSERT_TRUE(first);
    load(3);
    // One more frame after the load, so that a second sound manager arriving with the new scene is
    // gone before the copies are counted.
    run(1);
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_EQ(engine.findObjectsOfType<SoundManager>(true).size(), 1u);
    // The sounds must still resolve although the scene they were loaded with has been replaced.
    EXPECT_TRUE(first->audioSource1 && first->pickupSound && first->buttonSound);
}

TEST_F(LevelScenesTest, TransportSceneSwitchesItsPartsByLevelId) {
    // Stored before loading, because the scene chooses its parts by this id as it starts.
    prefs().setInt(keys::LevelID, 530);
    load(5);
    auto* pm = engine.findObjectOfType<ParkingManager>();
    ASSERT_TRUE(pm);
    EXPECT_EQ(emptyRefs(*pm), std::vector<std::string>{});
    // In this scene the parking places carry egg tags, which is why a ParkingDetector passes
    // "Egg1" to the ParkingManager while a vehicle's detector treats it as an egg.
    EXPECT_EQ(pm->parkPosition1->tag, "Egg1");
    EXPECT_EQ(pm->parkPosition3->tag, "Egg3");
    EXPECT_FALSE(engine.findNode("/TruckAndCargo")->activeSelf());

    // The same scene is loaded again with only the id changed. For 530 the parking part is active
    // and the truck with cargo is off; for 507 it must be the other way round. The pointer pm is
    // no longer valid after this load.
    prefs().setInt(keys::LevelID, 507);
    load(5);
    EXPECT_FALSE(engine.findObjectOfType<ParkingManager>());
    EXPECT_FALSE(engine.findNode("/CarTransport")->activeSelf());
    EXPECT_TRUE(engine.findNode("/TruckAndCargo")->activeSelf());
}

} // namespace
} // namespace rv::game::test
