#include "engine/ui/UiScreenshot.h"

#include "engine/ui/OffscreenGl.h"
#include "engine/ui/UiPainter.h"

namespace rv {

namespace {

struct Capture {
    std::unique_ptr<OffscreenGl> gl;
    std::unique_ptr<UiPainter> painter;
    std::string error;
    bool tried = false;
    UiScreenshot::SceneDrawer drawer;
    std::size_t drawCalls = 0;
};

// Kept for the life of the process: tearing down a GL context from a static destructor can
// run after the driver has unloaded.
Capture& state() {
    static Capture* c = new Capture();
    return *c;
}

} // namespace

std::optional<Image> UiScreenshot::capture(const Engine& engine, int width, int height, std::string* error) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        if (error) *error = "screenshot size must be 1..8192 pixels each way";
        return std::nullopt;
    }
    Capture& c = state();
    if (!c.gl && !c.tried) {
        c.tried = true;
        c.gl = OffscreenGl::create(width, height, &c.error);
        if (c.gl) c.painter = std::make_unique<UiPainter>();
    }
    if (!c.gl) {
        if (error) *error = "no offscreen OpenGL: " + c.error;
        return std::nullopt;
    }
    c.gl->makeCurrent();
    c.gl->resize(width, height);
    c.gl->clear({0.11f, 0.13f, 0.16f, 1});
    if (c.drawer) {
        c.drawer(width, height);
        c.gl->bind();  // the UI goes on top, into the same target
    }
    c.painter->paint(engine, width, height);
    c.drawCalls = c.painter->stats().drawCalls;
    return c.gl->readPixels();
}

void UiScreenshot::setSceneDrawer(SceneDrawer drawer) { state().drawer = std::move(drawer); }
const UiScreenshot::SceneDrawer& UiScreenshot::sceneDrawer() { return state().drawer; }
std::size_t UiScreenshot::lastUiDrawCalls() { return state().drawCalls; }

} // namespace rv
