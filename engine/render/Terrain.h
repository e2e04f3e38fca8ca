#pragma once
// Drawing settings of a landscape: how far trees are drawn and how dense and far the detail
// objects (grass) are. The renderer reads them each frame; options scripts change them.
// The trees are the renderers under `treeRoot`, the detail objects those under `detailRoot`:
// a tree is drawn while the camera is within treeDistance of it; each detail object is drawn
// while within detailObjectDistance and when its share of the density lets it (the renderer
// keeps a stable subset, so density 0.3 draws the same 30 % every frame).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneNode.h"

namespace rv {

class Terrain : public Component {
public:
    /// Listed by the engine while active and enabled (the renderer reads the list each frame).
    static const int kLiveKind;
    int liveKind() const override { return kLiveKind; }

    float treeDistance = 5000;         ///< world units; 0 draws no trees
    float detailObjectDensity = 1;     ///< 0..1 share of detail objects drawn (clamped when drawn)
    float detailObjectDistance = 80;   ///< world units
    bool drawTreesAndFoliage = true;   ///< false hides trees and detail objects alike
    Ref<SceneNode> treeRoot;           ///< parent of the tree objects (none: no trees)
    Ref<SceneNode> detailRoot;         ///< parent of the detail (grass) objects (none: no grass)

    /// Density as the renderer uses it: clamped to 0..1, 0 when foliage is off.
    float effectiveDetailDensity() const;
    /// Tree distance as the renderer uses it: 0 when foliage is off or the value is negative.
    float effectiveTreeDistance() const;
};

} // namespace rv
