#pragma once
// A backend for headless runs: draws nothing and counts the draw calls it would issue, so
// visibility, notifications and the batching figures work without a GPU.
#include "engine/render/RenderBackend.h"

namespace rv {

class NullRenderBackend : public RenderBackend {
public:
    explicit NullRenderBackend(int width = 1280, int height = 720) : width_(width), height_(height) {}
    const char* name() const override { return "null"; }
    bool drawsPixels() const override { return false; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void beginFrame() override {}
    std::size_t drawCamera(const CameraView&, const Environment&, std::span<const DrawItem> items,
                           std::span<const Mat4>) override {
        return items.size();
    }
    void setColorEffect(const ColorEffect&) override {}
    std::size_t drawOverlay(std::span<const OverlayQuad> quads) override { return quads.empty() ? 0 : 1; }
    void endFrame() override {}
    std::optional<Image> readPixels() override { return std::nullopt; }

private:
    int width_, height_;
};

} // namespace rv
