#pragma once
// Reaching the live object of a script class that another subsystem owns, by its registered
// name, so these scripts do not depend on that class's header.
#include "engine/core/Value.h"

namespace rv {
class Component;
}

namespace rv::game {

/// The first live, active object of the registered class, or nullptr.
Component* liveScript(const char* className);
/// Calls a no-argument operation on it; a missing object or operation is logged.
void callLiveOperation(const char* className, const char* operation, const char* caller);
/// Sets a field on it; false when there is no such object or field.
bool setLiveField(const char* className, const char* field, const Value& value);

} // namespace rv::game
