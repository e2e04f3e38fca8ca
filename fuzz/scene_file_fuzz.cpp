// Scene files are data that a modder or a damaged disk can change: any bytes parse to a scene or
// to an error naming the file, and a parsed scene builds or fails without a crash.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneFile.h"
#include "engine/prefs/MemoryPrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static rv::Engine* engine = [] {
        auto* e = new rv::Engine();
        e->setPrefs(std::make_unique<rv::MemoryPrefStore>());
        return e;
    }();
    (void)engine;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto parsed = rv::SceneFile::parseText(text, "fuzz.json", &error);
    if (!parsed) {
        if (error.rfind("fuzz.json", 0) != 0) std::abort();  // every failure names the file
        return 0;
    }
    rv::Scene scene("Fuzz", -1);
    error.clear();
    if (!rv::SceneFile::build(parsed, scene, &error) && error.empty()) std::abort();
    return 0;
}
