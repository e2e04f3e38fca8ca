/*
 * Turns the raw terrain options into values the renderer can use directly, and lists the fields
 * for reflection.
 */
#include "engine/render/Terrain.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace rv {

const int Terrain::kLiveKind = Engine::newLiveKind();

float Terrain::effectiveDetailDensity() const {
    // Checked before the clamp, which would let NaN through. Infinity gives 0 too, not 1.
    if (!drawTreesAndFoliage || !std::isfinite(detailObjectDensity)) return 0;
    return std::clamp(detailObjectDensity, 0.0f, 1.0f);
}

float Terrain::effectiveTreeDistance() const {
    // An infinite distance counts as 0, so it hides the trees and does not lift the limit.
    if (!drawTreesAndFoliage || !std::isfinite(treeDistance)) return 0;
    return std::max(0.0f, treeDistance);
}

RV_REFLECT(Terrain) {
    c.field("treeDistance", &Terrain::treeDistance);
    c.field("detailObjectDensity", &Terrain::detailObjectDensity);
    c.field("detailObjectDistance", &Terrain::detailObjectDistance);
    c.field("drawTreesAndFoliage", &Terrain::drawTreesAndFoliage);
    c.field("treeRoot", &Terrain::treeRoot);
    c.field("detailRoot", &Terrain::detailRoot);
}

} // namespace rv
