/*
 * Finds live scripts by class name and calls or sets their members through reflection, so callers
 * need not include the target's header.
 */
#include "game/services/LiveScripts.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace rv::game {

// Gives null for an unregistered class, without a current engine, or when no object is live; with
// several, the first found is used.
Component* liveScript(const char* className) {
    const ClassInfo* cls = Registry::find(className);
    if (!cls || !Engine::hasCurrent()) return nullptr;
    auto live = engine().findObjectsOfClass(*cls);
    return live.empty() ? nullptr : live.front();
}

void callLiveOperation(const char* className, const char* operation, const char* caller) {
    Component* target = liveScript(className);
    if (!target) {
        log(std::string(caller) + ": no " + className + " in this scene for " + operation);
        return;
    }
    // An empty string from callOperation means success.
    if (auto err = callOperation(*target, operation, {}); !err.empty()) log(std::string(caller) + ": " + err);
}

bool setLiveField(const char* className, const char* field, const Value& value) {
    Component* target = liveScript(className);
    if (!target || !target->classInfo()) return false;
    // Searches from the object's own class up through its bases, so the most derived field of that
    // name is set; a rejected value gives false.
    for (const ClassInfo* c = target->classInfo(); c; c = c->base()) {
        if (const FieldInfo* f = c->field(field)) return f->set(*target, value).empty();
    }
    return false;
}

} // namespace rv::game
