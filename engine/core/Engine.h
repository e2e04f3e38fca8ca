#pragma once
// The engine: clocks, scenes, the per-frame calling of scripts, routines, invokes, deferred
// destruction and the systems (physics, audio, rendering, web) plugged into the frame.
//
// One frame, in this order:
//   1. tasks posted from other threads run
//   2. pending starts, then fixed steps at Time::fixedDeltaTime of scaled time: fixedUpdate,
//      each system's fixedStep (physics steps and dispatches contacts), routines waiting for a
//      physics step resume
//   3. pending starts, update
//   4. routines resume (frames, scaled and real seconds, predicates), invokes fire
//   5. lateUpdate
//   6. systems render (visibility, will-render, drawing)
//   7. end of frame: destructions, then scene loads and unloads
// Time scale 0 stops the fixed steps, scaled routines and invokes; real-time waits go on.
//
// Which engine, and which state is whose. The current engine is the last one constructed that
// is still alive (engines nest: a test's engine inside another is current until it ends, then
// the outer one is again); scripts reach it through engine(), and everything reached from it
// (scenes, preferences, device, systems, services, the live-component lists, routines) belongs
// to that engine alone. Process-wide, and why:
//   - the current-engine pointer itself and the routine clocks read through it;
//   - the reflection registry and the default-service and system factories: filled by static
//     initialisers before main, read-only after;
//   - the object table of Object ids (so a handle to another engine's object reads as absent);
//   - the log (engine/base/Log) and the asset-problem list: one process, one log file;
//   - caches of data that is the same for every engine: the texture cache by file, the sprite
//     stores, the audio clip library, the generated primitive meshes, the UI font, the app's
//     settings file; each is keyed by what it was read from and guarded where threads meet it;
//   - the harness command registry (filled before main);
//   - the render settings' list of instances, each tagged with the engine it was made under.
// Nothing else may outlive an engine; a new store of mutable state belongs in an engine service.
#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

namespace rv {

class PrefStore;
class Device;
class Engine;
struct ClassInfo;

/// A part of the engine that takes part in the frame (physics, audio, renderer, web client).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual const char* name() const = 0;
    /// Once per frame before its first fixed step (none when the frame runs no step).
    virtual void beforeFixedSteps() {}
    virtual void fixedStep(float dt) { (void)dt; }
    virtual void beforeUpdate() {}
    virtual void afterLateUpdate() {}
    virtual void render() {}
    virtual void endOfFrame() {}
};

/// Factories of systems that modules register statically; installSystems() creates them.
struct SystemFactory {
    int order;  // lower runs first within each phase
    std::function<std::unique_ptr<EngineSystem>(Engine&)> make;
};
bool registerSystemFactory(SystemFactory factory);

/// Makes the default of a service slot; the callee's own folder registers it statically.
using ServiceFactory = std::function<std::shared_ptr<void>(Engine&)>;
bool registerServiceDefault(std::type_index slot, ServiceFactory make);
/// registerServiceDefault for the interface `T`, its default made by `make(engine)`.
template <class T, class F>
bool registerDefaultService(F make) {
    return registerServiceDefault(typeid(T), [make](Engine& e) -> std::shared_ptr<void> {
        return std::shared_ptr<T>(make(e));
    });
}

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process: the last one constructed and still alive (see the top).
    static Engine& current();
    static bool hasCurrent();

    Time time;
    SceneManager& scenes() { return *scenes_; }

    PrefStore& prefs();
    void setPrefs(std::unique_ptr<PrefStore> store);
    Device& device();
    void setDevice(std::unique_ptr<Device> device);

    /// Creates every statically registered system (physics, audio, ...), in order.
    void installSystems();
    void addSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    T* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    /// The service of interface `T` (ads, scene changes, mixer, ...): what setService put in its
    /// slot, else the registered default (made on first use and kept), else nullptr. Doubles a
    /// test puts here live and die with this engine.
    ///
    /// Slots belong to the engine's own thread (the one that made it). An SDK that calls back on
    /// a thread of its own hands its work over with post(), the one entry open to every thread:
    /// a lock here would let a slot change under a caller that is still using the old service.
    template <class T>
    T* service() {
        return static_cast<T*>(serviceSlot(typeid(T), true));
    }
    /// What the slot of `T` holds now, without making the default (nullptr when empty).
    template <class T>
    T* existingService() {
        return static_cast<T*>(serviceSlot(typeid(T), false));
    }
    /// Puts `impl` in the slot of `T`; nullptr empties it (the default is made again on next use).
    template <class T>
    void setService(std::shared_ptr<T> impl) {
        putService(typeid(T), std::move(impl));
    }

    /// Runs one frame of `unscaledDt` real seconds.
    void frame(float unscaledDt);

    /// Destroys a node or component at the end of the frame.
    void destroy(Object* object);
    /// Destroys it now. While the engine is calling a behaviour (a hook or a routine), that
    /// behaviour, its node and the node's ancestors are not destroyed under it: such a call is
    /// turned into destroy() (at the end of the frame) with a log line saying so.
    void destroyImmediate(Object* object);

    /// Runs `task` on the main thread at the start of the next frame; callable from any thread.
    void post(std::function<void()> task);

    /// A new kind of component list (one per class that systems look up every frame; the
    /// class's liveKind() returns it).
    static int newLiveKind();
    /// The active and enabled components of a live kind, in the order they became so, without
    /// walking the scenes. T declares `static const int kLiveKind`.
    template <class T>
    void liveComponents(std::vector<T*>& out) {
        out.clear();
        forLive(T::kLiveKind, [&](Component* c) { out.push_back(static_cast<T*>(c)); });
    }

    /// Every live component of the class (or derived), in every loaded scene.
    std::vector<Component*> findObjectsOfClass(const ClassInfo& cls, bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachScene([&](Scene& s) {
            for (auto& r : s.roots()) r->getComponentsInChildren<T>(out, includeInactive);
        });
        return out;
    }
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        auto all = findObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    /// Node by path in any loaded scene ("/Canvas/Panel"); the active scene is searched first.
    SceneNode* findNode(std::string_view path) const;
    void forEachScene(const std::function<void(Scene&)>& fn) const;

    // Used by the lifecycle; not for scripts.
    void registerActive(Behaviour& b);
    void unregisterActive(Behaviour& b);
    void registerLive(Component& c);
    void unregisterLive(Component& c);
    void addRoutine(const std::shared_ptr<RoutineSlot>& slot);
    void scheduleInvoke(Behaviour& b, std::string name, double delay, double rate);
    void cancelInvokes(const Behaviour& b, std::string_view name);
    bool isInvoking(const Behaviour& b, std::string_view name) const;
    /// Resumes a routine once, guarding against stopping it while it runs.
    static void resume(RoutineSlot& slot);

private:
    void* serviceSlot(std::type_index slot, bool makeDefault);
    bool onOwnThread() const;
    void putService(std::type_index slot, std::shared_ptr<void> impl);
    void runPendingStarts();
    void resumeRoutines(bool fixedPhase);
    void runInvokes();
    void endOfFrame();
    void compactActive();
    /// Calls `hook` on `b` with `b` marked as running (see destroyImmediate).
    template <class F> void callRunning(Behaviour* b, F&& hook) {
        running_.push_back(b);
        hook();
        running_.pop_back();
    }
    bool destroysRunning(Object& object) const;
    template <class F>
    void forLive(int kind, F&& f) {
        if (kind < 0 || static_cast<std::size_t>(kind) >= live_.size()) return;
        compactLive(live_[static_cast<std::size_t>(kind)]);
        for (Component* c : live_[static_cast<std::size_t>(kind)].items) f(c);
    }
    struct LiveList {
        std::vector<Component*> items;
        std::size_t holes = 0;
    };
    static void compactLive(LiveList& list);

    struct Invoke {
        Ref<Behaviour> target;
        std::string name;
        double due;
        double rate;  // <= 0: once
        bool cancelled = false;
    };

    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Device> device_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
    std::vector<Behaviour*> active_;
    std::size_t activeHoles_ = 0;
    std::vector<LiveList> live_;
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<std::shared_ptr<RoutineSlot>> routines_;
    std::vector<Invoke> invokes_;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<Behaviour*> running_;  // behaviours the engine is calling now, innermost last
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    double fixedAccumulator_ = 0;
    float smoothWindow_[10] = {};
    Engine* previous_ = nullptr;
    std::thread::id ownThread_ = std::this_thread::get_id();
};

/// Shorthand for Engine::current().
inline Engine& engine() { return Engine::current(); }

} // namespace rv
