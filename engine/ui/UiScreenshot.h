#pragma once
// A picture of the current frame without a window: the 3D scene (when a scene drawer is set)
// and the user interface, drawn into an offscreen GL target of the given size.
#include "engine/render/ImageCodec.h"

#include <functional>
#include <optional>
#include <string>

namespace rv {

class Engine;

class UiScreenshot {
public:
    /// Draws the frame and returns its pixels (rows top to bottom); nullopt and the reason in
    /// `error` when no offscreen GL is available or the size is out of range (1..8192).
    static std::optional<Image> capture(const Engine& engine, int width, int height, std::string* error = nullptr);
    /// Draws the 3D scene into the bound framebuffer of width × height pixels before the UI
    /// (the renderer sets it); without one the frame is cleared to the background colour.
    using SceneDrawer = std::function<void(int width, int height)>;
    static void setSceneDrawer(SceneDrawer drawer);
    static const SceneDrawer& sceneDrawer();
    /// Draw calls of the UI in the last capture.
    static std::size_t lastUiDrawCalls();
};

} // namespace rv
