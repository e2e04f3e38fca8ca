#pragma once
// A picture of the current frame without a window: the user interface drawn into an offscreen
// GL target of the given size, over a picture of the 3D scene when one is given.
#include "engine/render/ImageCodec.h"

#include <optional>
#include <string>

namespace rv {

class Engine;

class UiScreenshot {
public:
    /// Draws the frame and returns its pixels (rows top to bottom); nullopt and the reason in
    /// `error` when no offscreen GL is available or the size is out of range (1..8192).
    /// `scene` (rows top to bottom, the same size) is drawn first; without it the frame starts
    /// from the background colour.
    static std::optional<Image> capture(const Engine& engine, int width, int height, std::string* error = nullptr,
                                        const Image* scene = nullptr);
    /// Draw calls of the UI in the last capture.
    static std::size_t lastUiDrawCalls();
};

} // namespace rv
