#pragma once
// Drawing settings of a landscape: how far trees are drawn and how dense and far the detail
// objects (grass) are. The renderer reads them each frame; options scripts change them.
#include "engine/core/Component.h"

namespace rv {

class Terrain : public Component {
public:
    float treeDistance = 5000;         ///< world units; 0 draws no trees
    float detailObjectDensity = 1;     ///< 0..1 share of detail objects drawn (clamped when drawn)
    float detailObjectDistance = 80;   ///< world units
    bool drawTreesAndFoliage = true;   ///< false hides trees and detail objects alike

    /// Density as the renderer uses it: clamped to 0..1, 0 when foliage is off.
    float effectiveDetailDensity() const;
    /// Tree distance as the renderer uses it: 0 when foliage is off or the value is negative.
    float effectiveTreeDistance() const;
};

} // namespace rv
