// Options applied at level start, and the resolution label.
#include "SettingsFixture.h"

#include "engine/core/SceneFile.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/OptimizationManager.h"
#include "game/settings/ResolutionPicker.h"

#include <map>

namespace {

using namespace rv;
using rv::game::OptimizationManager;
using rv::game::ResolutionPicker;
namespace keys = rv::game::keys;

// A level with its own lighting, a terrain with its own detail distance, a graded camera and a
// side-objects template.
const char* kLevel = R"({
  "nodes": [
    { "name": "RenderSettings", "components": [ { "type": "RenderSettings", "fog": false,
        "ambientIntensity": 0.8, "ambientLight": [0.2,0.2,0.2,1], "ambientSkyColor": [0.3,0.4,0.5,1],
        "ambientEquatorColor": [0.2,0.2,0.2,1], "ambientGroundColor": [0.1,0.1,0.1,1] } ] },
    { "name": "Terrain", "components": [ { "type": "Terrain", "treeDistance": 999,
        "detailObjectDensity": 0.55, "detailObjectDistance": 77 } ] },
    { "name": "Camera", "components": [ { "type": "ColorGrading", "enabled": false } ] },
    { "name": "Options", "components": [ { "type": "OptimizationManager", "sideObjectsTemplate": "SideObjects",
        "terrain": "/Terrain", "colorGrading": "/Camera" } ] }
  ],
  "templates": { "SideObjects": { "name": "SideObjects", "children": [ { "name": "Fence" } ] } }
})";

// Builds a small level from JSON text, lets it run for a frame and compares the engine, terrain,
// render settings and camera effect with the stored options. The level's own values differ from
// the ones the options apply, so each check can tell a written value from one left alone. The
// resolution label is tested in the same fixture, but with a bare scene and a simulated screen
// size. Preferences have to be stored before the scene comes alive, because they are applied at
// that point.
class OptimizationTest : public test::SettingsFixture {
public:
    // Parses, builds and activates the level, then runs one frame so that its scripts have
    // started. The checks are EXPECT and not ASSERT because ASSERT returns without a value, which
    // a function returning a reference cannot do.
    Scene& loadLevel() {
        std::string error;
        auto parsed = SceneFile::parseText(kLevel, "level.json", &error);
        EXPECT_TRUE(parsed) << error;
        Scene& s = newScene("Level");
        EXPECT_TRUE(SceneFile::build(parsed, s, &error)) << error;
        activateScene(s);
        engine.frame(0.02f);
        return s;
    }
};

TEST_F(OptimizationTest, LevelStartAppliesTheOptionTable) {
    // A stored 0 or a missing key means the option is on, and 1 switches it off. Grass selects
    // density and distance: 0 gives 0.3 and 40, 1 gives 0.7 and 50, 2 gives 1.0 and 100. Grass 3
    // sets the density to 0 and leaves the level's distance of 77, while the unknown value 9
    // leaves both level values, 0.55 and 77. FpsLock 2 still gives 60, as only 1 locks to 30.
    struct Row {
        const char* what;
        std::map<const char*, int> stored;
        int fps, vsync;
        float tree, density, distance;
        bool fog, side, grading;
        float intensity;
        bool white;
    } rows[] = {
        {"nothing stored", {}, 60, 1, 230, 0.3f, 40, true, true, true, 1.05f, false},
        {"every switch off",
         {{keys::FpsLock, 1}, {keys::Vsync, 1}, {keys::VegetationOnOFF, 1}, {keys::FogOnOFF, 1},
          {keys::SideObjects, 1}, {keys::ColorFX, 1}, {keys::Grass, 3}},
         30, 0, 0, 0, 77, false, false, false, 0.8f, true},
        {"grass medium", {{keys::Grass, 1}}, 60, 1, 230, 0.7f, 50, true, true, true, 1.05f, false},
        {"grass high", {{keys::Grass, 2}}, 60, 1, 230, 1.0f, 100, true, true, true, 1.05f, false},
        {"grass out of range", {{keys::Grass, 9}, {keys::FpsLock, 2}}, 60, 1, 230, 0.55f, 77, true, true, true, 1.05f, false},
    };
    for (auto& r : rows) {
        // Frame rate, vsync and preferences are kept in the engine, so a new one stops a row from
        // passing on values set by the row before.
        Engine fresh;  // each row is its own run
        fresh.setPrefs(std::make_unique<MemoryPrefStore>());
        fresh.addSystem(std::make_unique<AudioSystem>(fresh));
        // The options go in before the level is built, since they are read when it starts.
        for (auto& [k, v] : r.stored) fresh.prefs().setInt(k, v);
        std::string error;
        auto parsed = SceneFile::parseText(kLevel, "level.json", &error);
        ASSERT_TRUE(parsed) << error;
        Scene& s = fresh.scenes().createScene("Level");
        ASSERT_TRUE(SceneFile::build(parsed, s, &error)) << error;
        activateScene(s);
        fresh.frame(0.02f);

        auto* om = s.find("/Options")->getComponent<OptimizationManager>();
        auto* terrain = s.find("/Terrain")->getComponent<Terrain>();
        auto* grading = s.find("/Camera")->getComponent<ColorGrading>();
        RenderSettings& rs = RenderSettings::of(s);
        EXPECT_EQ(fresh.time.targetFrameRate, r.fps) << r.what;
        EXPECT_EQ(fresh.time.vSyncCount, r.vsync) << r.what;
        EXPECT_FLOAT_EQ(terrain->treeDistance, r.tree) << r.what;
        EXPECT_FLOAT_EQ(terrain->detailObjectDensity, r.density) << r.what;
        EXPECT_FLOAT_EQ(terrain->detailObjectDistance, r.distance) << r.what;
        // The level itself has fog off, so true here can only come from the option being applied.
        EXPECT_EQ(rs.fog, r.fog) << r.what;
        ASSERT_TRUE(om->sideObjects) << r.what;
        EXPECT_EQ(om->sideObjects->activeSelf(), r.side) << r.what;
        EXPECT_NE(s.find("/SideObjects/Fence"), nullptr) << "the copy is in the scene";
        // The level's effect starts disabled, so the rows expecting true show that it gets
        // switched on.
        EXPECT_EQ(grading->enabled(), r.grading) << r.what;
        EXPECT_FLOAT_EQ(rs.ambientIntensity, r.intensity) << r.what;
        const Color white{1, 1, 1, 1};
        // None of the level's four ambient colours is white. Where r.white is false each must
        // still differ from white, and where it is true all four must have been replaced.
        for (const Color* c : {&rs.ambientLight, &rs.ambientSkyColor, &rs.ambientEquatorColor, &rs.ambientGroundColor})
            EXPECT_EQ(*c == white, r.white) << r.what;
        // The field keeps the stored number even when it is out of range, so 9 stays 9. The map
        // compares key addresses and not text; the lookup works because the table was filled from
        // the same constant.
        EXPECT_EQ(om->grass, r.stored.count(keys::Grass) ? r.stored.at(keys::Grass) : 0);
    }
}

TEST_F(OptimizationTest, SoundOptionSetsTheMaster) {
    // Values 0 and 2 both mean sound on, giving full volume and no pause; 1 means off and sets the
    // volume to 0.
    struct Row {
        int soundCheck;
        float volume;
        bool pause;
    } rows[] = {{0, 1, false}, {2, 1, false}, {1, 0, true}};  // sound off leaves the pause as it was
    for (auto& r : rows) {
        prefs().setInt(keys::SoundCheck, r.soundCheck);
        // Neither 0.3 nor the pause is what a row with sound on expects, so those rows pass only
        // if the level start writes both.
        AudioSystem::setMasterVolume(0.3f);
        AudioSystem::setMasterPause(true);
        loadLevel();
        EXPECT_EQ(AudioSystem::masterVolume(), r.volume) << r.soundCheck;
        EXPECT_EQ(AudioSystem::masterPause(), r.pause) << r.soundCheck;
    }
}

TEST_F(OptimizationTest, MissingTemplateAndReferencesAreSurvived) {
    // No terrain, camera effect or render settings node exists here, and the template name below
    // matches nothing in the scene.
    Scene& s = newScene("Bare");
    auto* om = s.createNode("Options")->addComponent<OptimizationManager>();
    om->sideObjectsTemplate = "Nope";
    prefs().setInt(keys::FpsLock, 1);
    engine.frame(0.02f);
    // The frame rate option is still applied, so the missing pieces do not cut the start short.
    EXPECT_EQ(engine.time.targetFrameRate, 30);
    EXPECT_FALSE(om->sideObjects);
    EXPECT_TRUE(RenderSettings::of(s).fog);
}

TEST_F(OptimizationTest, ResolutionLabelCases) {
    // With no resolution stored the label shows the window's size. At 2560 x 1440 the keys also
    // receive 1920 x 1080 while the label keeps the real size; at 1920 x 1080 and below nothing is
    // written. With a resolution stored, its width and height are shown whatever the window
    // measures.
    struct Row {
        glm::ivec2 screen;
        int resolution, storedW, storedH;
        const char* label;
        int wantW, wantH;  // keys afterwards (0: never written)
    } rows[] = {
        {{1280, 720}, 0, 0, 0, "1280 x 720", 0, 0},  // the window's real size, every time
        {{1920, 1080}, 0, 0, 0, "1920 x 1080", 0, 0},
        {{2560, 1440}, 0, 0, 0, "2560 x 1440", 1920, 1080},
        {{800, 600}, 0, 0, 0, "800 x 600", 0, 0},
        {{2560, 1440}, 1, 1024, 768, "1024 x 768", 1024, 768},
        {{800, 600}, 1, 1280, 720, "1280 x 720", 1280, 720},
    };
    for (auto& r : rows) {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        // The size keys are left absent when no resolution is stored, so a non-zero value read
        // later was written by the picker.
        if (r.resolution) {
            prefs().setInt(keys::Resolution, r.resolution);
            prefs().setInt(keys::ResolutionWidth, r.storedW);
            prefs().setInt(keys::ResolutionHeight, r.storedH);
        }
        device().screen = r.screen;
        Scene& s = newScene("Res");
        auto* label = s.createNode("Label")->addComponent<UiText>();
        SceneNode* n = s.createNode("Picker");
        // The picker wakes on activation and writes the label then, so the label reference has to
        // be in place first.
        n->setActive(false);
        auto* picker = n->addComponent<ResolutionPicker>();
        picker->resolutionButtonText = label;
        n->setActive(true);
        EXPECT_EQ(label->text, r.label) << r.screen.x << "x" << r.screen.y;
        EXPECT_EQ(prefs().getInt(keys::ResolutionWidth), r.wantW);
        EXPECT_EQ(prefs().getInt(keys::ResolutionHeight), r.wantH);
        // A resized window shows its new size; a stored resolution stays as it is.
        device().screen = {1024, 600};
        engine.frame(0.02f);
        // The third row goes from "2560 x 1440" to "1024 x 600", while the fifth, with a stored
        // size, stays at "1024 x 768".
        EXPECT_EQ(label->text, r.resolution ? r.label : "1024 x 600") << r.screen.x << "x" << r.screen.y;
    }
}

} // namespace
