// One dialog at a time: dialogs opened together wait their turn in the order they came, an ad
// sends the one on screen back to the head of the line, and a dialog closed by its script lets
// the next one in.
#include "engine/core/Engine.h"
#include "game/menus/DialogQueue.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

class DialogQueueTest : public ::testing::Test {
protected:
    DialogQueueTest() {
        for (const char* name : {"Rate", "Share", "NoVideo"}) {
            SceneNode* n = scene.createNode(name);
            n->setActive(false);
            dialogs.push_back(n);
        }
        auto* q = scene.createNode("Queue")->addComponent<DialogQueue>();
        for (SceneNode* d : dialogs) q->dialogs.emplace_back(d);
        queue = q;
    }
    void frame() { engine.frame(1.0f / 60); }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (SceneNode* d : dialogs) out.push_back(d->activeSelf());
        return out;
    }

    Engine engine;
    Scene& scene = engine.scenes().createScene("Menu");
    std::vector<SceneNode*> dialogs;
    DialogQueue* queue = nullptr;
};

TEST_F(DialogQueueTest, DialogsOpenedTogetherShowOneAfterTheOther) {
    frame();
    EXPECT_EQ(queue->active(), "");
    dialogs[1]->setActive(true);  // share and rate open in the same frame
    dialogs[0]->setActive(true);
    frame();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false})) << "the first listed stays, the other waits";
    EXPECT_EQ(queue->active(), "Rate");
    EXPECT_EQ(queue->waiting(), std::vector<std::string>{"Share"});
    dialogs[2]->setActive(true);  // a later one waits behind it
    frame();
    EXPECT_EQ(queue->waiting(), (std::vector<std::string>{"Share", "NoVideo"}));
    dialogs[0]->setActive(false);  // the player closes the rate prompt
    frame();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(queue->active(), "Share");
    dialogs[1]->setActive(false);
    frame();
    EXPECT_EQ(queue->active(), "NoVideo");
    dialogs[2]->setActive(false);
    frame();
    EXPECT_EQ(queue->active(), "");
    EXPECT_TRUE(queue->waiting().empty());
}

TEST_F(DialogQueueTest, AnAdComesFirstAndTheDialogReturnsAfterIt) {
    dialogs[0]->setActive(true);
    frame();
    SceneNode* card = engine.scenes().persistentScene().createNode("AdCard");
    frame();
    EXPECT_EQ(queue->active(), "ad");
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false})) << "nothing shows through the ad";
    dialogs[1]->setActive(true);  // opened while the ad shows
    frame();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(queue->waiting(), (std::vector<std::string>{"Rate", "Share"}));
    engine.destroyImmediate(card);
    frame();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false})) << "the one the ad covered comes back first";
    EXPECT_EQ(queue->active(), "Rate");
}

TEST_F(DialogQueueTest, WhatThePlayerAsksForComesBeforeAPrompt) {
    SceneNode* exit = scene.createNode("Exit");
    exit->setActive(false);
    queue->answers.emplace_back(exit);
    dialogs[0]->setActive(true);
    frame();
    exit->setActive(true);  // the player taps Exit while the rate prompt shows
    frame();
    EXPECT_TRUE(exit->activeSelf());
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(queue->active(), "Exit");
    EXPECT_EQ(queue->waiting(), std::vector<std::string>{"Rate"});
    exit->setActive(false);  // "no": back to the menu, and the prompt again
    frame();
    EXPECT_EQ(queue->active(), "Rate");
    EXPECT_TRUE(dialogs[0]->activeSelf());
}

TEST_F(DialogQueueTest, AnInterruptedPromptKeepsItsPlaceAheadOfTheOthersWaiting) {
    SceneNode* exit = scene.createNode("Exit");
    exit->setActive(false);
    queue->answers.emplace_back(exit);
    dialogs[0]->setActive(true);
    frame();
    dialogs[2]->setActive(true);  // two more prompts arrive while the rate prompt shows
    dialogs[1]->setActive(true);
    frame();
    EXPECT_EQ(queue->waiting(), (std::vector<std::string>{"Share", "NoVideo"}));
    exit->setActive(true);  // the player's own dialog pushes the rate prompt off the screen
    frame();
    EXPECT_EQ(queue->active(), "Exit");
    EXPECT_EQ(queue->waiting(), (std::vector<std::string>{"Rate", "Share", "NoVideo"}))
        << "the interrupted prompt goes back to the head of the line, not the end";
    exit->setActive(false);
    const std::vector<std::string> order{"Rate", "Share", "NoVideo"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        frame();
        EXPECT_EQ(queue->active(), order[i]) << i;
        dialogs[i]->setActive(false);
    }
    frame();
    EXPECT_EQ(queue->active(), "");
}

TEST_F(DialogQueueTest, ADestroyedWaitingDialogIsDropped) {
    dialogs[0]->setActive(true);
    dialogs[1]->setActive(true);
    frame();
    engine.destroyImmediate(dialogs[1]);
    dialogs.erase(dialogs.begin() + 1);
    dialogs[0]->setActive(false);
    frame();
    EXPECT_EQ(queue->active(), "");
    EXPECT_TRUE(queue->waiting().empty());
}

} // namespace
