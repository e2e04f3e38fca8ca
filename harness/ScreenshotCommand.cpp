// Harness command {"do":"screenshot","file":"out.png"}: the current frame drawn offscreen
// (3D scene and user interface) and written as PNG.
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiScreenshot.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace rv::game {
namespace {

int sizeMember(const nlohmann::json& cmd, const char* key, int fallback) {
    auto it = cmd.find(key);
    if (it == cmd.end()) return fallback;
    if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 8192)
        throw HarnessError(std::string("\"") + key + "\" must be a whole number of pixels, 1 to 8192");
    return it->get<int>();
}

/// Where a picture named `name` goes: inside the run's screenshot folder, never outside it.
std::filesystem::path shotPath(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.find('\0') != std::string::npos) throw HarnessError("\"file\" must not hold a NUL character");
    const fs::path relative(name);
    if (relative.is_absolute())
        throw HarnessError("\"file\" must be a name inside the screenshot folder, not an absolute path");
    for (const fs::path& part : relative)
        if (part == "..") throw HarnessError("\"file\" must stay inside the screenshot folder (no \"..\")");
    if (!relative.has_filename()) throw HarnessError("\"file\" must name a file");
    fs::path folder;
    if (auto* sim = dynamic_cast<SimDevice*>(&engine().device())) folder = sim->screenshotDir;
    fs::path file = folder.empty() ? relative : folder / relative;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    return file;
}

nlohmann::json screenshot(const nlohmann::json& cmd) {
    auto f = cmd.find("file");
    if (f == cmd.end() || !f->is_string() || f->get<std::string>().empty())
        throw HarnessError("missing string member \"file\" (where the PNG goes)");
    const std::string name = f->get<std::string>();
    const std::filesystem::path path = shotPath(name);
    const std::string file = path.string();
    glm::ivec2 screen = engine().device().screenSize();
    int w = sizeMember(cmd, "width", screen.x > 0 ? screen.x : 1280);
    int h = sizeMember(cmd, "height", screen.y > 0 ? screen.y : 720);
    std::string error;
    // The 3D scene: the headless harness renders to nothing, so this frame is drawn once more
    // with a GL backend of its own (renderers see one more will-render call), then the null
    // backend returns.
    std::optional<Image> scene;
    std::size_t sceneDrawCalls = 0;
    if (Renderer* renderer = engine().system<Renderer>()) {
        std::string glError;
        if (auto gl = GlRenderBackend::createOffscreen(w, h, &glError)) {
            renderer->setBackend(std::move(gl));
            renderer->renderFrame();
            sceneDrawCalls = renderer->lastFrame().drawCalls;
            scene = renderer->readPixels();
            renderer->setBackend(nullptr);
        }
    }
    auto image = UiScreenshot::capture(engine(), w, h, &error, scene ? &*scene : nullptr);
    if (!image) throw HarnessError(error);
    std::vector<std::uint8_t> png = encodePng(*image);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || png.empty()) throw HarnessError("cannot write '" + file + "'");
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) throw HarnessError("cannot write '" + file + "'");
    // How much of the picture is not the background: a quick "is it blank" for scripts.
    std::size_t differing = 0;
    const std::uint8_t* first = image->rgba.data();
    for (std::size_t i = 0; i < image->rgba.size(); i += 4)
        if (image->rgba[i] != first[0] || image->rgba[i + 1] != first[1] || image->rgba[i + 2] != first[2]) ++differing;
    return {{"file", name},
            {"path", file},
            {"width", w},
            {"height", h},
            {"uiDrawCalls", UiScreenshot::lastUiDrawCalls()},
            {"sceneDrawCalls", sceneDrawCalls},
            {"nonBackground", static_cast<double>(differing) / static_cast<double>(static_cast<std::size_t>(w) * h)},
            {"blank", differing * 200 < static_cast<std::size_t>(w) * h}};
}

[[maybe_unused]] const bool registered = registerHarnessCommand("screenshot", screenshot);

} // namespace
} // namespace rv::game
