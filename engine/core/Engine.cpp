/*
 * Runs one engine's frame and keeps the lists that the frame walks: active behaviours, routines,
 * invokes, per-kind component lists and queued destructions. Because scripts can change these
 * lists while they are being walked, loops go by index, removals only leave a null or a flag, and
 * a later pass at a quiet point squeezes the gaps out. Calls into hooks and routines go through
 * callRunning, whose stack tells destroyImmediate what it must not free yet. Systems and default
 * services come from process-wide registries, while the instances made from them belong to the
 * engine.
 */
#include "engine/core/Engine.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cassert>

namespace rv {
namespace {
Engine* g_current = nullptr;

// A function-local static is built on first call, so registrations made by static initialisers in
// other source files work whatever order those files are initialised in. serviceDefaults relies on
// the same thing.
std::vector<SystemFactory>& factories() {
    static std::vector<SystemFactory> f;
    return f;
}
std::vector<std::pair<std::type_index, ServiceFactory>>& serviceDefaults() {
    static std::vector<std::pair<std::type_index, ServiceFactory>> d;
    return d;
}
} // namespace

bool registerServiceDefault(std::type_index slot, ServiceFactory make) {
    serviceDefaults().emplace_back(slot, std::move(make));
    return true;
}

// The constant result lets a namespace-scope variable be initialised by the call, which makes the
// registration happen during static initialisation.
bool registerSystemFactory(SystemFactory factory) {
    factories().push_back(std::move(factory));
    return true;
}

// These four read whichever engine is current and give 0 when there is none, so they can be called
// without an engine.
double routineScaledClock() { return g_current ? g_current->time.time : 0.0; }
double routineRealClock() { return g_current ? g_current->time.unscaledTime : 0.0; }
std::int64_t routineFrameCount() { return g_current ? g_current->time.frameCount : 0; }
std::int64_t routineFixedStepCount() { return g_current ? g_current->time.fixedStepCount : 0; }

// g_current is set before the SceneManager is built, so engine() already names this object during
// that construction, though scenes() has nothing to return until it ends.
Engine::Engine() : previous_(g_current) {
    g_current = this;
    scenes_ = std::make_unique<SceneManager>();
}

// Scenes are unloaded while the systems still exist, and the previous engine becomes current only
// at the end, so engine() in a script's teardown still means this one.
Engine::~Engine() {
    scenes_->unloadAll();
    systems_.clear();
    scenes_.reset();
    // Scripts may reach services while they are torn down, so the services go last.
    services_.clear();
    g_current = previous_;
}

Engine& Engine::current() {
    assert(g_current && "no engine is running");
    return *g_current;
}
bool Engine::hasCurrent() { return g_current != nullptr; }

PrefStore& Engine::prefs() {
    assert(prefs_ && "the engine has no preferences store; call setPrefs first");
    return *prefs_;
}
void Engine::setPrefs(std::unique_ptr<PrefStore> store) { prefs_ = std::move(store); }

// The simulated device is made only when none has been set. Passing null to setDevice therefore
// brings back a fresh SimDevice on the next call. The engine owns the device, so a reference taken
// earlier ends when the device is replaced.
Device& Engine::device() {
    if (!device_) device_ = std::make_unique<SimDevice>();
    return *device_;
}
void Engine::setDevice(std::unique_ptr<Device> device) { device_ = std::move(device); }

bool Engine::onOwnThread() const { return std::this_thread::get_id() == ownThread_; }

// An emptied slot counts as absent, so its default is made again. The factory runs after the
// search of services_ has ended, so it may itself ask for other services and grow that vector.
// When a type has several defaults, the first one registered wins. The raw pointer lasts only as
// long as some shared_ptr, normally the slot's own, holds the service.
void* Engine::serviceSlot(std::type_index slot, bool makeDefault) {
    assert(onOwnThread() && "service slots are the engine thread's; post() the work there");
    for (auto& [type, impl] : services_)
        if (type == slot && impl) return impl.get();
    if (!makeDefault) return nullptr;
    for (auto& [type, make] : serviceDefaults()) {
        if (type != slot) continue;
        std::shared_ptr<void> impl = make(*this);
        void* raw = impl.get();
        putService(slot, std::move(impl));
        return raw;
    }
    return nullptr;
}

void Engine::putService(std::type_index slot, std::shared_ptr<void> impl) {
    assert(onOwnThread() && "service slots are the engine thread's; post() the work there");
    for (auto& [type, held] : services_)
        if (type == slot) {
            held = std::move(impl);
            return;
        }
    services_.emplace_back(slot, std::move(impl));
}

// Sorts a copy, leaving the registry as it was for the next engine. The sort is stable: orders 20,
// 10, 10 give the two 10s in registration order, then the 20. A factory may return null to
// contribute no system. A second call would create a second set.
void Engine::installSystems() {
    auto list = factories();
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& f : list)
        if (auto s = f.make(*this)) addSystem(std::move(s));
}

void Engine::addSystem(std::unique_ptr<EngineSystem> system) { systems_.push_back(std::move(system)); }

void Engine::post(std::function<void()> task) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(task));
}

// A behaviour switched off and on before its start can be queued twice; runPendingStarts checks
// started_, so it still starts once.
void Engine::registerActive(Behaviour& b) {
    if (b.activeIndex_ != SIZE_MAX) return;
    b.activeIndex_ = active_.size();
    active_.push_back(&b);
    if (!b.started_) pendingStart_.emplace_back(&b);
}

void Engine::unregisterActive(Behaviour& b) {
    if (b.activeIndex_ == SIZE_MAX) return;
    // The entry is nulled, not erased, because a hook loop may be walking active_ by index;
    // erasing would shift the next behaviour under the loop and skip it.
    active_[b.activeIndex_] = nullptr;
    b.activeIndex_ = SIZE_MAX;
    ++activeHoles_;
}

// The counter is shared by the whole process, so a class keeps one kind number in every engine;
// each engine grows its own live_ to fit.
int Engine::newLiveKind() {
    static std::atomic<int> next{0};
    return next.fetch_add(1);
}

void Engine::registerLive(Component& c) {
    const int kind = c.liveKind();
    if (kind < 0 || c.liveIndex_ != SIZE_MAX) return;
    // Kinds can arrive in any order: registering kind 3 when live_ holds one list grows it to
    // four, the ones between staying empty.
    if (static_cast<std::size_t>(kind) >= live_.size()) live_.resize(static_cast<std::size_t>(kind) + 1);
    LiveList& list = live_[static_cast<std::size_t>(kind)];
    c.liveIndex_ = list.items.size();
    c.listedKind_ = kind;
    list.items.push_back(&c);
}

void Engine::unregisterLive(Component& c) {
    const int kind = c.listedKind_;
    if (kind < 0 || c.liveIndex_ == SIZE_MAX || static_cast<std::size_t>(kind) >= live_.size()) return;
    LiveList& list = live_[static_cast<std::size_t>(kind)];
    if (c.liveIndex_ < list.items.size() && list.items[c.liveIndex_] == &c) {
        list.items[c.liveIndex_] = nullptr;
        ++list.holes;
    }
    c.liveIndex_ = SIZE_MAX;
}

// Packs in place and keeps the order: [A, null, B] becomes [A, B], with B's index going from 2 to
// 1. The write position never passes the read position, and the indices must be rewritten because
// unregisterLive finds its entry through them.
void Engine::compactLive(LiveList& list) {
    if (list.holes == 0) return;
    std::size_t out = 0;
    for (Component* c : list.items) {
        if (!c) continue;
        c->liveIndex_ = out;
        list.items[out++] = c;
    }
    list.items.resize(out);
    list.holes = 0;
}

// Call this only between walks of active_, since it moves entries to lower indices.
void Engine::compactActive() {
    if (activeHoles_ == 0) return;
    std::size_t out = 0;
    for (Behaviour* b : active_) {
        if (!b) continue;
        b->activeIndex_ = out;
        active_[out++] = b;
    }
    active_.resize(out);
    activeHoles_ = 0;
}

void Engine::runPendingStarts() {
    // Starts may enable more behaviours; those start in this same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i].get();
        // A behaviour that is inactive by now leaves the queue unstarted; registerActive queues it
        // again when it next becomes active.
        if (b && !b->started_ && b->isActiveAndEnabled()) {
            // Set before the call, so a start() that switches its behaviour off and on does not
            // queue it a second time.
            b->started_ = true;
            callRunning(b, [b] { b->start(); });
        }
    }
    pendingStart_.clear();
}

void Engine::addRoutine(const std::shared_ptr<RoutineSlot>& slot) { routines_.push_back(slot); }

// The running flag blocks re-entry and tells the cleanup in resumeRoutines to leave the frame
// alone while its code executes. The owner is marked as running too, so destroyImmediate defers
// its destruction.
void Engine::resume(RoutineSlot& slot) {
    if (slot.finished() || slot.running) return;
    slot.running = true;
    // Cleared so that a wait from the previous suspension cannot be taken for the new one;
    // whatever the routine sets next is moved into the slot below.
    slot.handle.promise().wait = {};
    current().callRunning(slot.owner, [&slot] { slot.handle.resume(); });
    slot.running = false;
    slot.done = slot.handle.done();
    if (!slot.done) slot.wait = std::move(slot.handle.promise().wait);
    if (slot.cancelled || slot.done) {
        // Stopped from inside itself, or returned: free the frame now that it is not running.
        slot.handle.destroy();
        slot.handle = {};
        slot.cancelled = true;
    }
}

// Runs in two modes: after each fixed step it looks only at fixed-step waits, and once per frame
// after update it looks at all the other kinds. Both end with the same cleanup.
void Engine::resumeRoutines(bool fixedPhase) {
    using K = RoutineWait::Kind;
    const std::size_t count = routines_.size();  // routines started now wait for the next pass
    for (std::size_t i = 0; i < count; ++i) {
        // The vector may grow while a routine runs, but slots are only dropped below, so the
        // slot itself stays alive for this pass.
        RoutineSlot* slot = routines_[i].get();
        if (slot->finished()) continue;
        const RoutineWait& w = slot->wait;
        bool due = false;
        if (fixedPhase) {
            // The comparison is strict: a wait holding counter 7 comes due once the step count
            // reaches 8.
            due = w.kind == K::FixedStep && time.fixedStepCount > w.counter;
        } else {
            switch (w.kind) {
            case K::None: due = true; break;
            case K::Frame: due = time.frameCount > w.counter; break;
            case K::ScaledTime: due = time.time >= w.until; break;
            case K::RealTime: due = time.unscaledTime >= w.until; break;
            case K::Until: due = !w.predicate || w.predicate(); break;
            case K::FixedStep: break;
            }
        }
        if (due) resume(*slot);
    }
    // Drop finished slots from the scheduler and from their owners.
    auto finished = [](const std::shared_ptr<RoutineSlot>& s) { return s->finished(); };
    // Finished slots are first detached from their owner, and their frame is freed if that has not
    // happened yet. The scheduler's own shared_ptr keeps each slot alive through this loop; the
    // erase that follows drops those with no owner left.
    for (auto& s : routines_) {
        if (s->finished() && s->owner && !s->running) {
            if (s->handle) {
                s->handle.destroy();
                s->handle = {};
            }
            auto& own = s->owner->routines_;
            own.erase(std::remove(own.begin(), own.end(), s), own.end());
            s->owner = nullptr;
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [&](auto& s) { return finished(s) && !s->running && !s->owner; }),
                    routines_.end());
}

void Engine::scheduleInvoke(Behaviour& b, std::string name, double delay, double rate) {
    // A negative delay counts as zero. With zero delay, a call scheduled during update fires later
    // in the same frame, as runInvokes comes after it.
    invokes_.push_back(Invoke{Ref<Behaviour>(&b), std::move(name), time.time + std::max(0.0, delay), rate});
}

// Only marks entries, since an operation called from runInvokes may cancel while that loop is
// indexing the vector. An empty name matches every invoke of the behaviour.
void Engine::cancelInvokes(const Behaviour& b, std::string_view name) {
    for (auto& inv : invokes_)
        if (inv.target.id() == b.objectId() && (name.empty() || inv.name == name)) inv.cancelled = true;
}

bool Engine::isInvoking(const Behaviour& b, std::string_view name) const {
    for (auto& inv : invokes_)
        if (!inv.cancelled && inv.target.id() == b.objectId() && (name.empty() || inv.name == name)) return true;
    return false;
}

// Entries are reached by index each time because a called operation may schedule more and
// reallocate the vector; those new ones wait for the next pass.
void Engine::runInvokes() {
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || time.time < invokes_[i].due) continue;
        Behaviour* target = invokes_[i].target.get();
        if (!target) {
            invokes_[i].cancelled = true;
            continue;
        }
        // Copied because the entry may move while the operation runs.
        std::string name = invokes_[i].name;
        // Advances from the due time, not from the current time, so lateness does not add up: due
        // 10 with rate 2, fired at 10.3, is next due at 12. A one-shot is marked cancelled before
        // its call, so isInvoking no longer counts it from inside the operation.
        if (invokes_[i].rate > 0) invokes_[i].due += invokes_[i].rate;
        else invokes_[i].cancelled = true;
        // On an inactive node the call is skipped but the schedule still moves on: a one-shot is
        // used up and a repeating one loses that turn.
        if (target->node().activeInHierarchy()) {
            if (auto err = callOperation(*target, name, {}); !err.empty()) {
                log("Invoke '" + name + "': " + err);
                invokes_[i].cancelled = true;
            }
        }
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& i) { return i.cancelled; }),
                   invokes_.end());
}

void Engine::frame(float unscaledDt) {
    {
        // The queue is swapped out under the lock and run without it, so a task may call post()
        // without deadlock; what it posts runs next frame.
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(postMutex_);
            tasks.swap(posted_);
        }
        for (auto& t : tasks) t();
    }

    // Clocks.
    time.unscaledDeltaTime = unscaledDt;
    // The cap applies before the scale: a 1 s stall with a maximum of 0.25 and a scale of 2 gives
    // 0.5. unscaledTime below takes the full second.
    time.deltaTime = std::min(unscaledDt, time.maximumDeltaTime) * time.timeScale;
    time.time += time.deltaTime;
    time.unscaledTime += unscaledDt;
    ++time.frameCount;
    smoothWindow_[(time.frameCount - 1) % 10] = time.deltaTime;  // slots 0..n-1 hold the first n frames
    {
        // Averages only the slots filled so far, so the third frame divides by 3 and the zeros in
        // unused slots do not drag the value down.
        int n = static_cast<int>(std::min<std::int64_t>(time.frameCount, 10));
        float sum = 0;
        for (int i = 0; i < n; ++i) sum += smoothWindow_[i];
        time.smoothDeltaTime = sum / static_cast<float>(n);
    }
    device().advance(unscaledDt);

    // Fixed steps.
    runPendingStarts();
    fixedAccumulator_ += time.deltaTime;
    int steps = 0;
    // With a step of 0.02, 0.05 in the accumulator runs two steps and carries 0.01 to the next
    // frame. The small tolerance lets a step that rounding left just short still run now, and the
    // test for a positive step length prevents endless looping.
    while (fixedAccumulator_ >= time.fixedDeltaTime - 1e-6 && time.fixedDeltaTime > 0 && steps < 16) {
        if (steps == 0)
            for (auto& s : systems_) s->beforeFixedSteps();
        fixedAccumulator_ -= time.fixedDeltaTime;
        ++steps;
        time.inFixedStep = true;
        // The size is read on each turn, so behaviours enabled by a hook are reached in the same
        // walk, but those not yet started are passed over until runPendingStarts. The update and
        // lateUpdate loops work alike.
        for (std::size_t i = 0; i < active_.size(); ++i)
            if (Behaviour* b = active_[i]; b && b->started_) callRunning(b, [b] { b->fixedUpdate(); });
        for (auto& s : systems_) s->fixedStep(time.fixedDeltaTime);
        time.fixedTime += time.fixedDeltaTime;
        // Must rise before resumeRoutines(true), which compares waits against it.
        ++time.fixedStepCount;
        time.inFixedStep = false;
        resumeRoutines(true);
        compactActive();
    }
    if (steps == 16) fixedAccumulator_ = 0;  // do not spiral after a long stall

    // Update.
    runPendingStarts();
    for (auto& s : systems_) s->beforeUpdate();
    for (std::size_t i = 0; i < active_.size(); ++i)
        if (Behaviour* b = active_[i]; b && b->started_) callRunning(b, [b] { b->update(); });
    resumeRoutines(false);
    runInvokes();
    for (std::size_t i = 0; i < active_.size(); ++i)
        if (Behaviour* b = active_[i]; b && b->started_) callRunning(b, [b] { b->lateUpdate(); });
    compactActive();
    for (auto& s : systems_) s->afterLateUpdate();

    for (auto& s : systems_) s->render();
    endOfFrame();
}

void Engine::destroy(Object* object) {
    // Keeps the id, not the pointer, so an object freed before the end of the frame is not touched
    // through a stale address.
    if (object) pendingDestroy_.push_back(object->objectId());
}

// Checks the whole stack of nested calls. Destroying a node takes its subtree along, so each
// ancestor of a running behaviour's node counts as well. Entries can be null when a routine has no
// owner.
bool Engine::destroysRunning(Object& object) const {
    for (const Behaviour* b : running_) {
        if (!b) continue;
        if (&object == b) return true;
        for (const SceneNode* n = &b->node(); n; n = n->parent())
            if (&object == n) return true;
    }
    return false;
}

void Engine::destroyImmediate(Object* object) {
    if (!object) return;
    if (destroysRunning(*object)) {
        // Freeing a behaviour while its own code runs would leave it running on freed memory.
        std::string what;
        if (auto* n = dynamic_cast<SceneNode*>(object)) what = "node '" + n->name + "'";
        else if (auto* c = dynamic_cast<Component*>(object))
            what = std::string(c->className()) + " on '" + c->node().name + "'";
        log("destroyImmediate of " + what +
            " while it runs: destroyed at the end of the frame instead (call destroy for that)");
        destroy(object);
        return;
    }
    if (auto* n = dynamic_cast<SceneNode*>(object)) Lifecycle::destroyNode(*n);
    else if (auto* c = dynamic_cast<Component*>(object)) Lifecycle::destroyComponent(*c);
}

void Engine::endOfFrame() {
    // The index loop also handles destructions queued by onDestroy code during this pass. An id
    // that no longer resolves gives null, which destroyImmediate ignores.
    for (std::size_t i = 0; i < pendingDestroy_.size(); ++i) destroyImmediate(Object::find(pendingDestroy_[i]));
    pendingDestroy_.clear();
    for (auto& s : systems_) s->endOfFrame();
    if (scenes_->applyPending()) {
        // A new level starts its fixed steps as a launch does (this frame's real time counted,
        // not yet stepped), so it plays the same whatever ran, or was paused, before it.
        double launchFrame = std::min(time.unscaledDeltaTime, time.maximumDeltaTime);
        // Keeps just the part of the frame short of a whole step: a 0.05 frame with a 0.02 step
        // leaves 0.01, and fixedTime is set that far behind time.
        fixedAccumulator_ = time.fixedDeltaTime > 0 ? std::fmod(launchFrame, double(time.fixedDeltaTime)) : 0;
        time.fixedTime = time.time - fixedAccumulator_;
        time.sceneStartFixedStep = time.fixedStepCount;
    }
    compactActive();
}

void Engine::forEachScene(const std::function<void(Scene&)>& fn) const {
    for (auto& s : scenes_->loadedScenes()) fn(*s);
    fn(scenes_->persistentScene());
}

std::vector<Component*> Engine::findObjectsOfClass(const ClassInfo& cls, bool includeInactive) const {
    std::vector<Component*> out;
    forEachScene([&](Scene& s) {
        s.forEachNode([&](SceneNode& n) {
            // Tests the node only, so a disabled component on an active node is still returned.
            if (!includeInactive && !n.activeInHierarchy()) return;
            for (auto& c : n.components()) {
                const ClassInfo* info = c->classInfo();
                if (info && info->isA(cls)) out.push_back(c.get());
            }
        });
    });
    return out;
}

SceneNode* Engine::findNode(std::string_view path) const {
    if (Scene* a = scenes_->activeScene())
        if (SceneNode* n = a->find(path)) return n;
    SceneNode* found = nullptr;
    forEachScene([&](Scene& s) {
        // The walk cannot stop early, so the check keeps the first match; the persistent scene is
        // visited last.
        if (!found) found = s.find(path);
    });
    return found;
}

} // namespace rv
