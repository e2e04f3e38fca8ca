// The main menu scene: panel switching, the next-level opening, the transitions' triggers.
#include "MenusFixture.h"

#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "game/menus/AnimationManager.h"
#include "game/menus/FadeInOutManager.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MenuManager.h"
#include "game/menus/VehicleSelection.h"
#include "game/platform/PrefKeys.h"
#include "game/seams/Mixer.h"
#include "game/settings/MainMenuMusicFade.h"

#include <map>
#include <set>

namespace rv::game::test {
namespace {

// Checks how the main menu switches panels, plays its transitions, fades its covers and keeps its
// music. Most tests load the real scene, call operations by name or press buttons, and compare the
// active flags of a fixed list of nodes with the garage and level page counters. The fader tests
// build small scenes of their own, so that its fields can be filled in before it wakes. A counting
// mixer stands in for the real one there and records how often the sound is released. The last
// test fits the canvases to several screen shapes.
struct CountingMixer : Mixer {
    int unpauses = 0;
    void setMasterVolume(float) override {}
    // Only a call that lifts the pause counts; pausing leaves the number as it is.
    void setMasterPause(bool paused) override { unpauses += paused ? 0 : 1; }
};

// The main and exit panels are children of the main menu canvas. Each node is judged by its own
// flag, so a panel can be listed as shown while its canvas is hidden.
const char* const panelPaths[] = {"/Menus/MainMenuCanvas", "/Menus/VehicleSelectionCanvas", "/Menus/KeyGenerationCanvas",
                                  "/Menus/LevelSelectionCanvas", "/Menus/SettingsCanvas", "/MainVehicle",
                                  "/SelectionVehicle", "/Menus/MainMenuCanvas/MainPanel",
                                  "/Menus/MainMenuCanvas/ExitPanel"};

class MainMenuTest : public MenusTest {
protected:
    std::set<std::string> shown() {
        std::set<std::string> out;
        for (const char* p : panelPaths)
            if (node(p)->activeSelf()) out.insert(p);
        return out;
    }
    // Puts every listed node into one known state, so a test can tell which ones an operation
    // touched.
    void setAll(bool on) {
        for (const char* p : panelPaths) node(p)->setActive(on);
    }
};

TEST_F(MainMenuTest, FirstFrameShowsTheMainPanel) {
    loadMainMenu();
    EXPECT_EQ(engine.time.targetFrameRate, 60);
    EXPECT_EQ(engine.time.vSyncCount, 0);
    auto s = shown();
    EXPECT_TRUE(s.count("/Menus/MainMenuCanvas"));
    for (const char* p : {"/Menus/VehicleSelectionCanvas", "/Menus/KeyGenerationCanvas", "/Menus/LevelSelectionCanvas",
                          "/Menus/SettingsCanvas"})
        EXPECT_FALSE(s.count(p)) << p;
    EXPECT_EQ(comp<Animator>("/Menus")->currentStateName(), "Menu");
}

TEST_F(MainMenuTest, NextLevelOpensOnTheLevelSelectionOnce) {
    prefs().setInt(keys::NextLevel, 1);
    loadMainMenu();
    // The fallback of -1 makes sure the key was written back as 0 and not merely removed. With it
    // cleared, the next start opens on the main panel again.
    EXPECT_EQ(prefs().getInt(keys::NextLevel, -1), 0);
    EXPECT_TRUE(node("/Menus/LevelSelectionCanvas")->activeSelf());
    EXPECT_FALSE(node("/Menus/MainMenuCanvas")->activeSelf());
    Animator* anim = comp<Animator>("/Menus");
    EXPECT_EQ(anim->currentStateName(), "Levels");
    EXPECT_FALSE(anim->inTransition()) << "jumps without a transition";
    EXPECT_EQ(VehicleSelection::instance->counter, 0);
    EXPECT_TRUE(node("/SelectionVehicle/Truck0")->activeSelf()) << "garage reset shows the first truck";
}

TEST_F(MainMenuTest, MenuOperationsResetShowAndHide) {
    const std::string M = "/Menus/MainMenuCanvas", V = "/Menus/VehicleSelectionCanvas", K = "/Menus/KeyGenerationCanvas",
                      L = "/Menus/LevelSelectionCanvas", S = "/Menus/SettingsCanvas", MV = "/MainVehicle",
                      SV = "/SelectionVehicle", MP = "/Menus/MainMenuCanvas/MainPanel",
                      EP = "/Menus/MainMenuCanvas/ExitPanel";
    struct Row {
        const char* op;
        bool resetsGarage, resetsLevels;
        std::set<std::string> shows, hides;
    };
    // A node in neither set must keep its state. goLevelSelect, for example, shows one canvas,
    // hides four and leaves both vehicle nodes and both inner panels as they were.
    const Row rows[] = {
        {"goMainMenu", true, true, {MV, M}, {K, V, L, S}},
        {"goVehicleSelect", false, true, {SV, V}, {K, M, L, S}},
        {"goLevelSelect", true, false, {L}, {K, M, V, S}},
        {"goSettings", true, true, {S}, {K, M, V, L}},
        {"goKeyGenerator", false, false, {K}, {MV, SV, M, L, S, V}},
        {"activateExitPanel", false, false, {EP}, {MP}},
        {"deactivateExitPanel", false, false, {MP}, {EP}},
    };
    loadMainMenu();
    MenuManager* menu = comp<MenuManager>("/Managers/MenuManager");
    for (const Row& row : rows) {
        // Each operation needs both starts: from all hidden its shows become visible, from all
        // shown its hides do, and together they reveal any change to a node it should leave alone.
        for (bool start : {false, true}) {
            SCOPED_TRACE(std::string(row.op) + (start ? " from all shown" : " from all hidden"));
            setAll(start);
            // Values other than 0, so a reset can be told from a counter that was left alone.
            VehicleSelection::instance->counter = 3;
            LevelSelection::instance->counter = 2;
            // Calls the operation by its name, as a button binding would; an empty result means it
            // was found and run.
            ASSERT_EQ(callOperation(*menu, row.op, Value()), "");
            for (const char* p : panelPaths) {
                bool expected = row.shows.count(p) ? true : row.hides.count(p) ? false : start;
                EXPECT_EQ(node(p)->activeSelf(), expected) << p;
            }
            EXPECT_EQ(VehicleSelection::instance->counter, row.resetsGarage ? 0 : 3);
            EXPECT_EQ(LevelSelection::instance->counter, row.resetsLevels ? 0 : 2);
        }
    }
}

TEST_F(MainMenuTest, LeavingTheGarageResetsItAndTheLevelPages) {
    loadMainMenu();
    auto click = [&](const std::string& path) { ASSERT_TRUE(comp<UiButton>(path)->click()) << path; };
    click("/Menus/MainMenuCanvas/MainPanel/PlayButton");
    click("/Menus/VehicleSelectionCanvas/RightButton");
    click("/Menus/VehicleSelectionCanvas/RightButton");
    // Two steps away from the start, so that going back has a model to hide as well as one to
    // show.
    EXPECT_TRUE(node("/SelectionVehicle/Truck2")->activeSelf());
    click("/Menus/VehicleSelectionCanvas/BackButton");
    EXPECT_EQ(VehicleSelection::instance->counter, 0);
    EXPECT_TRUE(node("/SelectionVehicle/Truck0")->activeSelf());
    EXPECT_FALSE(node("/SelectionVehicle/Truck2")->activeSelf());
    click("/Menus/MainMenuCanvas/MainPanel/LevelsButton");
    click("/Menus/LevelSelectionCanvas/RightButton");
    EXPECT_EQ(LevelSelection::instance->counter, 1);
    click("/Menus/LevelSelectionCanvas/BackButton");
    EXPECT_EQ(LevelSelection::instance->counter, 0);
    // These two buttons are the first of page 0 and of page 1, so together they show that the
    // visible page went back along with the counter.
    EXPECT_TRUE(node("/Menus/LevelSelectionCanvas/Buttons/Level1")->activeSelf());
    EXPECT_FALSE(node("/Menus/LevelSelectionCanvas/Buttons/Level11")->activeSelf());
}

TEST_F(MainMenuTest, TransitionOperationsFireTheirTriggers) {
    const std::map<std::string, std::pair<std::string, std::string>> rows = {
        // operation -> (trigger, state it leads to in the menu's controller)
        {"playToCar", {"ToCar", "Car"}},
        {"playToSettingsFromCar", {"ToSettingsFromCar", "Settings"}},
        {"playToMenuFromVehicle", {"ToMenuFromVehicle", "Menu"}},
        {"playToSettingsFromMenu", {"ToSettingsFromMenu", "Settings"}},
        {"playLevelSelect", {"ToLevelSelect", "Levels"}},
        {"playToCarFromLevel", {"ToCarFromLevel", "Car"}},
        {"playToMenuFromLevel", {"ToMenuFromLevel", "Menu"}},
        {"playToSettingsFromLevel", {"ToSettingsFromLevel", "Settings"}},
        {"playToMenuFromSettings", {"ToMenuFromSettings", "Menu"}},
        {"playToCarFromSettings", {"ToCarFromSettings", "Car"}},
        {"playToExit", {"ToExit", "Exit"}},
        {"playToMenuFromExit", {"ToMenuFromExit", "Menu"}},
    };
    loadMainMenu();
    auto* am = comp<AnimationManager>("/Managers/AnimationManager");
    Animator* anim = comp<Animator>("/Menus");
    std::set<int> ids;
    for (auto& [op, expect] : rows) {
        SCOPED_TRACE(op);
        const int id = Animator::stringToHash(expect.first);
        ids.insert(id);
        // The field is named like the trigger with its first letter in lower case: "ToCar" is kept
        // in "toCar".
        const FieldInfo* f = am->classInfo()->field(
            std::string(1, static_cast<char>(std::tolower(expect.first[0]))) + expect.first.substr(1));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->get(*am).number(), id) << "trigger id computed from its name";
        // Starts in a state other than the expected one, because arriving where the animator
        // already stands would prove nothing.
        anim->play(expect.second == "Menu" ? "Car" : "Menu");
        ASSERT_EQ(callOperation(*am, op, Value()), "");
        // The trigger stays set until a frame lets the animator use it, so it is checked here
        // before that frame and must be gone once the transition is over.
        EXPECT_TRUE(anim->isTriggerSet(id));
        frames(1);
        // One frame is enough to begin the transition, not to end it, so the target is still the
        // next state here and becomes the current one after the 30 frames below.
        EXPECT_EQ(anim->nextStateName(), expect.second);
        frames(30);
        EXPECT_EQ(anim->currentStateName(), expect.second);
        EXPECT_FALSE(anim->isTriggerSet(id));
    }
    // Hashes that met in one value would shrink the set and let one operation fire another's
    // transition.
    EXPECT_EQ(ids.size(), 12u);
    // Unlike the operations above, this one jumps: the state is right at once, with no frame run
    // in between.
    am->playLevelSelectAnim();
    EXPECT_EQ(anim->currentStateName(), "Levels");
}

TEST_F(MainMenuTest, FaderUncoversAndFadesTheMusicOutsideTheMainMenu) {
    // The main menu, a level and the loading scene. Only the first must leave the music alone.
    for (int index : {1, 2, 6}) {
        SCOPED_TRACE(index);
        int musicFades = 0;
        doubles->onMusicFade = [&] { ++musicFades; return true; };
        // A new counter for each scene, so that exactly one release is expected every time.
        auto mixer = std::make_shared<CountingMixer>();
        engine.setService<Mixer>(mixer);
        engine.time.timeScale = 0;
        Scene& s = engine.scenes().createScene("S", index);
        SceneNode* cover = s.createNode("Cover");
        auto* img = cover->addComponent<UiImage>();
        SceneNode* holder = s.createNode("Fader");
        // Switched off before the component is added, so that the fader wakes only after its image
        // and fade time are set. On an active node it could start without them.
        holder->setActive(false);
        auto* fader = holder->addComponent<FadeInOutManager>();
        fader->fadeImage = img;
        fader->fadeTime = 0.5f;
        holder->setActive(true);  // created
        EXPECT_EQ(fader->sceneIndex, index);
        EXPECT_EQ(musicFades, index == 1 ? 0 : 1);
        EXPECT_EQ(mixer->unpauses, 1);
        // The time scale was 0 before, as after a paused level; unless the fader restores it, the
        // next scene would stand still.
        EXPECT_EQ(engine.time.timeScale, 1.0f);
        EXPECT_FLOAT_EQ(img->fadeAlpha(), 1.0f);
        // 15 frames are 0.25 s, half of the 0.5 s fade, so the cover should be half clear. The
        // tolerance is smaller than one frame's step of about 0.033.
        frames(15, 1.0f / 60);
        EXPECT_NEAR(img->fadeAlpha(), 0.5f, 0.02f);
        EXPECT_TRUE(cover->activeSelf());
        // Brings the total to 31 frames, or about 0.517 s, just past the fade time at which the
        // cover is switched off.
        frames(16, 1.0f / 60);
        EXPECT_FALSE(cover->activeSelf()) << "hidden fadeTime after the uncovering";
        // The opposite fade has to switch the hidden cover on again first and begin fully clear,
        // or the screen would jump to black.
        fader->FadeIn();
        EXPECT_TRUE(cover->activeSelf());
        EXPECT_FLOAT_EQ(img->fadeAlpha(), 0.0f);
        engine.scenes().unloadAll();
    }
}

} // namespace
} // namespace rv::game::test

namespace rv::game::test {
namespace {

// With the real music owner of the main menu: another main menu's fader leaves it playing, a
// level's fader fades it out and the owner goes away.
TEST_F(MainMenuTest, MenuMusicPlaysOnInTheMenuAndFadesInALevel) {
    engine.setService<MenuMusic>(nullptr);  // the live music owner
    loadMainMenu();
    ASSERT_TRUE(MainMenuMusicFade::instance);
    // The owner from the first load must outlive this one, and the new menu's fader must not take
    // it for a level's and end the music.
    loadMainMenu();  // the fader of a second main menu
    frames(200);
    ASSERT_TRUE(MainMenuMusicFade::instance) << "music plays on in the main menu";
    Scene& level = engine.scenes().createScene("Level1", 2);
    SceneNode* holder = level.createNode("Fader");
    // Inactive while it is set up, so that the fader reads its fade time and scene only once it
    // wakes in the level.
    holder->setActive(false);
    holder->addComponent<FadeInOutManager>()->fadeTime = 0.2f;
    holder->setActive(true);
    frames(30);
    // The 0.2 s set above belongs to the fader. The music has its own, longer fade, and its owner
    // must stay until that has run out.
    EXPECT_TRUE(MainMenuMusicFade::instance) << "fading over 1.5 s";
    frames(90);
    EXPECT_FALSE(MainMenuMusicFade::instance);
}

// The menu's dim and the black covers of its fades are the whole screen on any shape: cut to the
// 16:9 design they left a darker band on a wide phone and uncovered strips on a tablet.
TEST_F(MainMenuTest, DimAndCoversFillScreensOfEveryShape) {
    loadMainMenu();
    // One node from each of three separate canvases: the dim behind the menu, the fader's cover
    // and the cover for starting a level.
    const char* covers[] = {"/Menus/MainMenuCanvas/Background", "/FadeCanvas/FadeImage", "/LevelStartCover/Cover"};
    // The 16:9 design shape itself, two wider phones at about 2.17 and 2.22 to 1, and a 4:3
    // tablet. Wide screens test the left and right edges, the tablet tests top and bottom.
    struct Screen {
        int w, h;
    } screens[] = {{1280, 720}, {2340, 1080}, {2400, 1080}, {1024, 768}};
    for (const Screen& s : screens) {
        for (const char* path : covers) {
            SCOPED_TRACE(std::string(path) + " on " + std::to_string(s.w) + "x" + std::to_string(s.h));
            SceneNode* n = node(path);
            // The canvas sits on the topmost node, so the search climbs until there is no parent
            // left.
            SceneNode* root = n;
            while (root->parent()) root = root->parent();
            auto* canvas = root->getComponent<Canvas>();
            ASSERT_NE(canvas, nullptr);
            canvas->fitTo(s.w, s.h);  // as the layout does each frame, inactive canvases too
            // Read after the fit, since fitting changes the canvas's own size; both rectangles are
            // then in the same canvas units and can be compared directly.
            const Rect screen = canvas->rect();
            const Rect r = n->getComponent<UiRect>()->canvasRect();
            // Each edge has to reach the screen's edge or go past it. The cover may be larger than
            // the screen, and 0.05 units allow for rounding.
            EXPECT_LE(r.x, screen.x + 0.05f);
            EXPECT_LE(r.y, screen.y + 0.05f);
            EXPECT_GE(r.x + r.w, screen.x + screen.w - 0.05f);
            EXPECT_GE(r.y + r.h, screen.y + screen.h - 0.05f);
        }
    }
}

} // namespace
} // namespace rv::game::test
