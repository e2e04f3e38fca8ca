// The world's look at a level start: the stored keys over the level's own time of day and
// weather and the device's quality, what each brings (shadows, sky, lamps, rain), and the
// generated pictures' repeatability.
#include "support/EngineFixture.h"

#include "engine/device/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/platform/PrefKeys.h"
#include "game/render/RainDrops.h"
#include "game/world/WorldLook.h"
#include "game/world/WorldTextures.h"

#include <map>

namespace {

using namespace rv;
using rv::game::WorldLook;
using rv::game::WorldTexture;
namespace keys = rv::game::keys;

// A level with a camera and the look script, started with these keys stored.
WorldLook& startLevel(Engine& engine, Scene& scene, const std::map<const char*, int>& stored) {
    // The keys go in before the component exists and before the first frame, so whenever the look
    // reads them during its start they are already there.
    for (auto& [k, v] : stored) engine.prefs().setInt(k, v);
    scene.createNode("Camera")->addComponent<Camera>();
    auto* look = scene.createNode("Look")->addComponent<WorldLook>();
    // One frame lets the look start. Callers check its fields straight after this returns, so its
    // choices must be made within this single frame.
    engine.frame(1.0f / 60);
    return *look;
}

class WorldLookTest : public test::EngineFixture {
protected:
    // Anything a test wants in place at the look's start, such as the screen size or ambient
    // colours, must be set before this call, since it runs the first frame.
    WorldLook& start(const std::map<const char*, int>& stored) { return startLevel(engine, scene, stored); }
};

TEST(WorldLook, StoredKeysWinOverTheLevelsOwnAndTheDevicesChoice) {
    struct Row {
        const char* what;
        std::map<const char*, int> stored;
        int quality, timeOfDay, weather;
        bool shadows;
    } rows[] = {
        {"nothing stored: level 501 is a clear day, a big screen high", {{keys::LevelID, 501}}, 2, 1, 1, true},
        {"the level's own: 504 at dusk", {{keys::LevelID, 504}}, 2, 2, 1, true},
        {"the level's own: 505 by night (no sun to cast)", {{keys::LevelID, 505}}, 2, 3, 1, false},
        {"the level's own: 503 in rain (overcast: no shadows)", {{keys::LevelID, 503}}, 2, 1, 2, false},
        {"forced night and rain", {{keys::LevelID, 501}, {keys::TimeOfDay, 3}, {keys::Weather, 2}}, 2, 3, 2, false},
        {"forced clear over a rainy level", {{keys::LevelID, 503}, {keys::Weather, 1}}, 2, 1, 1, true},
        {"0 keeps the level's own", {{keys::LevelID, 504}, {keys::TimeOfDay, 0}, {keys::Weather, 0}}, 2, 2, 1, true},
        {"low drops the shadows", {{keys::LevelID, 501}, {keys::Quality, 0}}, 0, 1, 1, false},
        {"medium keeps them", {{keys::LevelID, 501}, {keys::Quality, 1}}, 1, 1, 1, true},
        {"values out of range read as not stored",
         {{keys::LevelID, 501}, {keys::Quality, 7}, {keys::TimeOfDay, 9}, {keys::Weather, -1}},
         2,
         1,
         1,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own engine and in-memory store, so no key leaks into the next. With a
        // shared one, the forced night's TimeOfDay of 3 would still be stored for the row after
        // it, which expects 1.
        Engine engine;
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        Scene& scene = engine.scenes().createScene("Level");
        WorldLook& look = startLevel(engine, scene, row.stored);
        EXPECT_EQ(look.quality, row.quality);
        EXPECT_EQ(look.timeOfDay, row.timeOfDay);
        EXPECT_EQ(look.weather, row.weather);
        EXPECT_EQ(look.shadows, row.shadows);
        const RenderSettings& rs = RenderSettings::of(scene);
        EXPECT_EQ(rs.shadows, row.shadows);
        EXPECT_TRUE(rs.sky);
        // Stars need both night and clear weather: level 505 (3, 1) shows them, while the forced
        // night in rain (3, 2) must not.
        EXPECT_EQ(rs.stars > 0.5f, row.timeOfDay == 3 && row.weather == 1);
        EXPECT_EQ(engine.findObjectOfType<game::RainDrops>() != nullptr, row.weather == 2 && row.quality > 0);
        EXPECT_EQ(rs.fogColor, rs.skyHorizon) << "the distance melts into the sky";
    }
}

TEST_F(WorldLookTest, ASmallScreenStartsAtMediumAndSlowFramesStepTheDevicesChoiceDown) {
    // Set before the start, because the quality is picked in the first frame. The reference cast
    // throws if the fixture's device is not a SimDevice.
    dynamic_cast<SimDevice&>(engine.device()).screen = {844, 390};
    WorldLook& look = start({{keys::LevelID, 501}});
    EXPECT_EQ(look.quality, 1);
    run(300, 1.0f / 60);  // fast enough: it stays
    EXPECT_EQ(look.quality, 1);
    // 150 frames of 1/20 s are 7.5 s of slow running, against 5 s of fast frames before, and must
    // bring the quality from 1 to 0.
    run(150, 1.0f / 20);
    EXPECT_EQ(look.quality, 0);
    // The step down has to reach the shadows in mid-run too, not just the quality number.
    EXPECT_FALSE(look.shadows);
    // The default of -1 is no valid quality, so getting it back shows the key is absent.
    EXPECT_EQ(prefs().getInt(keys::Quality, -1), -1) << "the device's choice is never stored";
}

TEST_F(WorldLookTest, AStoredQualityIsKeptWhateverTheFrameTimes) {
    WorldLook& look = start({{keys::LevelID, 501}, {keys::Quality, 2}});
    // About 13 s at 15 frames a second, both slower and longer than the run that lowers an
    // unstored quality.
    run(200, 1.0f / 15);
    EXPECT_EQ(look.quality, 2);
}

TEST_F(WorldLookTest, TheColourEffectsOffKeepsItsWhiteAmbient) {
    RenderSettings& rs = RenderSettings::of(scene);
    const Color white{1, 1, 1, 1};
    // Whitened before the start, so that a look which tinted the ambient would overwrite it and
    // fail the checks.
    rs.ambientSkyColor = rs.ambientEquatorColor = rs.ambientGroundColor = white;
    start({{keys::LevelID, 505}, {keys::ColorFX, 1}});
    EXPECT_EQ(rs.ambientSkyColor, white);
    EXPECT_EQ(rs.ambientGroundColor, white);
}

TEST(WorldTextures, EachPictureIsTheSameBitForBitFromTheSameSeedAndAnotherSeedChangesIt) {
    // The loop relies on the kinds being numbered from 0 without gaps and on Needles being the
    // last; a kind added after it would go unchecked.
    for (int k = 0; k <= static_cast<int>(WorldTexture::Needles); ++k) {
        SCOPED_TRACE(k);
        const auto kind = static_cast<WorldTexture>(k);
        const Image a = game::paintWorldTexture(kind, 5, 64), b = game::paintWorldTexture(kind, 5, 64);
        ASSERT_EQ(a.rgba.size(), 64u * 64u * 4u);
        EXPECT_EQ(a.rgba, b.rgba);
        EXPECT_NE(a.rgba, game::paintWorldTexture(kind, 6, 64).rgba);
        // Not flat: a picture has grain.
        std::uint8_t lo = 255, hi = 0;
        // Steps four bytes a pixel from byte 0, so only the first channel is measured. The limits
        // start reversed, so the first pixel sets both.
        for (std::size_t p = 0; p < a.rgba.size(); p += 4) lo = std::min(lo, a.rgba[p]), hi = std::max(hi, a.rgba[p]);
        EXPECT_GT(hi - lo, 20);
    }
    // The walls' panes: some glow at night (alpha below one), the wall itself does not.
    const Image wall = game::paintWorldTexture(WorldTexture::PlasterUpper, 1, 128);
    std::size_t glowing = 0;
    // Starts at byte 3 to read each pixel's alpha; a value under 128 counts as glowing and adds
    // one.
    for (std::size_t p = 3; p < wall.rgba.size(); p += 4) glowing += wall.rgba[p] < 128;
    // Of 128 x 128 = 16384 pixels, more than 327 and fewer than 5461 must glow, so neither a dark
    // wall nor a mostly glowing one passes.
    EXPECT_GT(glowing, wall.rgba.size() / 4 / 50);
    EXPECT_LT(glowing, wall.rgba.size() / 4 / 3);
}

}  // namespace
