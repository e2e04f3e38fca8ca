#pragma once
// Commands that subsystems add to the `roadvane sim` harness (web, ads, contact, input, ...).
// A handler reads its JSON command and returns the answer's "value"; it throws HarnessError
// with a clear message for bad input, which the harness answers as {"ok":false,"error":...}.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rv::game {

struct HarnessError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using HarnessHandler = std::function<nlohmann::json(const nlohmann::json& command)>;

/// Registers a command under its "do" name; call from a static initialiser.
bool registerHarnessCommand(std::string name, HarnessHandler handler);
/// The handler for a "do" name, or nullptr.
const HarnessHandler* findHarnessCommand(std::string_view name);

/// Adds members to the answer of {"do":"state"} (master volume, fog, ...); any number of
/// subsystems may register one, from a static initialiser.
using HarnessStateContributor = std::function<void(nlohmann::json& state)>;
bool addHarnessStateContributor(HarnessStateContributor contributor);
void contributeHarnessState(nlohmann::json& state);

} // namespace rv::game
