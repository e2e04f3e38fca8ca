// The screenshot, tap and keys harness commands on a small canvas: the picture is written and
// shows the canvas, taps reach buttons through hit testing, bad commands get clear errors.
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiText.h"
#include "harness/HarnessCommands.h"
#include "support/TestTempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace rv::game {
namespace {

using json = nlohmann::json;

// Looks up the handler under the command's "do" name and passes it the whole command. An
// unregistered name throws a plain std::runtime_error, not a HarnessError, so the tests below
// can't mistake it for a refusal or for missing GL.
json run(const json& cmd) {
    const HarnessHandler* h = findHarnessCommand(cmd.at("do").get<std::string>());
    if (!h) throw std::runtime_error("command not registered");
    return (*h)(cmd);
}

// Members are built in the order they stand: scene needs engine, shots needs dir, and file needs
// both shots and name. Keep that order when adding any.
struct UiCommands : ::testing::Test {
    Engine engine;
    Scene& scene = engine.scenes().createScene("ui");
    UiButton* button = nullptr;
    UiInputField* field = nullptr;
    int clicks = 0;
    rv::test::TestTempDir dir;
    std::filesystem::path shots = dir.path();
    std::string name = "ui-command-test.png";
    std::filesystem::path file = shots / name;

    void SetUp() override {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        auto device = std::make_unique<SimDevice>();
        // Set while the pointer is still held here, since the device is moved into the engine on
        // the next line.
        device->screenshotDir = shots;
        engine.setDevice(std::move(device));
        engine.installSystems();
        SceneNode* canvas = scene.createNode("Canvas");
        canvas->addComponent<Canvas>();
        SceneNode* b = scene.createNode("Button", canvas);
        b->addComponent<UiRect>()->size = {400, 200, 0};
        b->addComponent<UiImage>()->color = {1, 0, 0, 1};
        button = b->addComponent<UiButton>();
        button->onClick.addListener([this] { ++clicks; });
        SceneNode* f = scene.createNode("Field", canvas);
        f->addComponent<UiRect>()->size = {300, 60, 0};
        // With both rects centred on their positions, the button reaches 100 from the middle and
        // the field starts at 250 - 30 = 220, so no tap can hit both.
        f->setLocalPosition({0, 250, 0});
        f->addComponent<UiImage>()->color = {0, 0, 1, 1};
        field = f->addComponent<UiInputField>();
    }
};

TEST_F(UiCommands, ScreenshotWritesThePictureOfTheCanvas) {
    json answer;
    try {
        answer = run({{"do", "screenshot"}, {"file", name}, {"width", 640}, {"height", 360}});
    } catch (const HarnessError& e) {
        GTEST_SKIP() << "no offscreen GL here: " << e.what();
    }
    EXPECT_EQ(answer["width"], 640);
    EXPECT_GT(answer["nonBackground"].get<double>(), 0.05);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto img = decodeImage(bytes);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 640);
    // Byte offset of the middle pixel: row 180 of 640 pixels, then column 320, at four bytes each.
    // The red button covers that spot, hence 255, 0 and full alpha below.
    const std::uint8_t* centre = &img->rgba[(180u * 640u + 320u) * 4];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[3], 255);
}

TEST_F(UiCommands, BadCommandsAreRefusedWithTheReason) {
    // The error is a fragment that must occur in the message, not the whole text. The NUL row
    // gives the length 7 explicitly, because a string built from the bare literal would end after
    // "a".
    struct Row {
        json cmd;
        const char* error;
    } rows[] = {
        {{{"do", "screenshot"}}, "\"file\""},
        {{{"do", "screenshot"}, {"file", name}, {"width", 0}}, "\"width\""},
        {{{"do", "screenshot"}, {"file", name}, {"height", "tall"}}, "\"height\""},
        // A picture goes into the run's screenshot folder and nowhere else.
        {{{"do", "screenshot"}, {"file", "../x.png"}}, "no \"..\""},
        {{{"do", "screenshot"}, {"file", "sub/../../x.png"}}, "no \"..\""},
        {{{"do", "screenshot"}, {"file", file.string()}}, "not an absolute path"},
        {{{"do", "screenshot"}, {"file", std::string("a\0b.png", 7)}}, "NUL"},
        {{{"do", "tap"}, {"x", 1}}, "\"x\" and \"y\""},
        {{{"do", "pointer"}, {"x", 1}, {"y", 1}, {"phase", "hover"}}, "\"phase\""},
        {{{"do", "keys"}, {"text", "A"}}, "no input field"},
    };
    for (const Row& r : rows) {
        try {
            run(r.cmd);
            // Not fatal, so the remaining rows are still tried after one is wrongly accepted.
            ADD_FAILURE() << r.cmd.dump() << " was accepted";
        } catch (const HarnessError& e) {
            EXPECT_NE(std::string(e.what()).find(r.error), std::string::npos) << r.cmd.dump() << ": " << e.what();
        }
    }
}

// The order matters: the keys go to the field that the tap before them put into editing. 640, 360
// is the middle, where the button lies, and 610 is 360 + 250, the middle of the field.
TEST_F(UiCommands, TapAndKeysGoThroughHitTesting) {
    EXPECT_EQ(run({{"do", "tap"}, {"x", 640}, {"y", 360}})["handler"], "/Canvas/Button");
    EXPECT_EQ(clicks, 1);
    // Nothing lies under this corner, so the handler is JSON null.
    EXPECT_EQ(run({{"do", "tap"}, {"x", 10}, {"y", 10}})["handler"], nullptr);
    run({{"do", "tap"}, {"x", 640}, {"y", 610}});
    json typed = run({{"do", "keys"}, {"text", "CODE1"}, {"enter", true}});
    EXPECT_EQ(typed["text"], "CODE1");
    // The enter sent with the text ends the editing, yet the typed text stays in the field.
    EXPECT_EQ(typed["editing"], false);
    EXPECT_EQ(field->text, "CODE1");
}

} // namespace
} // namespace rv::game
