/*
 * Keeps a table of command handlers by name and a list of state contributors, both filled through
 * the register functions; commands are then looked up by name, and contributors run in turn on one
 * shared JSON state.
 */
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

namespace rv::game {
namespace {
// A static inside a function is built on first use, so registering works whichever source file's
// static initialisers run first.
std::map<std::string, HarnessHandler, std::less<>>& handlers() {
    static std::map<std::string, HarnessHandler, std::less<>> h;
    return h;
}
std::vector<HarnessStateContributor>& contributors() {
    static std::vector<HarnessStateContributor> c;
    return c;
}
} // namespace

bool addHarnessStateContributor(HarnessStateContributor contributor) {
    contributors().push_back(std::move(contributor));
    return true;
}

void contributeHarnessState(nlohmann::json& state) {
    for (auto& c : contributors()) c(state);
}

bool registerHarnessCommand(std::string name, HarnessHandler handler) {
    // Registering a name again replaces its earlier handler.
    handlers()[std::move(name)] = std::move(handler);
    return true;
}

const HarnessHandler* findHarnessCommand(std::string_view name) {
    // The transparent std::less<> lets a string_view be looked up without building a std::string.
    auto it = handlers().find(name);
    return it == handlers().end() ? nullptr : &it->second;
}

} // namespace rv::game
