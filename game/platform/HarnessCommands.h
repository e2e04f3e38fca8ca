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

} // namespace rv::game
