#pragma once
// The base of every scene script.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace rv {

class Behaviour : public Component {
public:
    ~Behaviour() override;

    // Hooks of the frame (see Engine::frame for their order).
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    // Physics contacts: `other` is the other collider's node (for collisions, the node of the
    // other rigid body when it has one).
    virtual void onTriggerEnter(SceneNode& other) { (void)other; }
    virtual void onTriggerExit(SceneNode& other) { (void)other; }
    virtual void onCollisionEnter(SceneNode& other) { (void)other; }
    // Rendering notifications of a renderer on the same node.
    virtual void onBecameVisible() {}
    virtual void onBecameInvisible() {}
    virtual void onWillRender() {}

    /// Starts a routine; it runs at once up to its first wait. Returns a handle to stop it.
    RoutineHandle startRoutine(Routine routine);
    /// Starts a registered routine by name; false (and a log line) when there is none.
    bool startRoutine(std::string_view name, const Value& arg = {});
    void stopRoutine(const RoutineHandle& handle);
    /// Stops every routine started under this name.
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    /// Routines still running (for tests).
    std::size_t runningRoutineCount() const;

    /// Calls the registered operation `name` after `delay` scaled seconds.
    void invoke(std::string name, float delay);
    /// Calls it after `delay`, then every `rate` scaled seconds.
    void invokeRepeating(std::string name, float delay, float rate);
    void cancelInvoke();
    void cancelInvoke(std::string_view name);
    bool isInvoking(std::string_view name) const;

    bool hasStarted() const { return started_; }

private:
    friend class Engine;
    friend class Lifecycle;
    std::vector<std::shared_ptr<RoutineSlot>> routines_;
    std::size_t activeIndex_ = SIZE_MAX;  // slot in the engine's update list
    bool started_ = false;
};

} // namespace rv
