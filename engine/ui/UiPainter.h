#pragma once
// Draws the user interface with OpenGL 3.3 core into the current context: every canvas of the
// loaded scenes and the persistent scene, in sorting order, each in hierarchy order; per node
// its image (plain colour or sprite, tinted, alpha with the cross-fade, horizontal fill,
// preserved aspect; a button's pressed and disabled looks tint its target image), then its
// text, then the caret of a focused input field. Canvases scale uniformly to fit the window,
// centred.
//
// build() does all the work that needs no GL (layout, text, quads, batches) so it runs in
// headless tests and benchmarks; draw() uploads and issues the draw calls. Consecutive quads
// on one texture share a draw call. Quads that would not change a pixel (no alpha) are left
// out; a plain rectangle covering a large share of the window is drawn without a texture read,
// and without blending when it is opaque, in a draw of its own.
#include "engine/base/Math.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTexture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rv {

class Engine;
class Scene;

struct UiPaintStats {
    std::size_t canvases = 0;
    std::size_t quads = 0;
    std::size_t drawCalls = 0;
    std::vector<std::size_t> drawCallsPerCanvas;  ///< in drawing order
};

class UiPainter {
public:
    UiPainter();
    /// Frees the GL objects; the context they were made in must be current if draw() ran.
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    /// Lays out the frame for a window of width × height pixels (no GL calls).
    void build(const Engine& engine, int width, int height, const Scene* extra = nullptr);
    /// Draws what build() made into the bound framebuffer (viewport 0, 0, width, height).
    /// Leaves blending on and depth test off.
    void draw();
    void paint(const Engine& engine, int width, int height) {
        build(engine, width, height);
        draw();
    }
    /// Frees the GL objects now (with their context current).
    void releaseGl();

    const UiPaintStats& stats() const { return stats_; }
    const UiLayout& layout() const { return layout_; }

    /// Tints of a button's target image (multiplied into its colour). A disabled button stays
    /// opaque, only darker: a see-through one let the 3D scene behind show through its label.
    static constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    static constexpr Color kDisabledTint{0.55f, 0.55f, 0.55f, 1.0f};
    /// Caret blink: shown for the first half of each period (real seconds).
    static constexpr double kCaretBlinkPeriod = 1.0;

    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Batch {
        const UiTexture* texture = nullptr;  ///< nullptr: the white texture
        std::size_t firstQuad = 0, quadCount = 0;
        bool plain = false;   ///< the quads' colour alone, no texture
        bool opaque = false;  ///< every quad fully opaque: drawn without blending
    };
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }

private:
    struct Gl;
    void addQuad(const UiTexture* texture, const Vec2 corners[4], Vec4 uv, Color color);
    void addPlainQuad(const Vec2 corners[4], Color color);
    void paintImage(const UiElement& e, const Affine2& toWindow, Color tint);
    void paintText(const UiElement& e, const Affine2& toWindow, bool caret);

    UiLayout layout_;
    UiPaintStats stats_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<std::shared_ptr<const UiTexture>> frameSprites_;  // kept alive until draw()
    int width_ = 0, height_ = 0;
    double now_ = 0;
    std::unique_ptr<Gl> gl_;
};

} // namespace rv
