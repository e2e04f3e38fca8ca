// The game in a browser page: the same engine, scripts and harness as `roadvane play` and
// `roadvane sim`, on the browser's platform layer. One WebGL2 canvas; the frame loop runs on
// requestAnimationFrame; mouse, touch (several fingers at once), keys and tilt go into the same
// UI input and device as on the desktop; the saved progress lives in /data, a folder the page
// keeps in IndexedDB (see site/roadvane-page.js).
//
// The page passes its options as program arguments: "--harness" starts the game as
// `roadvane sim` does (simulated device, canned web answers, silent), driven only by
// window.roadvane.command; without it the game plays, and a command, once one arrives, takes
// the frame loop over with the harness's fixed frame time.
#include "app/SimHarness.h"
#include "app/UiOverlayContext.h"
#include "app/web/WebKeys.h"

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/web/WebGlContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiPainter.h"
#include "game/level/InGameCanvasManager.h"
#include "game/vehicle/DesktopInput.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rv::app {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kLongestFrame = 0.1;  // seconds: a tab that slept does not jump the game ahead

// The page's side of things (site/roadvane-page.js): messages, wake lock, the flush of /data.
EM_JS(void, pageNoWebGl, (const char* reason), { Module.roadvanePage.noWebGl(UTF8ToString(reason)); });
EM_JS(void, pageReady, (int harness), { Module.roadvanePage.ready(!!harness); });
EM_JS(void, pageDriving, (int driving), { Module.roadvanePage.driving(!!driving); });
EM_JS(void, pageFlush, (), { Module.roadvanePage.flush(); });
EM_JS(void, pageStopped, (const char* what), { Module.roadvanePage.stopped(UTF8ToString(what)); });
EM_JS(void, pageClosed, (), { Module.roadvanePage.closed(); });
// Emscripten's OpenAL plays through Web Audio contexts; the page starts, stops and resumes them.
EM_JS(void, pageAudioRunning, (int running), {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (!c || !c.audioCtx) continue;
        if (running) c.audioCtx.resume(); else c.audioCtx.suspend();
    }
});

// While the harness runs many frames in one command, drawing each one would cost most of the
// time and show nothing (the page presents only when the command returns): frames are drawn at
// most every kDrawEvery seconds then, and the command's last state is drawn at its end.
class PacedBackend : public RenderBackend {
public:
    static constexpr double kDrawEveryMs = 100;
    explicit PacedBackend(std::unique_ptr<GlRenderBackend> inner) : inner_(std::move(inner)) {}
    const char* name() const override { return inner_->name(); }
    bool drawsPixels() const override { return inner_->drawsPixels(); }
    int width() const override { return inner_->width(); }
    int height() const override { return inner_->height(); }
    void beginFrame() override {
        const double now = emscripten_get_now();
        drawing_ = !paced || now - lastDrawMs_ >= kDrawEveryMs;
        if (!drawing_) return;
        lastDrawMs_ = now;
        inner_->beginFrame();
    }
    std::size_t drawCamera(const CameraView& view, const Environment& env, std::span<const DrawItem> items,
                           std::span<const Mat4> models) override {
        return drawing_ ? inner_->drawCamera(view, env, items, models) : items.size();
    }
    void drawShadows(const ShadowView& view, std::span<const DrawItem> items, std::span<const Mat4> models) override {
        if (drawing_) inner_->drawShadows(view, items, models);
    }
    void warmUp(const CameraView& view, const Environment& env, std::span<const DrawItem> items,
                std::span<const Mat4> models) override {
        if (drawing_) inner_->warmUp(view, env, items, models);
    }
    void setColorEffect(const ColorEffect& effect) override { inner_->setColorEffect(effect); }
    std::size_t drawOverlay(std::span<const OverlayQuad> quads) override {
        return drawing_ ? inner_->drawOverlay(quads) : (quads.empty() ? 0 : 1);
    }
    void endFrame() override {
        if (drawing_) inner_->endFrame();
    }
    void finish() override { inner_->finish(); }
    void setVSync(int count) override { inner_->setVSync(count); }
    std::optional<Image> readPixels() override { return inner_->readPixels(); }
    /// Whether the last frame was drawn.
    bool drewLast() const { return drawing_; }
    bool paced = false;

private:
    std::unique_ptr<GlRenderBackend> inner_;
    bool drawing_ = true;
    double lastDrawMs_ = 0;
};

struct WebApp {
    bool harnessMode = false;
    bool harnessDriving = false;  // a command arrived: frames run only by commands from now on
    std::unique_ptr<SimHarness> harness;
    std::unique_ptr<WebGlContext> bareContext;  // when the engine has no renderer
    UiOverlayContext* context = nullptr;         // owned by the renderer's backend
    PacedBackend* backend = nullptr;            // owned by the renderer
    UiPainter painter;
    std::unique_ptr<UiInput> input;
    struct Finger {
        int pointer = 0;
        double lastX = 0;  // CSS pixels, for the pointer axis
    };
    std::map<long, Finger> fingers;  // touch identifier → its UI pointer
    int nextPointerId = 1;
    float pointerDelta = 0;
    double lastFrameMs = 0;
    std::int64_t frameAtPrepare = 0;  // the frame count when the frame (or command) began
    bool hidden = false;
    bool pausedAudioBeforeHide = false;
    int driving = -1;
    std::string answer;  // the last command's answer, handed to JavaScript
    std::string status;

    Engine& engine() { return harness->host().engine(); }
    SystemDevice* device() { return dynamic_cast<SystemDevice*>(&engine().device()); }

    void drawableSize(int& w, int& h) const {
        w = h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        w = std::max(1, w);
        h = std::max(1, h);
    }

    void drawUi(int w, int h) {
        painter.build(engine(), w, h, nullptr);
        painter.draw();
    }

    // Window pixels, lower-left origin, from CSS pixels relative to the canvas.
    Vec2 canvasPoint(double cssX, double cssY) {
        double cssW = 1, cssH = 1;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        int w = 1, h = 1;
        drawableSize(w, h);
        const double sx = w / std::max(1.0, cssW), sy = h / std::max(1.0, cssH);
        return {static_cast<float>(cssX * sx), static_cast<float>(h - cssY * sy)};
    }

    // Before each frame: the canvas size into the device and the UI input.
    void prepareFrame() {
        int w = 1, h = 1;
        drawableSize(w, h);
        if (SystemDevice* d = device()) {
            d->screen = {w, h};
            d->pointerX = pointerDelta * 0.1f;  // a mouse axis counts a tenth of a unit per pixel
        }
        pointerDelta = 0;
        frameAtPrepare = engine().time.frameCount;
        input->setWindowSize(w, h);
        input->tick();
    }

    // After each frame: nothing drew (no renderer, or a scene without a camera) → the UI alone;
    // a command that ran no frame leaves the picture as it is; the wake lock follows the driving
    // panel; the saved progress goes to IndexedDB when it changed.
    void finishFrame() {
        const bool framesRan = engine().time.frameCount != frameAtPrepare;
        if ((!context || !context->shown) && (bareContext || framesRan)) {
            if (bareContext) bareContext->makeCurrent();
            int w = 1, h = 1;
            drawableSize(w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, w, h);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            drawUi(w, h);
        }
        if (context) context->shown = false;
        int nowDriving = drivingPanelUp() ? 1 : 0;
        if (nowDriving != driving) pageDriving(driving = nowDriving);
        saveProgress();
    }

    // The frame's writes into the store's file in one commit (the store saves only on flush()
    // here, and logs when it cannot), then the folder into IndexedDB when that changed it.
    void saveProgress() {
        engine().prefs().flush();
        pageFlush();
    }

    bool drivingPanelUp() {
        auto* menus = game::InGameCanvasManager::instance.get();
        Canvas* panel = menus ? menus->mainCanvas.get() : nullptr;
        return panel && panel->node().activeInHierarchy() && engine().time.timeScale > 0;
    }

    void frame() {
        const double now = emscripten_get_now();
        if (harnessMode || harnessDriving || hidden) {
            lastFrameMs = now;
            return;
        }
        const double dt = lastFrameMs == 0 ? 1.0 / 60.0 : std::min(kLongestFrame, (now - lastFrameMs) / 1000.0);
        lastFrameMs = now;
        prepareFrame();
        if (engine().scenes().activeScene() == nullptr && engine().time.frameCount == 0) {
            // The launch: the harness's first frame loads the start scene, as `roadvane sim` does.
            harness->handleLine(R"({"do":"frames","n":1})");
        } else {
            engine().frame(static_cast<float>(dt));
        }
        finishFrame();
        closeWhenQuit();
    }

    // A page cannot close its own tab: the game asked to quit (the main menu's EXIT), so the
    // frames stop, the progress is saved and the page says the game is closed.
    bool closed = false;
    void closeWhenQuit() {
        if (closed || !engine().device().quitRequested()) return;
        closed = true;
        log("page: the game asked to quit; the page shows it closed");
        AudioSystem::setMasterPause(true);
        pageAudioRunning(0);
        saveProgress();
        emscripten_cancel_main_loop();
        pageClosed();
    }

    // The page went to the background: the level's own pause menu (when driving), and silence.
    void setHidden(bool on) {
        if (on == hidden) return;
        hidden = on;
        if (on) {
            if (auto* menus = game::InGameCanvasManager::instance.get(); menus && drivingPanelUp()) menus->PauseMenu();
            pausedAudioBeforeHide = AudioSystem::masterPause();
            AudioSystem::setMasterPause(true);
            input->cancelPointers();
            fingers.clear();
            game::DesktopInput::clear();
            pageAudioRunning(0);
            saveProgress();
        } else {
            AudioSystem::setMasterPause(pausedAudioBeforeHide);
            pageAudioRunning(1);
            lastFrameMs = 0;
        }
    }
};

WebApp* page = nullptr;  // the one game of this page

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    Vec2 p = page->canvasPoint(e->targetX, e->targetY);
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN: page->input->pointerDown(0, p); break;
    case EMSCRIPTEN_EVENT_MOUSEUP: page->input->pointerUp(0, p); break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        page->pointerDelta += static_cast<float>(e->movementX);
        if (e->buttons & 1) page->input->pointerMove(0, p);
        break;
    default: break;
    }
    return EM_TRUE;
}

// Every finger is its own pointer, so gas and steering can be held at once.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Vec2 p = page->canvasPoint(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            int id = page->nextPointerId++;
            page->fingers[t.identifier] = {id, static_cast<double>(t.targetX)};
            page->input->pointerDown(id, p);
            continue;
        }
        auto it = page->fingers.find(t.identifier);
        if (it == page->fingers.end()) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            // One finger alone also moves the pointer axis, as a mouse does.
            if (page->fingers.size() == 1)
                page->pointerDelta += page->canvasPoint(t.targetX, 0).x - page->canvasPoint(it->second.lastX, 0).x;
            it->second.lastX = t.targetX;
            page->input->pointerMove(it->second.pointer, p);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
            page->input->pointerUp(it->second.pointer, p);
            page->fingers.erase(it);
        } else {  // cancelled: let go without clicking
            page->input->pointerUp(it->second.pointer, {-1e6f, -1e6f});
            page->fingers.erase(it);
        }
    }
    return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const std::string key = web::gameKeyName(e->code, e->key);
    if (!down) {
        // Releases always go through, so a key held while a field took the focus lets go.
        if (!key.empty()) game::DesktopInput::setKey(key, false);
        return key.empty() ? EM_FALSE : EM_TRUE;
    }
    if (page->input->editing()) {
        if (std::strcmp(e->key, "Backspace") == 0) page->input->backspace();
        else if (std::strcmp(e->key, "Enter") == 0 || std::strcmp(e->key, "Escape") == 0) page->input->submit();
        else if (!e->ctrlKey && !e->metaKey && std::strlen(e->key) > 0 && std::strlen(e->key) <= 4 &&
                 static_cast<unsigned char>(e->key[0]) >= 0x20)
            page->input->textInput(e->key);  // one character (UTF-8) in `key`
        return EM_TRUE;
    }
    if (std::strcmp(e->key, "Escape") == 0) {
        if (!e->repeat)
            if (auto* menus = game::InGameCanvasManager::instance.get()) {
                UiButton* resume = menus->resumeButton.get();
                if (page->drivingPanelUp()) menus->PauseMenu();
                else if (resume && resume->node().activeInHierarchy() && resume->canBePressed()) resume->click();
            }
        return EM_TRUE;
    }
    if (key.empty()) return EM_FALSE;  // the browser's own keys (reload, zoom, …) keep working
    game::DesktopInput::setKey(key, true);
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    page->setHidden(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    page->input->cancelPointers();
    page->fingers.clear();
    game::DesktopInput::clear();
    return EM_FALSE;
}

void frameCallback() {
    try {
        page->frame();
    } catch (const std::exception& e) {
        // What went wrong, on the page and in the log, rather than a bare exception number.
        log(std::string("page: the game stopped: ") + e.what());
        emscripten_cancel_main_loop();
        pageStopped(e.what());
    }
}

} // namespace
} // namespace rv::app

using rv::app::page;

extern "C" {

/// One harness command line in, its answer line out (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* roadvane_command(const char* line) {
    if (!page || !page->harness) return R"({"ok":false,"error":"the game is not running"})";
    if (!page->harnessDriving && !page->harnessMode) {
        page->harnessDriving = true;  // the harness's fixed frame time from now on
        rv::log("page: the harness drives the frames from now on");
    }
    page->prepareFrame();
    if (page->backend) page->backend->paced = true;
    page->answer = page->harness->handleLine(line ? line : "");
    if (page->backend) {
        page->backend->paced = false;
        // The state the command left, on screen (the culling and its notifications run again).
        if (!page->backend->drewLast())
            if (auto* renderer = page->engine().system<rv::Renderer>()) renderer->renderFrame();
    }
    page->finishFrame();
    page->closeWhenQuit();
    return page->answer.c_str();
}

/// For the page's own measures, without taking the frames over: {"scene":…,"frame":…}, and
/// "position":[x,y,z] (world) of the node at `path` when one is given and found.
EMSCRIPTEN_KEEPALIVE const char* roadvane_status(const char* path) {
    if (!page || !page->harness) return "{}";
    rv::Scene* active = page->engine().scenes().activeScene();
    page->status = std::string(R"({"scene":")") + (active ? active->name() : "") + R"(","frame":)" +
                   std::to_string(page->engine().time.frameCount);
    if (rv::SceneNode* n = path && *path ? page->engine().findNode(path) : nullptr) {
        const rv::Vec3 p = n->position();
        page->status +=
            R"(,"position":[)" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
    }
    page->status += "}";
    return page->status.c_str();
}

/// Tilt from the page (devicemotion / deviceorientation): gravity in g along the screen's axes
/// (x right, y up, z towards the viewer), as the desktop's keyboard tilt gives it.
EMSCRIPTEN_KEEPALIVE void roadvane_set_tilt(float x, float y, float z) {
    if (!page || !page->harness) return;
    if (rv::SystemDevice* d = page->device(); d && !dynamic_cast<rv::SimDevice*>(d)) d->tilt = {x, y, z};
}

/// Why tilt steering cannot work in this browser ("" once motion events arrive); the menus
/// offer tilt only without a reason.
EMSCRIPTEN_KEEPALIVE void roadvane_set_tilt_state(const char* why) {
    if (!page || !page->harness) return;
    if (rv::SystemDevice* d = page->device(); d && !dynamic_cast<rv::SimDevice*>(d)) d->tiltOff = why ? why : "";
}

} // extern "C"

namespace rv::app {
namespace {
int start(int argc, char** argv);
}
} // namespace rv::app

int main(int argc, char** argv) {
    try {
        return rv::app::start(argc, argv);
    } catch (const std::exception& e) {
        rv::log(std::string("page: the game could not start: ") + e.what());
        rv::app::pageStopped(e.what());
        return 1;
    }
}

namespace rv::app {
namespace {

int start(int argc, char** argv) {
    page = new WebApp();
    SimOptions options;
    options.host.dataDir = "/data";
    bool consoleLog = false;  // the engine's log on the browser's console (?log): for debugging only
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--harness") page->harnessMode = true;
        else if (a == "--scene" && i + 1 < argc) options.startScene = std::atoi(argv[++i]);
        else if (a == "--log") consoleLog = true;
        else if (a == "--seed" && i + 1 < argc) options.host.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    }
    options.host.simulatedDevice = page->harnessMode;
    options.host.loadsInStep = page->harnessMode;  // a played page keeps the background read
    if (!page->harnessMode) options.host.seed = static_cast<std::uint32_t>(emscripten_get_now() * 1000.0);
    Log::setEcho(consoleLog);

    std::string error;
    auto gl = WebGlContext::create(kCanvas, page->harnessMode, &error);
    if (!gl) {
        pageNoWebGl(error.c_str());
        return 0;
    }
    int w = 1, h = 1;
    page->drawableSize(w, h);
    options.host.screenWidth = w;
    options.host.screenHeight = h;
    page->harness = std::make_unique<SimHarness>(options);
    Engine& engine = page->engine();
    page->input = std::make_unique<UiInput>(engine);
    if (Renderer* renderer = engine.system<Renderer>()) {
        auto ctx = std::make_unique<UiOverlayContext>(std::move(gl), [](int cw, int ch) { page->drawUi(cw, ch); });
        page->context = ctx.get();
        auto backend = std::make_unique<PacedBackend>(std::make_unique<GlRenderBackend>(std::move(ctx), w, h));
        page->backend = backend.get();
        renderer->setBackend(std::move(backend));
    } else {
        page->bareContext = std::move(gl);
    }
    if (const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) log(std::string("page: GL renderer ") + r);

    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onBlur);

    pageReady(page->harnessMode ? 1 : 0);
    // requestAnimationFrame; main returns and the page keeps the program running.
    emscripten_set_main_loop(frameCallback, 0, false);
    return 0;
}

} // namespace
} // namespace rv::app
