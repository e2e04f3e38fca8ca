#pragma once
// What ending the run at this object is called on the end screen ("The truck went into the
// water"): set on a crash zone and on an object the cargo must not hit.
#include "engine/core/Behaviour.h"

#include <string>

namespace rv::game {

class EndCause : public rv::Behaviour {
public:
    std::string cause;

    /// The cause set on `node`, else `fallback`.
    static std::string of(const rv::SceneNode& node, const char* fallback);
};

}  // namespace rv::game
