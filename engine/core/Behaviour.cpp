/*
 * Runs a component's coroutines and delayed calls. Each coroutine lives in a slot shared by this
 * object's list and the engine's scheduler, so either side can let go first. Stopping sets a flag
 * on the slot, and a coroutine frame is destroyed here only while it is not running. Delayed calls
 * are passed straight to the engine.
 */
#include "engine/core/Behaviour.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"

#include <algorithm>

namespace rv {

Behaviour::~Behaviour() {
    for (auto& slot : routines_) {
        slot->cancelled = true;
        slot->owner = nullptr;
        // Destroying a coroutine frame while it executes is undefined behaviour, so a routine that
        // is running now is only marked as cancelled.
        if (slot->handle && !slot->running) {
            slot->handle.destroy();
            slot->handle = {};
        }
    }
    // The engine may already be gone at shutdown, and then there is nothing to unregister from.
    if (Engine::hasCurrent()) {
        engine().cancelInvokes(*this, {});
        if (activeIndex_ != SIZE_MAX) engine().unregisterActive(*this);
    }
}

RoutineHandle Behaviour::startRoutine(Routine routine) {
    if (!routine) return {};
    if (!node().activeInHierarchy()) {
        log("Coroutine couldn't be started because the game object '" + node().name + "' is inactive!");
        return {};
    }
    auto slot = std::make_shared<RoutineSlot>();
    // The slot now owns the frame, and whoever destroys it must also clear the handle.
    slot->handle = routine.release();
    slot->owner = this;
    routines_.push_back(slot);
    engine().addRoutine(slot);
    Engine::resume(*slot);  // run up to the first wait
    return slot;
}

bool Behaviour::startRoutine(std::string_view name, const Value& arg) {
    const ClassInfo* cls = classInfo();
    const RoutineInfo* info = nullptr;
    // Searches from the object's own class up through its bases, so a derived routine hides a base
    // one of the same name.
    for (const ClassInfo* c = cls; c && !info; c = c->base()) info = c->routine(name);
    if (!info) {
        log("Coroutine '" + std::string(name) + "' couldn't be started: no such routine on " +
            std::string(className()));
        return false;
    }
    Value converted;
    if (auto err = convertArgument(info->arg, arg, converted); !err.empty()) {
        log("Coroutine '" + std::string(name) + "': " + err);
        return false;
    }
    Routine r = info->make(*this, converted);
    if (!r) return false;
    auto handle = startRoutine(std::move(r));
    // stopRoutine(name) matches on this; the handle may already have expired if the routine ended
    // at once.
    if (auto slot = handle.lock()) slot->name = std::string(name);
    return true;
}

void Behaviour::stopRoutine(const RoutineHandle& handle) {
    // Only the flag is set and the frame is left alone, so a routine can stop itself this way.
    if (auto slot = handle.lock()) slot->cancelled = true;
}

void Behaviour::stopRoutine(std::string_view name) {
    for (auto& slot : routines_)
        if (slot->name == name) slot->cancelled = true;
}

void Behaviour::stopAllRoutines() {
    for (auto& slot : routines_) slot->cancelled = true;
    // Frames of routines not running now are freed at once; the scheduler drops the slots.
    for (auto& slot : routines_) {
        // A routine may call this from its own body; its frame must survive until it gives control
        // back.
        if (slot->handle && !slot->running) {
            slot->handle.destroy();
            slot->handle = {};
        }
    }
    // Slots leave the owner's list here, so the scheduler must no longer reach the owner.
    for (auto& slot : routines_)
        if (!slot->running) slot->owner = nullptr;
    // Running slots stay listed with their owner set, so the destructor can still cut the link.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->running; }),
                    routines_.end());
}

std::size_t Behaviour::runningRoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->finished(); }));
}

void Behaviour::invoke(std::string name, float delay) { engine().scheduleInvoke(*this, std::move(name), delay, 0); }
void Behaviour::invokeRepeating(std::string name, float delay, float rate) {
    engine().scheduleInvoke(*this, std::move(name), delay, rate);
}
void Behaviour::cancelInvoke() { engine().cancelInvokes(*this, {}); }
void Behaviour::cancelInvoke(std::string_view name) {
    // An empty name means every call to cancelInvokes, as used just above, so it must not get
    // through from here.
    if (name.empty()) return;
    engine().cancelInvokes(*this, name);
}
bool Behaviour::isInvoking(std::string_view name) const { return engine().isInvoking(*this, name); }

} // namespace rv
