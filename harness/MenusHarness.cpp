// Harness command of the front end: `{"do":"loading"}` reports the loading scene's background
// load; with "wait": true it first waits (real time, up to "timeoutMs", default 10000) until the
// file has been read, so scripts do not depend on how fast the reading thread runs.
#include "engine/core/Engine.h"
#include "game/menus/LoadingScreenManager.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace rv::game {
namespace {

nlohmann::json loadingCommand(const nlohmann::json& cmd) {
    bool wait = false;
    if (auto it = cmd.find("wait"); it != cmd.end()) {
        if (!it->is_boolean()) throw HarnessError("\"wait\" is true or false");
        wait = it->get<bool>();
    }
    int timeoutMs = 10000;
    if (auto it = cmd.find("timeoutMs"); it != cmd.end()) {
        if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 600000)
            throw HarnessError("\"timeoutMs\" is a whole number of milliseconds from 0 to 600000");
        timeoutMs = it->get<int>();
    }
    LoadingScreenManager* manager = engine().findObjectOfType<LoadingScreenManager>();
    if (!manager) throw HarnessError("no loading scene is running");
    auto op = manager->operation;
    double waited = 0;
    if (wait && op) {
        auto start = std::chrono::steady_clock::now();
        auto read = [&] { return op->progress() >= 0.9f || op->isDone() || !op->error().empty(); };
        while (!read() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(timeoutMs))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!read()) throw HarnessError("the background load did not finish reading within " + std::to_string(timeoutMs) + " ms");
    }
    nlohmann::json j = {{"target", LoadingScreenManager::pending().sceneToLoad}, {"started", op != nullptr}};
    j["progress"] = op ? op->progress() : 0.0f;
    j["done"] = op ? op->isDone() : false;
    j["waitedMs"] = waited;
    return j;
}

[[maybe_unused]] const bool registered = registerHarnessCommand("loading", loadingCommand);

} // namespace
} // namespace rv::game
