#pragma once
// What the contact scripts share: reaching a manager that may be missing from the scene.
#include "engine/base/Log.h"

#include <string>

namespace rv::game::detail {

/// The live manager, or nullptr with one log line naming the detector and the tag.
template <class M>
M* managerFor(const char* detector, const char* managerName, const std::string& tag) {
    M* m = M::instance.get();
    if (!m) rv::log(std::string(detector) + ": no " + managerName + " in the scene for \"" + tag + "\"");
    return m;
}

} // namespace rv::game::detail
