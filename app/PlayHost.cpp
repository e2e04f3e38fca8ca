#include "app/PlayHost.h"
#include "app/SimHarness.h"
#include "app/UiOverlayContext.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetPath.h"
#include "engine/core/AssetProblems.h"
#include "engine/core/FileNames.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlWindowContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/UiText.h"
#include "game/level/InGameCanvasManager.h"
#include "game/platform/SceneIndices.h"
#include "game/settings/GameSounds.h"
#include "game/vehicle/DesktopInput.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <time.h>

namespace rv::app {

namespace {

using Clock = std::chrono::steady_clock;

// Tilt from the keyboard so tilt steering can be tried: J/L (or numeric pad 4/6) lean the
// device sideways, I/K (8/2) forward and back; let go, it levels out.
struct KeyTilt {
    bool left = false, right = false, fwd = false, back = false;
    Vec2 lean{0.0f};
    bool key(SDL_Keycode k, bool down) {
        if (k == SDLK_j || k == SDLK_KP_4) left = down;
        else if (k == SDLK_l || k == SDLK_KP_6) right = down;
        else if (k == SDLK_i || k == SDLK_KP_8) fwd = down;
        else if (k == SDLK_k || k == SDLK_KP_2) back = down;
        else return false;
        return true;
    }
    void step(float dt, SystemDevice& device) {
        auto approach = [dt](float v, float target) {
            float rate = 2.0f * dt;  // full lean in half a second
            return std::fabs(target - v) <= rate ? target : v + std::copysign(rate, target - v);
        };
        lean.x = approach(lean.x, (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f));
        lean.y = approach(lean.y, (fwd ? 1.0f : 0.0f) - (back ? 1.0f : 0.0f));
        // Gravity in device axes (x right, y up, z towards the viewer) of a leaning phone.
        float x = lean.x * 0.7f, z = -lean.y * 0.7f;
        device.tilt = {x, -std::sqrt(std::max(0.0f, 1.0f - x * x - z * z)), z};
    }
};

// The window's icon: the same picture as the desktop entry's. A missing file leaves SDL's own.
void setWindowIcon(SDL_Window* window) {
    std::ifstream in(assetDirectory() / "icons" / "roadvane-64.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::optional<Image> icon = bytes.empty() ? std::nullopt : decodeImage(bytes);
    if (!icon) return;
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                                  icon->width * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}

void writeBackBuffer(int w, int h, const std::filesystem::path& file) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    std::vector<std::uint8_t> raw(img.rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&img.rgba[y * row], &raw[(h - 1 - y) * row], row);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    auto png = encodePng(img);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    log(out ? "screenshot written: " + file.string() : "screenshot could not be written: " + file.string());
}

// Frame times of a run, leaving out each scene's first second (its loading and warm-up).
struct FrameTimes {
    std::vector<double> ms;
    Clock::time_point sceneStart = Clock::now();
    double cpuMs = 0;  // process CPU time (all threads, the rasteriser's too) over the counted frames
    double lastCpu = -1;

    static double processCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    // The first second of each scene (left out of the figures above): its longest frame.
    double startMaxMs = 0;
    int startFrames = 0;

    void add(Clock::time_point frameStart, double frameMs) {
        const double cpu = processCpuMs();
        if (frameStart - sceneStart < std::chrono::seconds(1)) {
            startMaxMs = std::max(startMaxMs, frameMs);
            ++startFrames;
        } else {
            ms.push_back(frameMs);
            if (lastCpu >= 0) cpuMs += cpu - lastCpu;
        }
        lastCpu = cpu;
    }
    std::string json() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double q) {
            if (sorted.empty()) return 0.0;
            auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1;
            return sorted[std::min(i, sorted.size() - 1)];
        };
        double total = 0;
        for (double v : sorted) total += v;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        auto fixed = [](double v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", v);
            return std::string(buf);
        };
        return "{\"frames\":" + std::to_string(sorted.size()) +
               ",\"fps\":" + fixed(total > 0 ? 1000.0 * static_cast<double>(sorted.size()) / total : 0) +
               ",\"p50Ms\":" + fixed(at(0.5)) + ",\"p99Ms\":" + fixed(at(0.99)) +
               ",\"maxMs\":" + fixed(sorted.empty() ? 0 : sorted.back()) +
               ",\"peakRssMb\":" + fixed(static_cast<double>(usage.ru_maxrss) / 1024.0) + "}";
    }
};

// The store as the frames see it, timing each call: a write hands its value to the store's
// writer thread, so no call should wait for the disk or another program's lock.
class TimedPrefStore final : public PrefStore {
    // Defined first: the calls below deduce their result from it.
    template <class F>
    auto timed(F&& f) {
        const Clock::time_point t0 = Clock::now();
        auto result = f();
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        return result;
    }

public:
    explicit TimedPrefStore(std::unique_ptr<PrefStore> inner) : inner_(std::move(inner)) {}
    int getInt(const std::string& key, int defaultValue) override { return timed([&] { return inner_->getInt(key, defaultValue); }); }
    void setInt(const std::string& key, int value) override {
        timed([&] { inner_->setInt(key, value); return 0; });
        ++writes;
    }
    std::string getString(const std::string& key, const std::string& defaultValue) override {
        return timed([&] { return inner_->getString(key, defaultValue); });
    }
    void setString(const std::string& key, const std::string& value) override {
        timed([&] { inner_->setString(key, value); return 0; });
        ++writes;
    }
    std::optional<int> findInt(const std::string& key) override { return timed([&] { return inner_->findInt(key); }); }
    std::optional<std::string> findString(const std::string& key) override { return timed([&] { return inner_->findString(key); }); }
    std::string flush() override { return inner_->flush(); }  // waits for the disk by design; not a frame's call
    std::string notice() override { return inner_->notice(); }

    double longestMs = 0;  // the longest single call
    std::int64_t writes = 0;

private:
    std::unique_ptr<PrefStore> inner_;
};

} // namespace

struct PlayHost::Impl {
    PlayOptions options;
    std::unique_ptr<GameHost> host;
    TimedPrefStore* timedPrefs = nullptr;  // with --stats: the engine's store, timed
    UiOverlayContext* context = nullptr;  // owned by the renderer's backend
    std::unique_ptr<SdlWindowContext> bareWindow;  // used when there is no renderer
    SDL_Window* window = nullptr;
    UiPainter painter;
    std::unique_ptr<UiInput> input;
    KeyTilt tilt;
    std::map<SDL_FingerID, int> fingers;
    int nextPointerId = 1;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    std::filesystem::path captureFile;  // written at the next swap
    // A pause of our own for scenes without a level pause menu.
    bool ownPause = false;
    float pausedTimeScale = 1;
    bool pausedAudio = false;
    std::unique_ptr<Scene> overlayScene;
    SceneNode* overlay = nullptr;
    SceneNode* errorPanel = nullptr;
    UiText* errorText = nullptr;
    std::size_t logCursor = 0;
    std::string sceneError;  // the first scene that could not be loaded
    SceneNode* noticePanel = nullptr;  // pictures that could not be loaded
    UiText* noticeText = nullptr;
    std::size_t problemsShown = 0;
    std::string storeNoticeShown;
    Clock::time_point noticeUntil;
    Clock::time_point opened = Clock::now();  // start of open(): the launch as the player sees it

    int lastInterval = -2;  // swap interval set last

    Engine& engine() { return host->engine(); }
    SystemDevice& device() { return static_cast<SystemDevice&>(engine().device()); }
    bool scripted() const { return !options.script.empty(); }
    bool windowFrame(float dt, bool finalFrame);
    int runScript();
    bool writeStateOut();  ///< false (and said on standard error) when --state-out's file could not be written

    void drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }
    int drawableWidth() const {
        int w = 0, h = 0;
        drawableSize(w, h);
        return w;
    }
    float pointerDelta = 0;  // horizontal pointer movement of this frame, pixels

    // The UI on top of the frame in the bound default framebuffer; then any screenshot asked for.
    void drawUi(int w, int h) {
        painter.build(engine(), w, h, overlayScene.get());
        painter.draw();
        if (!captureFile.empty()) {
            writeBackBuffer(w, h, captureFile);
            captureFile.clear();
        }
    }

    void makeOverlay() {
        overlayScene = std::make_unique<Scene>("HostOverlay");
        overlay = overlayScene->createNode("PauseOverlay");
        overlay->addComponent<Canvas>()->sortingOrder = 1000000;
        SceneNode* dim = overlayScene->createNode("Dim", overlay);
        dim->addComponent<UiRect>()->size = {4000, 4000, 0};  // past the letterbox bars too
        dim->addComponent<UiImage>()->color = {0, 0, 0, 0.6f};
        SceneNode* title = overlayScene->createNode("Title", overlay);
        title->addComponent<UiRect>()->size = {900, 120, 0};
        title->setLocalPosition({0, 40, 0});
        auto* t = title->addComponent<UiText>();
        t->text = "GAME PAUSED";
        t->fontSize = 72;
        t->bold = true;
        SceneNode* hint = overlayScene->createNode("Hint", overlay);
        hint->addComponent<UiRect>()->size = {900, 60, 0};
        hint->setLocalPosition({0, -60, 0});
        auto* h = hint->addComponent<UiText>();
        h->text = "PRESS ESC TO RESUME";
        h->fontSize = 30;
        overlay->setActive(false);

        errorPanel = overlayScene->createNode("ErrorPanel");
        errorPanel->addComponent<Canvas>()->sortingOrder = 1000001;
        SceneNode* back = overlayScene->createNode("Back", errorPanel);
        back->addComponent<UiRect>()->size = {4000, 4000, 0};
        back->addComponent<UiImage>()->color = {0.15f, 0.02f, 0.02f, 0.92f};
        SceneNode* message = overlayScene->createNode("Message", errorPanel);
        message->addComponent<UiRect>()->size = {1200, 400, 0};
        errorText = message->addComponent<UiText>();
        errorText->fontSize = 28;
        errorPanel->setActive(false);

        // A strip along the top of the screen, under the pause overlay; it lets clicks through.
        noticePanel = overlayScene->createNode("AssetNotice");
        noticePanel->addComponent<Canvas>()->sortingOrder = 999999;
        SceneNode* strip = overlayScene->createNode("Strip", noticePanel);
        strip->addComponent<UiRect>()->size = {4000, 124, 0};
        strip->setLocalPosition({0, 298, 0});
        auto* stripImage = strip->addComponent<UiImage>();
        stripImage->color = {0.35f, 0.04f, 0.04f, 0.9f};
        stripImage->raycastTarget = false;
        SceneNode* noticeNode = overlayScene->createNode("Message", noticePanel);
        noticeNode->addComponent<UiRect>()->size = {1240, 116, 0};
        noticeNode->setLocalPosition({0, 298, 0});
        noticeText = noticeNode->addComponent<UiText>();
        noticeText->fontSize = 22;
        noticeText->raycastTarget = false;
        noticePanel->setActive(false);
    }

    // Pictures that could not be loaded: each on standard error, and a notice on screen for a
    // while after the latest, so the dark plates drawn in their place are explained.
    void reportAssetProblems() {
        const std::vector<AssetProblem> problems = AssetProblems::all();
        const Clock::time_point now = Clock::now();
        if (problems.size() > problemsShown) {
            for (std::size_t i = problemsShown; i < problems.size(); ++i)
                if (!options.echoLog) std::cerr << "roadvane play: " << problems[i].file << " cannot be used: " << problems[i].reason << "\n";
            problemsShown = problems.size();
            constexpr std::size_t kListed = 3;
            auto isPicture = [](const AssetProblem& p) {
                const std::string ext = std::filesystem::path(p.file).extension().string();
                return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
            };
            std::string text;
            if (std::all_of(problems.begin(), problems.end(), isPicture)) {
                text = problems.size() == 1 ? "A PICTURE OF THE GAME COULD NOT BE LOADED"
                                            : "SOME PICTURES OF THE GAME COULD NOT BE LOADED";
                text += " (dark panels show where)";
            } else {
                // A shader or the settings: the game runs on with what it has built in.
                text = problems.size() == 1 ? "A FILE OF THE GAME COULD NOT BE USED"
                                            : "SOME FILES OF THE GAME COULD NOT BE USED";
            }
            for (std::size_t i = 0; i < problems.size() && i < kListed; ++i)
                text += "\n" + problems[i].file + ": " + problems[i].reason;
            if (problems.size() > kListed) text += "\n... and " + std::to_string(problems.size() - kListed) + " more";
            text += "\nDetails: " + (host->dataDir() / "roadvane.log").string();
            noticeText->text = text;
            noticePanel->setActive(true);
            noticeUntil = now + std::chrono::seconds(15);
        } else if (noticePanel->activeSelf() && now >= noticeUntil) {
            noticePanel->setActive(false);
        }
    }

    // A problem the game cannot start with: on standard error and across the window, which
    // stays up until it is closed; the run then ends with status 1. Only the first is shown.
    void showFatal(const std::string& line, bool printed = false) {
        if (!printed && !options.echoLog) std::cerr << "roadvane play: " << line << "\n";
        if (!sceneError.empty()) return;
        sceneError = line;
        errorText->text =
            "THE GAME COULD NOT START\n\n" + line + "\n\nDetails: " + (host->dataDir() / "roadvane.log").string();
        errorPanel->setActive(true);
    }

    // What the store says about saving (the disk full, the file in use, damage found): on
    // standard error and in the notice strip for a while, each time it changes.
    void reportStoreNotice() {
        std::string text = engine().prefs().notice();
        if (text == storeNoticeShown) return;
        storeNoticeShown = text;
        if (text.empty()) return;
        if (!options.echoLog) std::cerr << "roadvane play: " << text << "\n";
        log("notice: " + text);
        noticeText->text = text + "\nDetails: " + (host->dataDir() / "roadvane.log").string();
        noticePanel->setActive(true);
        noticeUntil = Clock::now() + std::chrono::seconds(15);
    }

    // Problems the player should hear of, from the log lines of the last frame: each one on
    // standard error; a scene that failed to load also in the window.
    void reportProblems() {
        for (const std::string& line : Log::since(logCursor)) {
            const bool sceneFailed = line.find(kSceneLoadFailed) != std::string::npos;
            const bool tableBroken = line.find("Scene table") != std::string::npos;
            if (!sceneFailed && !tableBroken) continue;
            if (!options.echoLog) std::cerr << "roadvane play: " << line << "\n";
            if (sceneFailed) showFatal(line, true);
        }
    }

    // What the game needs before its first scene: the asset folder, the font, the start scene.
    // Each missing piece is said in one line with the fix.
    bool startChecks() {
        const std::filesystem::path assets = assetDirectory();
        std::error_code ec;
        if (assets.empty() || !std::filesystem::is_directory(assets / "scenes", ec)) {
            const char* env = std::getenv("ROADVANE_ASSETS");
            showFatal(assets.empty()
                          ? std::string("no asset folder found: give --assets DIR or set ROADVANE_ASSETS (an installed "
                                        "game has them in share/roadvane beside its bin folder)")
                          : "the asset folder " + assets.string() + " does not exist or holds no scenes" +
                                (env ? std::string(" (from ROADVANE_ASSETS or --assets)") : std::string()));
            return false;
        }
        if (!UiFont::shared().available()) {
            showFatal("the game's font cannot be loaded: " + UiFont::shared().problem());
            return false;
        }
        if (!engine().scenes().loadScene(options.startScene)) {
            showFatal("there is no scene " + std::to_string(options.startScene) + " in the build table (" +
                      (assets / "scenes" / "build.json").string() + ")");
            return false;
        }
        return true;
    }

    void setOwnPause(bool on) {
        if (on == ownPause) return;
        ownPause = on;
        if (on) {
            pausedTimeScale = engine().time.timeScale;
            pausedAudio = AudioSystem::masterPause();
            engine().time.timeScale = 0;
            AudioSystem::setMasterPause(true);
        } else {
            engine().time.timeScale = pausedTimeScale;
            AudioSystem::setMasterPause(pausedAudio);
        }
        overlay->setActive(on);
    }

    // Escape: the level's own pause menu when there is one, else a pause of the host's.
    void togglePause() {
        if (!ownPause) {
            if (auto* menus = game::InGameCanvasManager::instance.get()) {
                Canvas* driving = menus->mainCanvas.get();
                UiButton* resume = menus->resumeButton.get();
                if (driving && driving->node().activeInHierarchy()) {
                    menus->PauseMenu();
                } else if (resume && resume->node().activeInHierarchy() && resume->canBePressed()) {
                    resume->click();  // as the player would: the button's own bindings run
                }
                return;  // an end-of-run menu is up: Escape does nothing there
            }
        }
        setOwnPause(!ownPause);
    }

    Vec2 mousePoint(int x, int y) {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        drawableSize(dw, dh);
        float sx = static_cast<float>(dw) / static_cast<float>(std::max(1, ww));
        float sy = static_cast<float>(dh) / static_cast<float>(std::max(1, wh));
        return {static_cast<float>(x) * sx, static_cast<float>(dh) - static_cast<float>(y) * sy};
    }
    Vec2 fingerPoint(float x, float y) {
        int dw = 1, dh = 1;
        drawableSize(dw, dh);
        return {x * static_cast<float>(dw), (1.0f - y) * static_cast<float>(dh)};
    }

    void toggleFullscreen() {
        bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void releaseAllKeys() {
        tilt = KeyTilt{};
        game::DesktopInput::clear();
        input->cancelPointers();
    }

    void handleKey(const SDL_KeyboardEvent& e, bool down) {
        SDL_Keycode k = e.keysym.sym;
        if (down && !e.repeat) {
            if (k == SDLK_F11) return toggleFullscreen();
            if (k == SDLK_F12) {
                // Named by the time, never over an earlier one (of this run or another).
                captureFile = unusedPath(
                    host->dataDir() / "screenshots" / ("screenshot-" + localTimestamp(std::time(nullptr))), ".png");
                return;
            }
        }
        if (!down) {
            // Releases always go through, so a key held while a field took the focus lets go.
            tilt.key(k, false);
            game::DesktopInput::setKey(SDL_GetKeyName(k), false);
            return;
        }
        if (input->editing()) {
            if (k == SDLK_BACKSPACE) input->backspace();
            else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE) input->submit();
            return;
        }
        if (k == SDLK_ESCAPE) {
            if (!e.repeat) togglePause();
            return;
        }
        // The same keys drive the on-screen controls (touch buttons and wheel follow them).
        if (!tilt.key(k, true)) game::DesktopInput::setKey(SDL_GetKeyName(k), true);
    }

    bool pollEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_KEYDOWN: handleKey(e.key, true); break;
            case SDL_KEYUP: handleKey(e.key, false); break;
            case SDL_TEXTINPUT: input->textInput(e.text.text); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input->pointerDown(0, mousePoint(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointerDelta += static_cast<float>(e.motion.xrel);
                if (e.motion.state & SDL_BUTTON_LMASK) input->pointerMove(0, mousePoint(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input->pointerUp(0, mousePoint(e.button.x, e.button.y));
                break;
            case SDL_FINGERDOWN: {
                int id = nextPointerId++;
                fingers[e.tfinger.fingerId] = id;
                input->pointerDown(id, fingerPoint(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERMOTION:
                if (fingers.size() == 1) pointerDelta += e.tfinger.dx * static_cast<float>(drawableWidth());
                if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end())
                    input->pointerMove(it->second, fingerPoint(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                    input->pointerUp(it->second, fingerPoint(e.tfinger.x, e.tfinger.y));
                    fingers.erase(it);
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                    pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = pads.find(e.cdevice.which); it != pads.end()) {
                    SDL_GameControllerClose(it->second);
                    pads.erase(it);
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                game::DesktopInput::setPadAxis(
                    SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis)),
                    static_cast<float>(e.caxis.value) / 32767.0f);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                    if (down) togglePause();
                    break;
                }
                if (const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
                    game::DesktopInput::setPadButton(name, down);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAllKeys();
                break;
            default: break;
            }
        }
        return true;
    }
};

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v != nullptr && *v != '\0') return true;
    return false;
}

std::string windowProblem(const std::string& error) {
    const bool gl = error.find("GL") != std::string::npos;  // libGL, EGL, GLX, SDL_GL_CreateContext
    if (gl)
        return "no OpenGL 3.3 context (" + error +
               "): install libgl1, libegl1 and libgl1-mesa-dri, or the graphics card's own driver";
    if (!displayNamed())
        return "no display is set (neither DISPLAY nor WAYLAND_DISPLAY): run it under xvfb-run (package xvfb), or with "
               "SDL_VIDEODRIVER=offscreen";
    const char* display = std::getenv("DISPLAY");
    return "cannot open a window (" + error + ") on the display \"" + std::string(display ? display : "") +
           "\": check DISPLAY, or run it under xvfb-run (package xvfb)";
}

PlayHost::PlayHost(const PlayOptions& options) : impl_(std::make_unique<Impl>()) { impl_->options = options; }

PlayHost::~PlayHost() {
    Impl& m = *impl_;
    // GL objects go while their context is current, before the renderer closes the window.
    if (m.context) m.context->makeCurrent();
    else if (m.bareWindow) m.bareWindow->makeCurrent();
    m.painter.releaseGl();
    m.input.reset();
    m.overlay = nullptr;
    m.overlayScene.reset();  // its nodes go while the engine still runs
    m.host.reset();
    m.bareWindow.reset();
    for (auto& [id, pad] : m.pads) SDL_GameControllerClose(pad);
    SDL_Quit();
}

bool PlayHost::open(std::string* error, bool* fatal) {
    Impl& m = *impl_;
    if (fatal) *fatal = false;
    m.opened = Clock::now();
    // A launch goes to the main menu: its music is made on another core while the window opens.
    if (m.options.startScene == game::scenes::Start) AudioClip::prepare(game::sounds::MenuMusic);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as fingers only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        if (error) *error = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    auto window = SdlWindowContext::create("Road Vane 3D", m.options.width, m.options.height, error);
    if (!window) return false;
    // With no display SDL falls back to its offscreen driver: a window nobody sees. Only when
    // asked for (SDL_VIDEODRIVER=offscreen) is that wanted.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !std::getenv("SDL_VIDEODRIVER")) {
        if (error) *error = "no display (SDL would draw offscreen)";
        return false;
    }
    window->makeCurrent();
    m.window = static_cast<SDL_Window*>(window->sdlWindow());
    setWindowIcon(m.window);

    HostOptions ho = m.options.host;
    // A script plays as under the harness: its device (clock, links, canned web answers) and
    // scene files read in step with the frames.
    ho.simulatedDevice = m.scripted();
    ho.loadsInStep = m.scripted() || m.options.quitAfterFrames > 0;  // a check's frame count lands in the same state
    int dw = 0, dh = 0;
    window->drawableSize(dw, dh);
    ho.screenWidth = dw;
    ho.screenHeight = dh;
    if (m.options.printStats)
        ho.wrapPrefs = [&m](std::unique_ptr<PrefStore> store) {
            auto timed = std::make_unique<TimedPrefStore>(std::move(store));
            m.timedPrefs = timed.get();
            return timed;
        };
    m.host = std::make_unique<GameHost>(ho);
    if (std::string inUse = m.host->folderInUse(); !inUse.empty()) {
        if (error) *error = inUse;
        if (fatal) *fatal = true;
        return false;
    }
    Log::setEcho(m.options.echoLog);
    const std::filesystem::path logFile = m.host->dataDir() / "roadvane.log";
    // The last run's log stays readable (roadvane.log.1) after a crash or a bad start.
    if (std::string why; !keepPrevious(logFile, &why))
        std::cerr << "roadvane play: cannot keep the last log " << logFile << " (" << why << ")\n";
    if (!Log::setFile(logFile.string())) std::cerr << "roadvane play: cannot write the log file " << logFile << "\n";
    Log::since(m.logCursor);
    if (m.host->offline()) log("offline: no network request is made");
    m.input = std::make_unique<UiInput>(m.engine());
    m.makeOverlay();
    m.input->setExtraScene(m.overlayScene.get());

    if (Renderer* renderer = m.engine().system<Renderer>()) {
        auto ctx = std::make_unique<UiOverlayContext>(std::move(window), [&m](int w, int h) { m.drawUi(w, h); });
        ctx->uncapped = m.options.uncapped || m.scripted();  // a script runs as fast as it draws
        m.context = ctx.get();
        renderer->setBackend(std::make_unique<GlRenderBackend>(std::move(ctx), dw, dh));
    } else {
        m.bareWindow = std::move(window);
    }
    if (m.options.fullscreen) m.toggleFullscreen();
    SDL_StartTextInput();
    if (const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) log(std::string("play: GL renderer ") + r);
    return true;
}

// One frame in the window: events, input, the engine's frame (the 3D drawn by the renderer),
// the UI on top, the swap. False when the window was closed.
bool PlayHost::Impl::windowFrame(float dt, bool finalFrame) {
    Engine& eng = engine();
    pointerDelta = 0;
    // A closed window (or SIGTERM, which SDL turns into a quit) ends after one more frame
    // when a screenshot is wanted at the end.
    bool closed = !pollEvents();
    if (closed && options.screenshotAtQuit.empty()) return false;
    int dw = 1, dh = 1;
    drawableSize(dw, dh);
    if (!scripted()) {
        // A script sets the device's tilt and pointer itself, as under the harness.
        device().pointerX = pointerDelta * 0.1f;  // a mouse axis counts a tenth of a unit per pixel moved
        tilt.step(dt, device());
    }
    device().screen = {dw, dh};
    input->setWindowSize(dw, dh);
    input->tick();
    if ((closed || finalFrame) && !options.screenshotAtQuit.empty()) captureFile = options.screenshotAtQuit;
    if (context) context->shown = false;
    eng.frame(dt);
    reportProblems();
    reportAssetProblems();
    reportStoreNotice();
    if (!context || !context->shown) {
        // Nothing drew this frame (no renderer): clear, the UI, show it.
        if (bareWindow) bareWindow->makeCurrent();
        int interval = eng.time.vSyncCount > 0 && !options.uncapped && !scripted() ? 1 : 0;
        if (interval != lastInterval) SDL_GL_SetSwapInterval(lastInterval = interval);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawUi(dw, dh);
        SDL_GL_SwapWindow(window);
    }
    return !closed;
}

bool PlayHost::Impl::writeStateOut() {
    if (options.stateOut.empty()) return true;
    std::string error;
    if (writeStateFile(engine(), options.stateOut, &error)) return true;
    std::cerr << "roadvane play: " << error << "\n";
    return false;
}

int PlayHost::run() {
    Impl& m = *impl_;
    if (m.scripted()) return m.runScript();
    Engine& engine = m.engine();
    FrameTimes times;
    // A scene loads at the end of a frame, after that frame was drawn: it is first shown at the
    // end of the next one.
    std::string loadedScene;  // loaded at the end of this frame
    std::string shownScene;  // loaded at the end of the last frame: shown at the end of this one
    std::string startingScene;  // reported when its first second is over
    engine.scenes().sceneLoaded.push_back([&times, &loadedScene, &startingScene](Scene& scene, LoadMode) {
        times.sceneStart = Clock::now();
        times.startMaxMs = 0;
        times.startFrames = 0;
        loadedScene = startingScene = scene.name();
    });
    m.startChecks();  // the launch
    Clock::time_point last = Clock::now();
    Clock::time_point deadline = last;  // when the next frame is due (paced runs)
    for (std::int64_t frame = 0;; ++frame) {
        Clock::time_point start = Clock::now();
        float dt = frame == 0 ? 1.0f / 60.0f : std::chrono::duration<float>(start - last).count();
        if (frame > 0) times.add(start, std::chrono::duration<double, std::milli>(start - last).count());
        last = start;
        bool finalFrame = m.options.quitAfterFrames > 0 && frame + 1 >= m.options.quitAfterFrames;
        if (!m.windowFrame(dt, finalFrame)) break;
        if (m.options.printStats && !shownScene.empty()) {
            // Start-up figures: from the window's opening to the first shown frame of each scene.
            std::cerr << "play: " << shownScene << " shown "
                      << std::chrono::duration<double, std::milli>(Clock::now() - m.opened).count() << " ms after the window opened\n";
            shownScene.clear();
        }
        if (!loadedScene.empty()) shownScene = std::exchange(loadedScene, std::string());
        if (m.options.printStats && !startingScene.empty() && Clock::now() - times.sceneStart >= std::chrono::seconds(1)) {
            // A hitch when a scene starts (shaders, uploads) shows as the first second's longest frame.
            std::cerr << "play: " << startingScene << " first second: " << times.startFrames << " frames, the longest "
                      << times.startMaxMs << " ms\n";
            startingScene.clear();
        }
        if (finalFrame || engine.device().quitRequested()) break;
        // Pace to the target frame rate against fixed deadlines, so sleeping does not add each
        // frame's own cost on top of the period (a display's vertical sync may hold the swap as
        // well). A frame late by more than a period starts the count again instead of racing
        // to catch up.
        int target = engine.time.targetFrameRate;
        if (target > 0 && !m.options.uncapped) {
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
            deadline += period;
            Clock::time_point now = Clock::now();
            if (deadline + period < now) deadline = now;
            std::this_thread::sleep_until(deadline);
        } else {
            deadline = Clock::now();
        }
    }
    const bool stateWritten = m.writeStateOut();
    if (m.options.printStats) {
        std::string stats = times.json();
        if (m.timedPrefs) {
            char buf[96];
            std::snprintf(buf, sizeof buf, ",\"storeWrites\":%lld,\"storeCallMaxMs\":%.3f}", static_cast<long long>(m.timedPrefs->writes),
                          m.timedPrefs->longestMs);
            stats.pop_back();
            stats += buf;
        }
        std::cout << stats << std::endl;
        if (!times.ms.empty())
            std::cerr << "play: " << times.cpuMs / static_cast<double>(times.ms.size()) << " ms of CPU per frame\n";
    }
    return m.sceneError.empty() && stateWritten ? 0 : 1;
}

// The harness's commands in the window: each frame a command runs is a window frame at the
// harness's fixed frame time, drawn and shown (not paced: the game's clock is the frame count).
int PlayHost::Impl::runScript() {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (options.script != "-") {
        file.open(options.script);
        if (!file) {
            std::cerr << "roadvane play: cannot read script " << options.script << "\n";
            return 2;
        }
        in = &file;
    }
    SimOptions sim;
    sim.startScene = options.startScene;
    sim.check = options.check;
    SimHarness harness(sim, *host, [this](float dt) { return windowFrame(dt, false); });
    int failures = harness.run(*in, std::cout);
    if (!harness.loopRunning()) std::cerr << "roadvane play: the window was closed before the script ended\n";
    const bool stateWritten = writeStateOut();
    if (options.check && failures > 0) {
        std::cerr << "roadvane play: " << failures << " expectation(s) failed\n";
        return 1;
    }
    return sceneError.empty() && harness.loopRunning() && stateWritten ? 0 : 1;
}

} // namespace rv::app
