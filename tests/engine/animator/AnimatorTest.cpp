// The animation controller: controller files, triggers, transitions, jumps, and bad input.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/ui/Animator.h"

#include <gtest/gtest.h>

#include <set>

namespace rv {
namespace {

// Drives an Animator through a three-state controller and checks the state names, trigger flags
// and node poses it reports. The fixture loads this text onto a root node whose child, Panel, is
// the node the poses move, then steps one frame, so its tests begin in A. From there a trigger
// needs engine.frame() to take effect, while play() acts within the call. The bad-input test
// reloads the same animator with broken texts, and the last test builds its own engine and reads a
// controller from the assets.
const char* const kController = R"({
  "defaultState": "A",
  "parameters": ["Go", "Back", "Unused"],
  "states": [
    { "name": "A", "pose": [ { "node": "Panel", "position": [0, 0, 0], "scale": [1, 1, 1] } ] },
    { "name": "B", "pose": [ { "node": "Panel", "position": [100, 0, 0], "scale": [2, 2, 2] } ] },
    { "name": "C", "pose": [] }
  ],
  "transitions": [
    { "from": "A", "to": "B", "trigger": "Go", "duration": 0.5 },
    { "from": "Any", "to": "A", "trigger": "Back", "duration": 0 }
  ]
})";

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        Scene& s = engine.scenes().createScene("S");
        root = s.createNode("Root");
        panel = root->createChild("Panel");
        anim = root->addComponent<Animator>();
        std::string error;
        EXPECT_TRUE(anim->loadControllerText(kController, "test", &error)) << error;
        engine.frame(0.01f);  // awake and start
    }
    Engine engine;
    SceneNode* root = nullptr;
    SceneNode* panel = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, TriggerRunsItsTransitionAndBlendsThePose) {
    EXPECT_EQ(anim->currentStateName(), "A");
    anim->setTrigger("Go");
    EXPECT_TRUE(anim->isTriggerSet(Animator::stringToHash("Go")));
    engine.frame(0.25f);  // the transition starts in this update
    EXPECT_EQ(anim->nextStateName(), "B");
    EXPECT_FALSE(anim->isTriggerSet(Animator::stringToHash("Go"))) << "used up";
    engine.frame(0.25f);
    // The frame that started the transition added no time to it, so only the second 0.25 s counts:
    // 0.25 / 0.5 is halfway, giving x = 50 between 0 and 100 and scale 1.5 between 1 and 2. The
    // third frame completes the 0.5 s.
    EXPECT_NEAR(panel->localPosition().x, 50.0f, 1e-3f);
    EXPECT_NEAR(panel->localScale().x, 1.5f, 1e-3f);
    engine.frame(0.25f);
    EXPECT_EQ(anim->currentStateName(), "B");
    EXPECT_FALSE(anim->inTransition());
    EXPECT_NEAR(panel->localPosition().x, 100.0f, 1e-3f);
}

TEST_F(AnimatorTest, TriggerWithoutATransitionFromTheStateWaits) {
    anim->play("C");
    anim->setTrigger("Go");  // only A leads on with Go
    engine.frame(0.1f);
    EXPECT_EQ(anim->currentStateName(), "C");
    EXPECT_TRUE(anim->isTriggerSet(Animator::stringToHash("Go")));
    anim->setTrigger("Back");  // from any state, at once
    engine.frame(0.1f);
    // Back has duration 0, so a single frame both starts and ends its transition. Go stays set
    // through that frame, because one update does not go on to follow a second transition out of
    // A.
    EXPECT_EQ(anim->currentStateName(), "A");
    engine.frame(0.1f);  // the waiting Go now leads on from A
    EXPECT_EQ(anim->nextStateName(), "B");
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndUnknownNamesAreRefused) {
    EXPECT_TRUE(anim->play("B"));
    EXPECT_EQ(anim->currentStateName(), "B");
    EXPECT_FALSE(anim->inTransition());
    // No frame has run since play(), so the pose must have been applied inside the call itself.
    EXPECT_NEAR(panel->localPosition().x, 100.0f, 1e-3f);
    EXPECT_FALSE(anim->play("Nope"));
    EXPECT_EQ(anim->currentStateName(), "B");
    anim->setTrigger("NotAParameter");
    EXPECT_FALSE(anim->isTriggerSet(Animator::stringToHash("NotAParameter")));
    // Only the newest log line is examined, so nothing that logs may come between the refused
    // setTrigger and this point.
    auto lines = Log::lines();
    EXPECT_NE(lines.back().find("is not a parameter"), std::string::npos);
}

TEST_F(AnimatorTest, HashIsStableAndSeparatesTheMenuTriggers) {
    // The second string is put together at run time, so the hashes can agree only if they depend
    // on the characters and not on the address of a literal.
    EXPECT_EQ(Animator::stringToHash("ToCar"), Animator::stringToHash(std::string("To") + "Car"));
    std::set<int> ids;
    for (const char* n : {"ToCar", "ToSettingsFromCar", "ToMenuFromVehicle", "ToSettingsFromMenu", "ToLevelSelect",
                          "ToCarFromLevel", "ToMenuFromLevel", "ToSettingsFromLevel", "ToMenuFromSettings",
                          "ToCarFromSettings", "ToExit", "ToMenuFromExit", "Levels"})
        ids.insert(Animator::stringToHash(n));
    // The set drops duplicates, so two names sharing a hash would leave fewer than 13 entries.
    EXPECT_EQ(ids.size(), 13u);
}

TEST_F(AnimatorTest, BadControllersFailWithTheirPlaceAndLeaveNoStates) {
    struct Row {
        const char* text;
        // Text the error must contain: for a value of the wrong kind or content, its path in the
        // JSON with array indexes from 0. The repeated name "A" is thus reported at
        // /states/1/name, the second entry.
        const char* where;
    };
    const Row rows[] = {
        {"{", "not"},  // not JSON
        {R"({"states": 3})", "/states"},
        {R"({"states": [{"pose": []}]})", "/states/0/name"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name"},
        {R"({"states": [{"name": "A", "pose": [{"node": "P", "position": [1, 2]}]}]})", "/states/0/pose/0/position"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "/defaultState"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z", "trigger": "T"}]})", "/transitions/0/to"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "trigger": "T", "duration": -1}]})",
         "/transitions/0/duration"},
        {R"({"states": [{"name": "A"}], "parameters": ["X"], "transitions": [{"from": "A", "to": "A", "trigger": "T"}]})",
         "/transitions/0/trigger"},
    };
    // All rows load into the same animator. The first one finds the fixture's good controller in
    // place, so it also shows that a failed load drops the states held before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        EXPECT_FALSE(anim->loadControllerText(row.text, "bad.json", &error));
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(row.where), std::string::npos) << error;
        EXPECT_TRUE(anim->states().empty());
        EXPECT_EQ(anim->currentStateName(), "");
        anim->setTrigger("Go");  // harmless
        // With no states left, an update must still run through without a current state to work
        // on.
        engine.frame(0.1f);
    }
    // The error argument is left out here, so a failed load must cope without a place to write its
    // message.
    EXPECT_FALSE(anim->loadControllerFile("/nonexistent/controller.json"));
}

TEST(AnimatorFileTest, ReadsTheMenuControllerFromTheAssets) {
    Engine engine;
    Scene& s = engine.scenes().createScene("S");
    SceneNode* root = s.createNode("Menus");
    // The node is inactive while the component is added and its file name set. Activating it then
    // loads the controller at once: the state is checked without any frame. On an active node the
    // component could wake before the name was there.
    root->setActive(false);
    auto* anim = root->addComponent<Animator>();
    anim->controller = "mainmenu.json";
    root->setActive(true);
    EXPECT_EQ(anim->currentStateName(), "Menu");
    for (const char* st : {"Menu", "Car", "Levels", "Settings", "Exit"}) EXPECT_TRUE(anim->hasState(st)) << st;
    EXPECT_EQ(anim->transitions().size(), 12u);
}

} // namespace
} // namespace rv
