/*
 * Flattens the canvas trees into one element array, in paint order. The build step gathers the
 * outermost canvases, sorts and fits them, then walks each tree, handing every node its parent's
 * unscaled rectangle and accumulated map. Each canvas entry marks a contiguous run of elements, so
 * a consumer can walk one canvas by index. The entries hold raw node and canvas pointers, so the
 * list must be rebuilt after nodes are destroyed.
 */
#include "engine/ui/UiLayout.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace rv {

bool Affine2::inverse(Affine2& out) const {
    float det = glm::determinant(m);
    // The limit applies to the area factor, not the length scale; on failure the output is left
    // untouched.
    if (std::fabs(det) < 1e-12f) return false;
    out.m = glm::inverse(m);
    out.o = -(out.m * o);
    return true;
}

float Affine2::scale() const { return std::sqrt(std::fabs(glm::determinant(m))); }

void UiElement::corners(Vec2 out[4]) const {
    out[0] = toCanvas.apply({rect.x, rect.y});
    out[1] = toCanvas.apply({rect.x + rect.w, rect.y});
    out[2] = toCanvas.apply({rect.x + rect.w, rect.y + rect.h});
    out[3] = toCanvas.apply({rect.x, rect.y + rect.h});
}

// Testing in the element's own space keeps the hit exact for turned rectangles; a collapsed
// element contains nothing.
bool UiElement::contains(Vec2 canvasPoint) const {
    Affine2 inv;
    if (!toCanvas.inverse(inv)) return false;
    return rect.contains(inv.apply(canvasPoint));
}

Affine2 UiLayout::canvasToWindow(const Canvas& canvas, int windowWidth, int windowHeight) {
    const Rect r = canvas.rect();
    float rw = r.w, rh = r.h;
    // The tighter axis decides: a 1280x720 canvas in a 1600x720 window gets scale 1 and an offset
    // of (160, 0).
    float s = std::min(static_cast<float>(windowWidth) / rw, static_cast<float>(windowHeight) / rh);
    Affine2 a;
    a.m = glm::mat2(s);
    a.o = {(static_cast<float>(windowWidth) - rw * s) * 0.5f, (static_cast<float>(windowHeight) - rh * s) * 0.5f};
    return a;
}

void UiLayout::build(const Engine& engine, const Scene* extra, int windowWidth, int windowHeight) {
    canvases_.clear();
    elements_.clear();
    // Root canvases only: a canvas under another canvas is drawn with its parent, in place.
    std::vector<Canvas*> roots;
    auto collect = [&](const Scene& scene) {
        for (auto& r : scene.roots()) {
            std::vector<Canvas*> found;
            r->getComponentsInChildren<Canvas>(found);
            for (Canvas* c : found) {
                bool nested = false;
                for (SceneNode* p = c->node().parent(); p && !nested; p = p->parent())
                    nested = p->getComponent<Canvas>() != nullptr;
                if (!nested) roots.push_back(c);
            }
        }
    };
    engine.forEachScene([&](Scene& scene) { collect(scene); });
    if (extra) collect(*extra);
    // Stability keeps canvases of equal order in the sequence they were collected.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots) {
        // Canvases nested below a disabled one vanish too, since they were never collected as
        // roots.
        if (!c->enabled()) continue;
        c->fitTo(windowWidth, windowHeight);
        UiCanvasEntry entry{c, elements_.size(), 0};
        canvases_.push_back(entry);
        visit(c->node(), c->rect(), Affine2{}, canvases_.size() - 1, true);
        canvases_.back().elementCount = elements_.size() - canvases_.back().firstElement;
    }
}

void UiLayout::visit(SceneNode& node, const Rect& parentRect, const Affine2& parentToCanvas, std::size_t canvasIndex,
                     bool root) {
    if (!node.activeSelf()) return;
    UiElement e;
    e.node = &node;
    e.canvasIndex = canvasIndex;
    if (root) {
        // A screen canvas fills the reference area whatever its own transform says.
        e.rect = parentRect;
        e.toCanvas = parentToCanvas;
    } else {
        const Vec3& lp = node.localPosition();
        Rect r = parentRect;
        if (auto* ui = node.getComponent<UiRect>()) {
            // A negative size is an inset from the parent: -40 in a parent 800 wide gives 760.
            float w = ui->size.x < 0 ? parentRect.w + ui->size.x : ui->size.x;
            float h = ui->size.y < 0 ? parentRect.h + ui->size.y : ui->size.y;
            float cx = parentRect.x + parentRect.w * ui->anchor.x + lp.x;
            float cy = parentRect.y + parentRect.h * ui->anchor.y + lp.y;
            r = {cx - w / 2, cy - h / 2, w, h};
        } else {
            r.x += lp.x;
            r.y += lp.y;
        }
        e.rect = r;
        // Scale and turn about the element's centre.
        Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        const Vec3& s = node.localScale();
        const Quat& q = node.localRotation();
        float angle = 2.0f * std::atan2(q.z, q.w);  // the turn about z; UI elements turn in the plane only
        float cs = std::cos(angle), sn = std::sin(angle);
        glm::mat2 rot(cs, sn, -sn, cs);
        glm::mat2 local = rot * glm::mat2(s.x, 0, 0, s.y);
        // This offset keeps the centre fixed: with centre (100, 50) and scale 2 it is (-100, -50),
        // so the centre maps to itself.
        Affine2 l{local, c - local * c};
        e.toCanvas = parentToCanvas * l;
    }
    elements_.push_back(e);
    Rect rect = e.rect;
    Affine2 toCanvas = e.toCanvas;
    // Parents precede their children in the list, so children paint over them.
    for (auto& child : node.children()) visit(*child, rect, toCanvas, canvasIndex, false);
}

} // namespace rv
