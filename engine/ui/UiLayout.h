#pragma once
// Where every drawn UI element sits this frame: the canvases of all loaded scenes (and the
// persistent scene) in sorting order, each canvas's active nodes depth first, with the placement
// that maps an element's rectangle to canvas units (parents' position, scale and z rotation
// included). Drawing and hit testing both read this list, so what is hit is what is drawn.
#include "engine/base/Math.h"
#include "engine/ui/UiRect.h"

#include <vector>

namespace rv {

class Canvas;
class Engine;
class SceneNode;
class Scene;

/// A 2D affine map: p' = m * p + o.
struct Affine2 {
    glm::mat2 m{1.0f};
    Vec2 o{0.0f};
    Vec2 apply(Vec2 p) const { return m * p + o; }
    Affine2 operator*(const Affine2& inner) const { return {m * inner.m, m * inner.o + o}; }
    /// The inverse map; false when the map squashes to a line or a point (scale 0).
    bool inverse(Affine2& out) const;
    /// Average length scale (square root of the area factor).
    float scale() const;
};

struct UiElement {
    SceneNode* node = nullptr;
    std::size_t canvasIndex = 0;  ///< into UiLayout::canvases()
    Rect rect;                    ///< the element's own rectangle before `toCanvas`
    Affine2 toCanvas;             ///< maps `rect` to canvas units
    /// Corners in canvas units: lower-left, lower-right, upper-right, upper-left.
    void corners(Vec2 out[4]) const;
    /// Whether a point in canvas units lies inside the drawn rectangle.
    bool contains(Vec2 canvasPoint) const;
};

struct UiCanvasEntry {
    Canvas* canvas = nullptr;
    std::size_t firstElement = 0, elementCount = 0;
};

class UiLayout {
public:
    /// Collects the canvases and their elements now: every loaded scene's, the persistent
    /// scene's, then those of `extra` (a host's own overlay that is no part of the game). With
    /// a window size, the canvases are fitted to its shape first (Canvas::fitTo).
    void build(const Engine& engine, const Scene* extra = nullptr, int windowWidth = 0, int windowHeight = 0);
    const std::vector<UiCanvasEntry>& canvases() const { return canvases_; }
    const std::vector<UiElement>& elements() const { return elements_; }

    /// Canvas units to window pixels (origin lower-left): uniform scale to fit the canvas's
    /// rectangle into the window, centred (fitted to the window, it fills it).
    static Affine2 canvasToWindow(const Canvas& canvas, int windowWidth, int windowHeight);

private:
    void visit(SceneNode& node, const Rect& parentRect, const Affine2& parentToCanvas, std::size_t canvasIndex, bool root);
    std::vector<UiCanvasEntry> canvases_;
    std::vector<UiElement> elements_;
};

} // namespace rv
