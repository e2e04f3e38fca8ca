// The player's record in the harness's state ({"do":"state"} → progress), read from the store at
// any time: best (whole seconds) and stars per level finished, the achievements earned by name
// and the delivery log, newest first.
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/ProgressRecord.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

namespace rv::game {
namespace {

constexpr int kFirstLevel = 501, kLastLevel = 520, kOutsideLevel = 530;

[[maybe_unused]] const bool g_progress = addHarnessStateContributor([](nlohmann::json& state) {
    if (!Engine::hasCurrent()) return;
    rv::PrefStore& prefs = Engine::current().prefs();
    nlohmann::json best = nlohmann::json::object(), stars = nlohmann::json::object();
    auto add = [&](int level) {
        const std::string id = std::to_string(level);
        if (int t = ProgressRecord::bestTime(prefs, level)) best[id] = t;
        if (int s = ProgressRecord::stars(prefs, level)) stars[id] = s;
    };
    for (int level = kFirstLevel; level <= kLastLevel; ++level) add(level);
    add(kOutsideLevel);
    nlohmann::json achievements = nlohmann::json::array();
    for (int a = 0; a < ProgressRecord::AchievementCount; ++a)
        if (ProgressRecord::earned(prefs, a)) achievements.push_back(ProgressRecord::achievementName(a));
    nlohmann::json log = nlohmann::json::array();
    for (const Delivery& d : ProgressRecord::log(prefs))
        log.push_back({{"level", d.level}, {"seconds", d.seconds}, {"cargo", d.cargo}, {"money", d.money}});
    state["progress"] = {{"best", best}, {"stars", stars}, {"achievements", achievements}, {"log", log}};
});

}  // namespace
}  // namespace rv::game
