// Hit testing and input routing without a window: positions are canvas units (the window is
// at the canvas's reference size unless a test says otherwise).
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiText.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// Keeps each pointer call in order of arrival, with a letter for its kind ('d' down, 'm' drag, 'u'
// up) and the position as it was passed, so a test can check the sequence and the units together.
// The finger's number is not recorded, because the interface does not pass it.
struct RecordingTarget : Component, PointerTarget {
    std::vector<std::pair<char, Vec2>> calls;
    void onPointerDown(Vec2 p) override { calls.push_back({'d', p}); }
    void onPointerDrag(Vec2 p) override { calls.push_back({'m', p}); }
    void onPointerUp(Vec2 p) override { calls.push_back({'u', p}); }
};

// Makes a node with a rectangle but no graphic; callers add the image, text or button themselves.
// The position is an offset from the anchor point in the parent, which by default is the centre,
// so {0, 0} on a 1280 × 720 canvas lies at (640, 360).
SceneNode* uiNode(Scene& s, SceneNode* parent, const char* name, Vec2 pos, Vec2 size) {
    SceneNode* n = s.createNode(name, parent);
    auto* r = n->addComponent<UiRect>();
    r->size = {size.x, size.y, 0};
    n->setLocalPosition({pos.x, pos.y, 0});
    return n;
}

// Each test gets a new engine with one canvas and one button, and drives the input object directly
// instead of running frames. The engine is declared first because the scene and the input are
// initialised from it, and members are destroyed in reverse order, so the input goes before the
// engine it refers to.
struct UiInputFixture : ::testing::Test {
    Engine engine;
    Scene& scene = engine.scenes().createScene("ui");
    SceneNode* canvas = nullptr;
    UiButton* button = nullptr;
    int clicks = 0;
    UiInput input{engine};

    void SetUp() override {
        canvas = scene.createNode("Canvas");
        canvas->addComponent<Canvas>();
        // A 200 × 100 button at the centre (540..740, 310..410) with a label child.
        SceneNode* b = uiNode(scene, canvas, "Button", {0, 0}, {200, 100});
        b->addComponent<UiImage>();
        button = b->addComponent<UiButton>();
        // Each click adds one here, so tests compare a running count, or set it to 0 before a
        // table row.
        button->onClick.addListener([this] { ++clicks; });
        uiNode(scene, b, "Label", {0, 0}, {180, 80})->addComponent<UiText>()->text = "PLAY";
    }
    // A whole press with finger 0. No move is sent in between, so a release at another point
    // reaches the input without a drag before it.
    void tap(Vec2 p, Vec2 release) {
        input.pointerDown(0, p);
        input.pointerUp(0, release);
    }
};

// A click needs both ends of the press on the button. The label lies over the button and has no
// button of its own, so a press on it has to find its way to the parent.
TEST_F(UiInputFixture, ButtonClicksOnReleaseInsideOnly) {
    struct Row {
        const char* what;
        Vec2 down, up;
        int clicks;
    } rows[] = {
        {"press and release inside", {640, 360}, {700, 400}, 1},
        {"on the label (a child)", {600, 350}, {600, 350}, 1},
        {"released outside", {640, 360}, {900, 360}, 0},
        {"pressed outside, released inside", {900, 360}, {640, 360}, 0},
        {"just outside the corner", {539, 309}, {539, 309}, 0},
    };
    for (const Row& r : rows) {
        clicks = 0;
        input.pointerDown(0, r.down);
        // The row released outside also presses the button yet expects no click, so the pressed
        // state is checked just for rows that end in one.
        if (r.clicks) {
            EXPECT_TRUE(button->pressed) << r.what;
        }
        // Whatever the row did, the release must leave the button unpressed.
        input.pointerUp(0, r.up);
        EXPECT_EQ(clicks, r.clicks) << r.what;
        EXPECT_FALSE(button->pressed) << r.what;
    }
}

// While the finger stays down, the pressed look goes off when it leaves the button (x 1000 is past
// the right edge at 740) and comes back when it returns. The click depends on where the finger is
// at the release, so the detour does not cancel it.
TEST_F(UiInputFixture, PressedLookFollowsThePointerAndDisabledButtonsIgnoreIt) {
    input.pointerDown(0, {640, 360});
    input.pointerMove(0, {1000, 360});
    EXPECT_FALSE(button->pressed);
    input.pointerMove(0, {650, 360});
    EXPECT_TRUE(button->pressed);
    input.pointerUp(0, {650, 360});
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    tap({640, 360}, {640, 360});
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(clicks, 1);
    // Made interactable again, so that the inactive node is the one reason left for the next tap
    // to do nothing.
    button->interactable = true;
    button->node().setActive(false);
    tap({640, 360}, {640, 360});
    EXPECT_EQ(clicks, 1);
}

// The count of clicks runs on through the test: 0, 1, 2, 3 and 3 again. Each step changes one
// property and taps the same point, so an unchanged count means something on top took the press.
TEST_F(UiInputFixture, TopmostTargetBlocksUnlessTransparentOrNotARaycastTarget) {
    // A panel drawn later covers the button.
    SceneNode* cover = uiNode(scene, canvas, "Cover", {0, 0}, {400, 300});
    auto* img = cover->addComponent<UiImage>();
    tap({640, 360}, {640, 360});
    EXPECT_EQ(clicks, 0) << "an opaque cover blocks";
    img->raycastTarget = false;
    tap({640, 360}, {640, 360});
    EXPECT_EQ(clicks, 1) << "a graphic that is no raycast target lets through";
    // Put back, so that the fade alone is tested next. Zero alpha lets presses through although
    // the image is a raycast target again.
    img->raycastTarget = true;
    img->setFadeAlpha(0);
    tap({640, 360}, {640, 360});
    EXPECT_EQ(clicks, 2) << "a faded-out cover lets through";
    // A later canvas with a higher sorting order is on top; a lower one is under.
    img->setFadeAlpha(1);
    // The cover is out of the way from here on, leaving the other canvas as the one thing that can
    // block the button.
    cover->setActive(false);
    SceneNode* other = scene.createNode("Overlay");
    auto* oc = other->addComponent<Canvas>();
    uiNode(scene, other, "Full", {0, 0}, {1280, 720})->addComponent<UiImage>();
    // The full-size image covers the button's place, but at -1 its canvas lies below the first
    // one, which keeps its default order. At 5 it lies above and takes the press.
    oc->sortingOrder = -1;
    tap({640, 360}, {640, 360});
    EXPECT_EQ(clicks, 3);
    oc->sortingOrder = 5;
    tap({640, 360}, {640, 360});
    EXPECT_EQ(clicks, 3);
}

// Window pixels are turned into canvas units before the hit test, and the node's own scale shrinks
// its area about its centre. At half scale the button spans 590..690 by 335..385, so (680, 380)
// hits and (720, 360) misses, though both would hit at full size.
TEST_F(UiInputFixture, WindowScaleShapeAndNodeScaleMoveTheHitArea) {
    struct Row {
        const char* what;
        int w, h;
        float nodeScale;
        Vec2 point;
        bool hits;
    } rows[] = {
        {"double size window", 2560, 1440, 1, {1290, 730}, true},   // canvas (645, 365)
        {"double size, outside", 2560, 1440, 1, {1500, 720}, false},  // canvas (750, 360)
        {"tall window", 1280, 1000, 1, {640, 500}, true},  // the canvas grows 140 above and below
        {"tall window, in the grown part", 1280, 1000, 1, {640, 100}, false},
        {"node at half scale, inside", 1280, 720, 0.5f, {680, 380}, true},
        {"node at half scale, outside", 1280, 720, 0.5f, {720, 360}, false},
    };
    for (const Row& r : rows) {
        clicks = 0;
        // Window size and node scale are both set in each row, so a row does not inherit them from
        // the one before.
        input.setWindowSize(r.w, r.h);
        button->node().setLocalScale({r.nodeScale, r.nodeScale, 1});
        tap(r.point, r.point);
        EXPECT_EQ(clicks, r.hits ? 1 : 0) << r.what;
    }
}

TEST_F(UiInputFixture, CanvasGrowsToTheWindowsShapeSoEdgeButtonsSitAtTheScreensEdge) {
    // A pedal anchored to the lower right corner, 100 × 100 with its centre 80 in from both edges.
    SceneNode* p = uiNode(scene, canvas, "Pedal", {-80, 80}, {100, 100});
    // The anchor {1, 0} is the lower right corner, so the offset {-80, 80} puts the centre at
    // (1200, 80) on a 1280 × 720 canvas.
    p->getComponent<UiRect>()->anchor = {1, 0, 0};
    p->addComponent<UiImage>();
    int pedal = 0;
    p->addComponent<UiButton>()->onClick.addListener([&pedal] { ++pedal; });
    struct Row {
        const char* what;
        int w, h;
        // The offset of 226 in the third row is the side margin a centred 16:9 picture would
        // leave: (2532 - 1280 × 1.625) / 2. A pedal placed inside such a picture would be there,
        // but the real one spans about 2321..2483 and is missed.
        Vec2 point;  // window pixels
        bool hitsPedal, hitsCentre;
    } rows[] = {
        {"16:9 as drawn", 1280, 720, {1200, 80}, true, false},
        // 2532 × 1170: the scale is 1170 / 720 = 1.625; the canvas is 1558 units wide.
        {"wide phone: the pedal at the right edge", 2532, 1170, {2532 - 80 * 1.625f, 80 * 1.625f}, true, false},
        {"wide phone: where a 16:9 box would put it", 2532, 1170, {2532 - 226 - 80 * 1.625f, 80 * 1.625f}, false, false},
        {"wide phone: the centre button stays centred", 2532, 1170, {1266, 585}, false, true},
        // 1024 × 768: the scale is 0.8; the canvas is 960 units tall.
        {"tablet: the pedal at the bottom edge", 1024, 768, {1024 - 80 * 0.8f, 80 * 0.8f}, true, false},
        {"tablet: the centre button stays centred", 1024, 768, {512, 384}, false, true},
    };
    for (const Row& r : rows) {
        clicks = pedal = 0;
        input.setWindowSize(r.w, r.h);
        tap(r.point, r.point);
        EXPECT_EQ(pedal, r.hitsPedal ? 1 : 0) << r.what;
        EXPECT_EQ(clicks, r.hitsCentre ? 1 : 0) << r.what;
    }
}

// A finger that went down on a target keeps sending to it after leaving its area. The pedal spans
// x 990..1090, yet the drag at 1100 and the release at 1150 still arrive. Finger 2 clicks the
// button in the middle of this without ending or redirecting finger 1's press.
TEST_F(UiInputFixture, PointerTargetsGetDownDragUpInCanvasUnitsPerFinger) {
    SceneNode* pad = uiNode(scene, canvas, "Pedal", {400, -200}, {100, 200});
    pad->addComponent<UiImage>();
    auto* target = pad->addComponent<RecordingTarget>();
    input.setWindowSize(2560, 1440);
    // Finger 1 on the pedal, finger 2 on the button at the same time.
    input.pointerDown(1, {2080, 320});
    input.pointerDown(2, {1280, 720});
    input.pointerMove(1, {2200, 300});
    input.pointerUp(2, {1280, 720});
    input.pointerUp(1, {2300, 300});
    EXPECT_EQ(clicks, 1);
    // Stops the test on a wrong count, because the lines below index the three calls.
    ASSERT_EQ(target->calls.size(), 3u);
    EXPECT_EQ(target->calls[0].first, 'd');
    EXPECT_FLOAT_EQ(target->calls[0].second.x, 1040);
    EXPECT_FLOAT_EQ(target->calls[0].second.y, 160);
    EXPECT_EQ(target->calls[1].first, 'm');
    EXPECT_FLOAT_EQ(target->calls[1].second.x, 1100);
    EXPECT_EQ(target->calls[2].first, 'u');
    EXPECT_FLOAT_EQ(target->calls[2].second.x, 1150);
}

// Text input goes to the field that holds the focus, which a tap on it gives. The field keeps its
// label in step, reports each real change, and ends the edit once on submit or on a press
// elsewhere.
TEST_F(UiInputFixture, InputFieldTypingLimitBackspaceAndEndEdit) {
    SceneNode* f = uiNode(scene, canvas, "Field", {0, 200}, {300, 60});
    f->addComponent<UiImage>();
    SceneNode* labelNode = uiNode(scene, f, "Text", {0, 0}, {280, 50});
    auto* label = labelNode->addComponent<UiText>();
    auto* field = f->addComponent<UiInputField>();
    field->textComponent = Ref<UiText>(label);
    // The limit counts bytes, not letters: "AB" uses 2, the accented letter 2 more, and so "CDE"
    // is cut to "CD".
    field->characterLimit = 6;
    int changes = 0, ends = 0;
    field->onValueChanged.addListener([&] { ++changes; });
    field->onEndEdit.addListener([&] { ++ends; });

    input.textInput("ignored");  // nothing focused
    EXPECT_EQ(field->text, "");
    tap({640, 560}, {640, 560});
    EXPECT_TRUE(field->focused);
    EXPECT_TRUE(input.editing());
    input.textInput("AB");
    input.textInput("\xC3\xA9");  // é, two bytes
    input.textInput("\x01");      // control characters are dropped
    input.textInput("CDE");       // only what fits the limit of 6 bytes
    // The literal is split because a hex escape takes in as many hex digits as follow, and C and D
    // would be read as part of it.
    EXPECT_EQ(field->text, "AB\xC3\xA9" "CD");
    EXPECT_EQ(label->text, field->text);
    input.backspace();
    input.backspace();
    input.backspace();  // the two-byte letter goes as one
    EXPECT_EQ(field->text, "AB");
    // Three accepted inputs and three backspaces make 6. The dropped control character changes
    // nothing and so raises no event.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(ends, 0);
    input.submit();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(field->focused);
    // The submit took the focus away, so this text has nowhere to go and the field keeps "AB".
    input.textInput("X");
    EXPECT_EQ(field->text, "AB");

    // Pressing elsewhere ends the edit too; a hidden field loses the focus without an event.
    tap({640, 560}, {640, 560});
    tap({100, 100}, {100, 100});
    EXPECT_EQ(ends, 2);
    tap({640, 560}, {640, 560});
    f->setActive(false);
    // Hiding the field does not go through the input; the tick is where it finds the focused field
    // hidden and lets go of it. The count of ends stays at 2.
    input.tick();
    EXPECT_FALSE(input.editing());
    EXPECT_EQ(ends, 2);
    f->setActive(true);
    field->interactable = false;
    tap({640, 560}, {640, 560});
    EXPECT_FALSE(field->focused);
}

} // namespace
} // namespace rv

namespace rv {
namespace {

// The interface gets the first chance at a press, and the scene is picked through the camera when
// nothing there takes it. The same point hits the truck while the panel is at the side, and the
// panel once it has moved to the middle.
TEST(UiInputWorld, PressesNoUiCatchesGoToPointerTargetsInTheScene) {
    Engine engine;
    engine.setPrefs(std::make_unique<MemoryPrefStore>());
    engine.installSystems();
    Scene& scene = engine.scenes().createScene("world");
    SceneNode* cam = scene.createNode("Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    cam->setPosition({0, 0, -10});  // looking along +z at the box
    SceneNode* truck = scene.createNode("Truck");
    // The collider sits on the child and the target on the parent, so the hit on the body has to
    // be passed up to the truck; handlerAt returns the truck for the same reason.
    SceneNode* body = scene.createNode("Body", truck);
    body->addComponent<BoxCollider>();
    auto* target = truck->addComponent<RecordingTarget>();
    // A UI panel at the left edge of the window.
    SceneNode* canvas = scene.createNode("Canvas");
    canvas->addComponent<Canvas>();
    SceneNode* panel = scene.createNode("Panel", canvas);
    panel->addComponent<UiRect>()->size = {200, 720, 0};
    // The centre at 640 - 540 = 100 puts the panel over x 0..200, clear of the middle of the
    // window.
    panel->setLocalPosition({-540, 0, 0});
    panel->addComponent<UiImage>();
    engine.frame(1.0f / 60);

    UiInput input(engine);
    input.pointerDown(0, {640, 360});  // the middle of the window: the box
    input.pointerMove(0, {700, 360});
    input.pointerUp(0, {720, 360});
    ASSERT_EQ(target->calls.size(), 3u);
    EXPECT_EQ(target->calls[1].first, 'm');
    EXPECT_FLOAT_EQ(target->calls[1].second.x, 700) << "window pixels in the scene";
    // This press finds neither interface nor box, so it adds no call and the last count can still
    // be 3.
    input.pointerDown(0, {640, 700});  // above the box: nothing
    input.pointerUp(0, {640, 700});
    EXPECT_EQ(input.handlerAt({640, 360}), truck);
    panel->setLocalPosition({0, 0, 0});  // now the panel covers the box
    input.pointerDown(0, {640, 360});
    input.pointerUp(0, {640, 360});
    // The panel has no button and no pointer target, yet being hit is enough to keep the press
    // from the scene.
    EXPECT_EQ(target->calls.size(), 3u);
}

} // namespace
} // namespace rv
