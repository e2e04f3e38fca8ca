// The painter drawing into an offscreen GL target, checked pixel by pixel (llvmpipe output is
// repeatable). The window is half the reference size, so canvas units are halved.
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OffscreenGl.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/UiSprites.h"
#include "engine/ui/UiText.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace rv {
namespace {

// Exactly half of 1280 × 720 in both directions, so the canvas keeps its shape and one canvas unit
// is half a pixel. The pixel ranges in the tests below depend on this.
constexpr int kW = 640, kH = 360;

// Held as ints, so channels can be added and subtracted freely and a failed check prints numbers
// instead of characters.
struct Px {
    int r, g, b, a;
};

// Reads the pixel under a canvas point. Canvas y points up and image rows run down, so the row is
// flipped: (300, 600) becomes column 150, row 359 - 300 = 59. The point must lie inside the
// canvas, below 1280 and 720, since the index is not checked.
Px at(const Image& img, Vec2 canvasPoint) {
    int x = static_cast<int>(canvasPoint.x * 0.5f);
    int y = kH - 1 - static_cast<int>(canvasPoint.y * 0.5f);
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Each test builds its nodes under the canvas, calls frame to paint them and read the picture
// back, and then looks at single pixels or at the painter's counts. The GL context is made first
// and the painter after it, because the painter's GL objects need a live context.
struct PainterFixture : ::testing::Test {
    Engine engine;
    Scene& scene = engine.scenes().createScene("ui");
    SceneNode* canvas = nullptr;
    std::unique_ptr<OffscreenGl> gl;
    std::unique_ptr<UiPainter> painter;

    void SetUp() override {
        std::string error;
        gl = OffscreenGl::create(kW, kH, &error);
        // Skipping in SetUp keeps the test body from running, but TearDown still runs, with the
        // painter null; resetting a null pointer does nothing.
        if (!gl) GTEST_SKIP() << "no offscreen GL here: " << error;
        painter = std::make_unique<UiPainter>();
        canvas = scene.createNode("Canvas");
        canvas->addComponent<Canvas>();
    }
    void TearDown() override {
        painter.reset();  // its GL objects go while the context lives
        // The registered sprites are shared by the whole process, so they are cleared to keep one
        // test's pictures out of the next.
        UiSprites::clear();
    }
    // The offset is always taken from the canvas centre, so the point given is right for nodes
    // directly under the canvas. For a child of another node it becomes an offset from that
    // parent.
    SceneNode* node(const char* name, Vec2 centre, Vec2 size, SceneNode* parent = nullptr) {
        SceneNode* n = scene.createNode(name, parent ? parent : canvas);
        n->addComponent<UiRect>()->size = {size.x, size.y, 0};
        n->setLocalPosition({centre.x - 640, centre.y - 360, 0});  // centre given in canvas units
        return n;
    }
    // Clearing to opaque black makes undrawn places read 0 in colour and 255 in alpha. The
    // painter's stats and batches describe the latest paint, so tests read them after calling
    // this.
    Image frame() {
        gl->clear({0, 0, 0, 1});
        painter->paint(engine, kW, kH);
        return gl->readPixels();
    }
};

// The bar spans x 240..1040, so a quarter of its 800 units ends at 440: x 300 is filled and x 500
// is bare. The fade alpha multiplies into the colour's alpha, and half of 255 over black gives
// about 128.
TEST_F(PainterFixture, ImageColourFillAmountAndCrossFade) {
    auto* bar = node("Bar", {640, 600}, {800, 100})->addComponent<UiImage>();
    bar->color = {1, 0, 0, 1};
    bar->filled = true;
    bar->setFillAmount(0.25f);  // covers canvas x 240..440
    auto* faded = node("Faded", {640, 200}, {200, 100})->addComponent<UiImage>();
    faded->color = {0, 1, 0, 1};
    faded->setFadeAlpha(0.5f);
    Image img = frame();
    Px in = at(img, {300, 600}), beyond = at(img, {500, 600});
    EXPECT_EQ(in.r, 255);
    EXPECT_EQ(in.g, 0);
    EXPECT_EQ(beyond.r, 0) << "past the fill amount nothing is drawn";
    EXPECT_NEAR(at(img, {640, 200}).g, 128, 2) << "half faded over black";
    EXPECT_EQ(painter->stats().drawCalls, 1u) << "plain rectangles share one draw call";
}

// A backdrop over the window and panels: each kind of plain rectangle keeps its colour over a
// red background, whichever way it is drawn; a rectangle with no alpha adds no quad.
TEST_F(PainterFixture, PlainRectanglesLargeSmallOpaqueAndInvisible) {
    // One kind of rectangle with the result expected over the red backdrop. The quad count
    // includes the backdrop, so 2 means the rectangle was drawn and 1 that it was left out. Green
    // is alpha × 255, for instance 0.35 × 255 = 89, and red must be the rest of 255.
    struct Case {
        const char* name;
        Vec2 size;
        float alpha;
        std::size_t quads;
        bool ownPlainDraw, opaque;
        int green;  // over red at the centre
    };
    const Case cases[] = {
        {"full-window dim", {1280, 720}, 0.35f, 2, true, false, 89},
        {"opaque panel", {800, 500}, 1.0f, 2, true, true, 255},
        {"small translucent", {200, 100}, 0.5f, 2, false, false, 128},
        {"no alpha", {1280, 720}, 0.001f, 1, false, false, 0},
    };
    // Created before the rectangles and kept through all cases, so it is drawn first and lies
    // under each of them.
    auto* back = node("Back", {640, 360}, {1280, 720})->addComponent<UiImage>();
    back->color = {1, 0, 0, 1};
    for (const Case& c : cases) {
        SceneNode* n = node("Rect", {640, 360}, c.size);
        n->addComponent<UiImage>()->color = {0, 1, 0, c.alpha};
        Px p = at(frame(), {640, 360});
        EXPECT_NEAR(p.g, c.green, 1) << c.name;
        EXPECT_NEAR(p.r, 255 - c.green, 1) << c.name;
        EXPECT_EQ(p.a, 255) << c.name;
        // The check is fatal because the count tells which batch is last: with one quad, that is
        // the backdrop's batch, and its flags say nothing about the case.
        ASSERT_EQ(painter->stats().quads, c.quads) << c.name;
        const UiPainter::Batch& last = painter->batches().back();  // the backdrop's is first
        if (c.quads > 1) {
            // Both large rectangles get a plain batch of their own, and the flag for opaque
            // drawing is set just for the one with full alpha. The small one stays with the
            // ordinary quads.
            EXPECT_EQ(last.plain, c.ownPlainDraw) << c.name;
            EXPECT_EQ(last.opaque, c.opaque) << c.name;
        }
        // Removed at once, so the next case again has the backdrop alone beneath it and the quad
        // count starts from 1.
        engine.destroyImmediate(n);
    }
}

// The label's 800 × 100 units at the centre become pixel columns 120..519 and rows 155..204. Each
// alignment is drawn alone, its ink is counted inside and outside that area, and the leftmost
// inked column is kept for comparison.
TEST_F(PainterFixture, TextIsDrawnInsideItsRectWithItsAlignment) {
    std::array<const char*, 3> aligns = {"left", "center", "right"};
    std::array<int, 3> firstInk{};
    for (std::size_t i = 0; i < aligns.size(); ++i) {
        SceneNode* n = node("Label", {640, 360}, {800, 100});
        auto* t = n->addComponent<UiText>();
        t->text = "ROAD VANE";
        t->fontSize = 60;
        t->alignment = aligns[i];
        Image img = frame();
        int ink = 0, outside = 0;
        // Stands for no ink found yet, since 0 is a real column.
        firstInk[i] = -1;
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) {
                const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
                // Faint pixels at the smoothed edges of letters are skipped, so what counts as ink
                // is at least half bright.
                if (p[0] < 128) continue;
                bool inRect = x >= 120 && x < 520 && y >= 155 && y < 205;
                (inRect ? ink : outside)++;
                if (inRect && (firstInk[i] < 0 || x < firstInk[i])) firstInk[i] = x;
            }
        EXPECT_GT(ink, 400) << aligns[i];
        EXPECT_EQ(outside, 0) << aligns[i];
        engine.destroyImmediate(n);
    }
    // The text is narrower than its rectangle, so moving from left to centre to right must move
    // the first inked column to the right each time.
    EXPECT_LT(firstInk[0], firstInk[1]);
    EXPECT_LT(firstInk[1], firstInk[2]);
    EXPECT_LT(firstInk[0], 130) << "left aligned starts at the rect's left edge";
}

// A rectangle 300 units wide covers pixel columns 245..394, and no ink may leave them. At font
// size 40 a line is about 20 pixels high here, so more than 50 inked rows cannot come from one or
// two lines.
TEST_F(PainterFixture, LongTextWrapsIntoMoreLines) {
    auto* t = node("Label", {640, 360}, {300, 400})->addComponent<UiText>();
    t->fontSize = 40;
    t->text = "CONGRATULATIONS YOU EARNED MONEY";
    Image img = frame();
    int rowsWithInk = 0;
    for (int y = 0; y < kH; ++y) {
        bool any = false;
        // This scan stops at the first inked pixel, which is enough to count the row; the loop
        // after it visits the whole row to check where all the ink lies.
        for (int x = 0; x < kW && !any; ++x) any = img.rgba[(static_cast<std::size_t>(y) * kW + x) * 4] > 128;
        rowsWithInk += any;
        for (int x = 0; x < kW; ++x)
            if (img.rgba[(static_cast<std::size_t>(y) * kW + x) * 4] > 128) {
                EXPECT_GE(x, 245);
                EXPECT_LT(x, 395);
            }
    }
    EXPECT_GT(rowsWithInk, 50) << "several lines of 20 pixel text";
}

// The button's states tint the image beside it on the node. The image's blue is 1.0, so the blue
// channel read back is the tint itself: 255 untouched, 199 (about 0.78) pressed, and 0.55 × 255 =
// 140 disabled.
TEST_F(PainterFixture, ButtonLooksAndSprites) {
    SceneNode* b = node("Button", {300, 360}, {200, 100});
    auto* img = b->addComponent<UiImage>();
    img->color = {0.2f, 0.6f, 1.0f, 1};
    auto* button = b->addComponent<UiButton>();
    int normal = at(frame(), {300, 360}).b;
    button->pressed = true;
    int pressed = at(frame(), {300, 360}).b;
    // Released before disabling, so that the third reading shows the disabled tint alone.
    button->pressed = false;
    button->interactable = false;
    int disabled = at(frame(), {300, 360}).b;
    EXPECT_EQ(normal, 255);
    EXPECT_NEAR(pressed, 199, 2);
    EXPECT_NEAR(disabled, 140, 2) << "0.55 tint, opaque";

    // A sprite registered at run time, 2 × 1 pixels (blue left, yellow right), kept in aspect.
    Image pic{2, 1, {0, 0, 255, 255, 255, 255, 0, 255}};
    ASSERT_TRUE(UiSprites::registerSprite("test/pic", pic));
    auto* s = node("Pic", {900, 360}, {200, 200})->addComponent<UiImage>();
    s->sprite = "test/pic";
    // A 2:1 picture in a 200 × 200 square is drawn 200 × 100, over canvas y 310..410. That leaves
    // the point at y 440 black. The two colour samples lie near the outer ends, away from the
    // middle where filtering can mix blue and yellow.
    s->preserveAspect = true;
    Image img2 = frame();
    Px left = at(img2, {820, 360}), right = at(img2, {980, 360}), above = at(img2, {900, 440});
    EXPECT_GT(left.b, 200);
    EXPECT_LT(left.r, 50);
    EXPECT_GT(right.r, 200);
    EXPECT_GT(right.g, 200);
    EXPECT_EQ(above.r + above.g + above.b, 0) << "a 2:1 picture in a square leaves the top free";
    EXPECT_EQ(painter->stats().drawCalls, 1u) << "a small sprite shares the atlas with plain rectangles";
    // A picture that cannot be loaded leaves a dark plate, not its white colour: a white label
    // on it stays readable.
    s->overrideSprite = "missing/sprite";
    auto* label = node("Label", {900, 360}, {200, 200})->addComponent<UiText>();
    label->text = "OK";
    label->fontSize = 80;
    Image img3 = frame();
    // The square covers columns 400..499 and rows 130..229. Nearly white pixels count as label,
    // equal greys near 64 as plate, and the blended edges of the letters as neither.
    int plate = 0, ink = 0;
    for (int x = 400; x < 500; ++x)
        for (int y = 130; y < 230; ++y) {
            const std::uint8_t* p = &img3.rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++ink;
            else if (std::abs(p[0] - 64) <= 3 && p[0] == p[1] && p[1] == p[2]) ++plate;
        }
    EXPECT_GT(plate, 2000) << "dark plate in place of the picture";
    EXPECT_GT(ink, 100) << "the white label shows on it";
}

// The first half checks a stretched sprite whose border keeps its size, the second a sprite that
// uses part of its texture.
TEST_F(PainterFixture, SpritesWithABorderSliceAndPartSpritesShowTheirRectangle) {
    // The game's button sprite keeps its rounded corners when stretched wide: a point 12 units
    // in and 10 down from the corner is inside the round corner; stretched 4 times wider it
    // would fall outside it.
    auto* wide = node("Wide", {640, 500}, {1000, 100})->addComponent<UiImage>();
    wide->sprite = "ui/button_orange";
    Image img = frame();
    EXPECT_GT(at(img, {152, 540}).r, 200) << "corner kept its size";
    // One unit in from both sides of the corner at (140, 550) lies outside the rounding, so the
    // background shows there.
    EXPECT_EQ(at(img, {141, 549}).r, 0) << "the corner itself is cut";

    // A sprite over the right half of an 8 × 4 picture (blue | yellow) shows only yellow.
    Image pic{8, 4, {}};
    // Appends four bytes per pixel, row by row: columns 0 to 3 blue, 4 to 7 yellow.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (std::uint8_t c : x < 4 ? std::array<std::uint8_t, 4>{0, 0, 255, 255} : std::array<std::uint8_t, 4>{255, 255, 0, 255})
                pic.rgba.push_back(c);
    auto tex = std::make_shared<Texture>(pic);
    // The rectangle starts at column 4 and is 4 × 4, so the blue half lies outside the sprite.
    SpriteLibrary::add("test/half", Sprite::create(tex, {4, 0, 4, 4}, {0, 0}));
    auto* half = node("Half", {640, 200}, {200, 100})->addComponent<UiImage>();
    half->sprite = "test/half";
    // The sample is in the left half of the drawn image, which spans x 540..740. Had the whole
    // picture been drawn, this point would be blue.
    Px p = at(frame(), {600, 200});
    EXPECT_GT(p.r, 200);
    EXPECT_LT(p.b, 50);
    // Taken out by hand, because TearDown clears UiSprites and not this library.
    SpriteLibrary::remove("test/half");
}

// One texture object gets a new picture 40 times, and each frame must show the newest. The square
// of 384 units is 192 pixels wide, the same as the picture, so colours can be compared exactly.
TEST_F(PainterFixture, PictureRedrawnInPlaceShowsEachChangeWithoutFillingTheAtlas) {
    // A live picture (the minimap's size, redrawn ten times a second): each new version shows
    // whole, each quarter where it belongs, and the atlas neither takes a new copy of it per
    // version nor grows.
    const int side = 192;
    const std::array<std::array<std::uint8_t, 4>, 4> colours{{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}}};
    // Quarters in reading order take colours shift, shift + 1, … (round the list).
    auto quarters = [&](int shift) {
        Image pic{side, side, {}};
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Row and column give the quarter, 0 to 3, and the shift moves the colours round
                // the list. At shift 1 the lower right quarter is (1 + 2 + 1) % 4 = 0, which is
                // red.
                const auto& c = colours[static_cast<std::size_t>(shift + (y >= side / 2) * 2 + (x >= side / 2)) % colours.size()];
                pic.rgba.insert(pic.rgba.end(), c.begin(), c.end());
            }
        return pic;
    };
    auto tex = std::make_shared<Texture>(quarters(0));
    SpriteLibrary::add("test/live", Sprite::create(tex, {0, 0, static_cast<float>(side), static_cast<float>(side)}, {0.5f, 0.5f}));
    node("Live", {640, 360}, {384, 384})->addComponent<UiImage>()->sprite = "test/live";
    // The first paint puts the picture into the atlas, so the page and row counts taken next
    // already include it and any later growth is due to redraws.
    frame();
    const std::size_t pages = UiFont::shared().pages().size();
    const int rows = UiFont::shared().pages().back()->rowsHeld();
    // Collects each mismatch as version/quarter, so one failed check at the end lists them all.
    std::string wrong;
    for (int i = 1; i <= 40; ++i) {
        tex->setImage(quarters(i));
        Image shown = frame();
        for (int q = 0; q < 4; ++q) {
            // Uses the same formula as the picture, with q counted in reading order. Neighbouring
            // versions differ in each quarter, so a picture left from the previous version cannot
            // pass.
            const auto& c = colours[static_cast<std::size_t>(i + q) % colours.size()];
            // The middle of each quarter of the 384-pixel square drawn round (640, 360).
            Px p = at(shown, {640 + (q % 2 ? 96 : -96), 360 + (q / 2 ? -96 : 96)});  // canvas y points up
            if (p.r != c[0] || p.g != c[1] || p.b != c[2]) wrong += " " + std::to_string(i) + "/" + std::to_string(q);
        }
    }
    EXPECT_EQ(wrong, "") << "redraws (version/quarter) that did not show where they belong";
    EXPECT_EQ(UiFont::shared().pages().size(), pages);
    EXPECT_EQ(UiFont::shared().pages().back()->rowsHeld(), rows);
    SpriteLibrary::remove("test/live");
}

// The field has no image and its text is empty, so any lit pixel must be the caret. Without the
// focus there is none.
TEST_F(PainterFixture, FocusedFieldShowsABlinkingCaret) {
    SceneNode* f = node("Field", {640, 360}, {400, 80});
    SceneNode* labelNode = node("Text", {640, 360}, {380, 60}, f);
    labelNode->setLocalPosition({0, 0, 0});
    auto* label = labelNode->addComponent<UiText>();
    label->alignment = "left";
    auto* field = f->addComponent<UiInputField>();
    field->textComponent = Ref<UiText>(label);
    // Paints a new frame on each call and counts the pixels whose red is above half, stepping four
    // bytes at a time.
    auto ink = [&]() {
        Image img = frame();
        int n = 0;
        for (std::size_t i = 0; i < img.rgba.size(); i += 4) n += img.rgba[i] > 128;
        return n;
    };
    EXPECT_EQ(ink(), 0);
    // The focus is set on the field itself, as no input object is involved here.
    field->focused = true;
    int caret = ink();
    EXPECT_GT(caret, 10);
    // The blink follows the engine's unscaled time, so setting the clock is enough to reach the
    // hidden half; no frame of the engine has to run.
    engine.time.unscaledTime = UiPainter::kCaretBlinkPeriod * 0.75;  // the off half of the blink
    EXPECT_EQ(ink(), 0);
}

// Two squares of the same size share the centre, so the colour read there tells which canvas was
// painted last.
TEST_F(PainterFixture, CanvasesDrawInSortingOrderAndInactiveNodesNot) {
    auto* under = node("Under", {640, 360}, {200, 200})->addComponent<UiImage>();
    under->color = {1, 0, 0, 1};
    SceneNode* top = scene.createNode("Top");
    top->addComponent<Canvas>()->sortingOrder = -1;
    SceneNode* n = scene.createNode("Blue", top);
    n->addComponent<UiRect>()->size = {200, 200, 0};
    n->addComponent<UiImage>()->color = {0, 0, 1, 1};
    EXPECT_EQ(at(frame(), {640, 360}).r, 255) << "the canvas with the lower order is under";
    // The order alone is changed between the two paints, so the painter has to sort anew for each
    // frame instead of keeping the order of creation.
    top->getComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(at(frame(), {640, 360}).b, 255);
    EXPECT_EQ(painter->stats().drawCallsPerCanvas.size(), 2u);
    // Switching off the canvas node takes its child image with it, and the red square shows again.
    top->setActive(false);
    EXPECT_EQ(at(frame(), {640, 360}).r, 255);
}

} // namespace
} // namespace rv
