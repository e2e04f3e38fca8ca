// Per-scene render settings and the option-driven data components.
#include "engine/core/Engine.h"
#include "engine/core/SceneFile.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;

// find only looks and gives null while scene A has no settings, whereas of creates them on its
// first call and returns the same object afterwards, so the find check has to come before the
// first of. Scene B gets its component from the built text, and of hands that one back instead of
// adding a second.
TEST(RenderSettings, OnePerSceneCreatedOnDemandOrFromTheFile) {
    Engine engine;
    Scene& a = engine.scenes().createScene("A");
    EXPECT_EQ(RenderSettings::find(a), nullptr);
    RenderSettings& rs = RenderSettings::of(a);
    EXPECT_EQ(&RenderSettings::of(a), &rs) << "created once";
    EXPECT_FALSE(rs.fog);

    std::string error;
    // Parsing and building are separate steps: the parsed result belongs to no scene until build
    // puts its nodes into B.
    auto parsed = SceneFile::parseText(R"({"nodes":[{"name":"RenderSettings","components":[
        {"type":"RenderSettings","fog":true,"fogDensity":0.02,"ambientIntensity":1.3,
         "ambientSkyColor":[0.1,0.2,0.3,1]}]}]})", "rs.json", &error);
    ASSERT_TRUE(parsed) << error;
    Scene& b = engine.scenes().createScene("B");
    ASSERT_TRUE(SceneFile::build(parsed, b, &error)) << error;
    RenderSettings& fromFile = RenderSettings::of(b);
    EXPECT_TRUE(fromFile.fog);
    EXPECT_FLOAT_EQ(fromFile.ambientIntensity, 1.3f);
    EXPECT_EQ(fromFile.ambientSkyColor, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_NE(&fromFile, &rs) << "scenes do not share settings";
}

// Density is held to 0..1 and a negative distance becomes 0, while switching foliage off zeroes
// both. The NaN row matters because NaN fails each comparison, so a plain clamp would let it
// through; here it must come out as 0.
TEST(Terrain, EffectiveValuesClampAndFollowTheFoliageSwitch) {
    Engine engine;
    auto* t = engine.scenes().createScene("T").createNode("Terrain")->addComponent<Terrain>();
    struct Row { float density, tree; bool foliage; float wantDensity, wantTree; } rows[] = {
        {0.3f, 230, true, 0.3f, 230}, {1.5f, -4, true, 1, 0}, {0.7f, 230, false, 0, 0}, {std::nanf(""), 10, true, 0, 10}};
    // One component serves the four rows, so each row sets all three inputs and nothing carries
    // over.
    for (auto r : rows) {
        t->detailObjectDensity = r.density;
        t->treeDistance = r.tree;
        t->drawTreesAndFoliage = r.foliage;
        EXPECT_FLOAT_EQ(t->effectiveDetailDensity(), r.wantDensity);
        EXPECT_FLOAT_EQ(t->effectiveTreeDistance(), r.wantTree);
    }
}

TEST(ColorGrading, AppliedOnlyWhileEnabledOnAnActiveNode) {
    Engine engine;
    auto* g = engine.scenes().createScene("C").createNode("Camera")->addComponent<ColorGrading>();
    EXPECT_TRUE(g->applied());
    g->setEnabled(false);
    EXPECT_FALSE(g->applied());
    // Enabled again first, so that the inactive node alone explains the last result.
    g->setEnabled(true);
    g->node().setActive(false);
    EXPECT_FALSE(g->applied());
}

} // namespace
