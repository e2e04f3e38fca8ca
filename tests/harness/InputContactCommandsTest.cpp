// The harness's input and contact commands against a small level.
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/control/MobileButtons.h"
#include "harness/HarnessCommands.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace rv;
using namespace rv::game;
using json = nlohmann::json;

// Sends JSON commands to the registered harness handlers and checks what they do to a live scene.
// The input tests build a touch panel, run one command and read the touch widgets at once, then
// the panel's own values after a frame. The contact tests put a recording behaviour on two nodes
// and compare the logs with the delivery counts in the answer. Refused commands are compared by
// their exact error text.
class Hearing : public Behaviour {
public:
    std::vector<std::string> heard;
    void onTriggerEnter(SceneNode& o) override { heard.push_back("enter:" + o.name); }
    void onTriggerExit(SceneNode& o) override { heard.push_back("exit:" + o.name); }
    void onCollisionEnter(SceneNode& o) override { heard.push_back("hit:" + o.name); }
};

class CommandsTest : public rv::test::EngineFixture {
protected:
    CommandsTest() : EngineFixture("Level") {}
    // The command must be registered, because the lookup result is dereferenced without a check.
    json run(const json& cmd) { return (*findHarnessCommand(cmd.at("do").get<std::string>()))(cmd); }
    // An empty result means the command was accepted, so comparing with "" asserts success. Only
    // HarnessError is turned into text; another exception escapes and fails the test.
    std::string error(const json& cmd) {
        try {
            run(cmd);
        } catch (const HarnessError& e) {
            return e.what();
        }
        return "";
    }
    MobileButtons* panel() {
        SceneNode* host = scene.createNode("Panel");
        // The node stays inactive until its three controls are assigned, so the component is not
        // switched on half wired. The brake button is left unset on purpose: a row of
        // BadInputChangesNothing depends on it.
        host->setActive(false);
        auto* mb = host->addComponent<MobileButtons>();
        mb->gasButton = host->createChild("Gas")->addComponent<TouchButton>();
        mb->NOSButton = host->createChild("NOS")->addComponent<TouchButton>();
        mb->steeringWheel = host->createChild("Wheel")->addComponent<TouchWheel>();
        host->setActive(true);
        return mb;
    }
};

TEST_F(CommandsTest, InputHoldsButtonsAndWheelAndSetsTheDevice) {
    auto* mb = panel();
    run({{"do", "input"}, {"gas", 1}, {"boost", 0.5}, {"wheel", -0.5}, {"tilt", {0.2, -1, 0}}, {"pointerX", 3}});
    // The widgets and the device change as soon as the command returns, with no frame run. The
    // panel's own inputs are checked only after engine.frame below.
    EXPECT_EQ(mb->gasButton->touchValue, 1);
    EXPECT_EQ(mb->NOSButton->touchValue, 0.5f);
    EXPECT_TRUE(mb->steeringWheel->touching);
    EXPECT_FLOAT_EQ(engine.device().acceleration().x, 0.2f);
    EXPECT_EQ(engine.device().pointerAxisX(), 3);
    engine.frame(0.02f);
    EXPECT_EQ(mb->gasInput, 1);
    // The held 0.5 comes out of the frame as 1.25, so the boost reading is not the raw touch
    // value, while gas and wheel arrive unchanged.
    EXPECT_EQ(mb->NOSInput, 1.25f);
    EXPECT_EQ(mb->steeringWheelInput, -0.5f);
    // A null wheel lets go of it, where a number would hold it at that position.
    run({{"do", "input"}, {"wheel", nullptr}, {"gas", 0}});
    EXPECT_FALSE(mb->steeringWheel->touching);
    EXPECT_EQ(mb->gasButton->touchValue, 0);
}

TEST_F(CommandsTest, BadInputChangesNothing) {
    auto* mb = panel();
    struct Row {
        json cmd;
        const char* error;
    };
    // Each row pairs a valid gas of 1 with one bad member. Gas still at 0 afterwards shows that
    // nothing is applied until the whole command has been accepted.
    const Row rows[] = {
        {{{"do", "input"}, {"gas", 1}, {"brake", 1}}, "the MobileButtons has no brakeButton"},
        {{{"do", "input"}, {"gas", 1}, {"wheel", 3}}, "\"wheel\" must be between -1 and 1"},
        {{{"do", "input"}, {"gas", 1}, {"tilt", "flat"}}, "\"tilt\" must be [x, y, z] in g"},
        {{{"do", "input"}, {"gas", 1}, {"speed", 1}}, "unknown member \"speed\" of input"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(error(r.cmd), r.error);
        EXPECT_EQ(mb->gasButton->touchValue, 0) << r.error;
    }
    engine.destroyImmediate(&mb->node());
    EXPECT_EQ(error({{"do", "input"}, {"gas", 1}}), "no MobileButtons in the scene");
    EXPECT_EQ(error({{"do", "input"}, {"pointerX", 1}}), "") << "device input needs no panel";
}

TEST_F(CommandsTest, ContactReachesBothSidesExceptInactiveOnes) {
    SceneNode* truck = scene.createNode("Truck");
    auto* a = truck->addComponent<Hearing>();
    SceneNode* egg = scene.createNode("Egg");
    auto* b = egg->addComponent<Hearing>();
    json out = run({{"do", "contact"}, {"kind", "triggerEnter"}, {"node", "/Truck"}, {"other", "/Egg"}});
    EXPECT_EQ(out, (json{{"delivered", 1}, {"otherDelivered", 1}}));
    EXPECT_EQ(a->heard, (std::vector<std::string>{"enter:Egg"}));
    EXPECT_EQ(b->heard, (std::vector<std::string>{"enter:Truck"}));
    // With oneSided only "node" hears the contact: the truck's log grows to two entries and the
    // egg's stays at one.
    run({{"do", "contact"}, {"kind", "collisionEnter"}, {"node", "/Truck"}, {"other", "/Egg"}, {"oneSided", true}});
    EXPECT_EQ(a->heard.back(), "hit:Egg");
    EXPECT_EQ(b->heard.size(), 1u);
    egg->setActive(false);
    out = run({{"do", "contact"}, {"kind", "triggerExit"}, {"node", "/Truck"}, {"other", "/Egg"}});
    EXPECT_EQ(out, (json{{"delivered", 0}, {"otherDelivered", 0}})) << "an inactive node takes no part";
    out = run({{"do", "contact"}, {"kind", "triggerEnter"}, {"node", "/Egg"}, {"other", "/Truck"}});
    EXPECT_EQ(out, (json{{"delivered", 0}, {"otherDelivered", 0}}));
    EXPECT_EQ(a->heard.size(), 2u) << "the active side hears nothing of an inactive node either";
    // The roles are swapped here: the named node is active and the other is not. Together with the
    // cases above, this covers an inactive node on either side.
    truck->setActive(false);
    egg->setActive(true);
    out = run({{"do", "contact"}, {"kind", "collisionEnter"}, {"node", "/Egg"}, {"other", "/Truck"}});
    EXPECT_EQ(out, (json{{"delivered", 0}, {"otherDelivered", 0}}));
    EXPECT_EQ(b->heard.size(), 1u);
    EXPECT_EQ(error({{"do", "contact"}, {"kind", "touch"}, {"node", "/Truck"}, {"other", "/Egg"}}),
              "\"kind\" must be triggerEnter, triggerExit or collisionEnter");
    EXPECT_EQ(error({{"do", "contact"}, {"kind", "triggerEnter"}, {"node", "/Truck"}, {"other", "/Nope"}}),
              "no node at path '/Nope'");
}

} // namespace
