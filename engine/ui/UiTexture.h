#pragma once
// A picture the UI painter draws from: a glyph atlas page (one channel, drawn as white with
// that alpha) or a sprite (RGBA). Pixel rows run top to bottom. The painter keeps the GPU copy
// and uploads again when `version` grows.
#include <atomic>
#include <cstdint>
#include <vector>

namespace rv {

struct UiTexture {
    UiTexture() : id(nextId()) {}
    UiTexture(int w, int h, int ch) : width(w), height(h), channels(ch), pixels(static_cast<std::size_t>(w) * h * ch), id(nextId()) {}

    int width = 0, height = 0;
    int channels = 4;  ///< 1 (alpha coverage) or 4 (RGBA)
    std::vector<std::uint8_t> pixels;
    /// Rows held in `pixels`, from the top; -1: all `height`. A glyph atlas page holds only the
    /// rows it has filled so far (the rest is never drawn from), so an empty page costs little.
    int rows = -1;
    int rowsHeld() const { return rows < 0 ? height : rows; }
    std::uint64_t version = 1;
    const std::uint64_t id;  ///< unique per texture for the life of the process

private:
    static std::uint64_t nextId() {
        static std::atomic<std::uint64_t> n{1};
        return n++;
    }
};

} // namespace rv
