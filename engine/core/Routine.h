#pragma once
// Timed sequences: C++20 coroutines owned by a behaviour.
//
//   Routine Fade() { co_await waitSeconds(0.5); volume = 0; co_await nextFrame(); ... }
//   startRoutine(Fade());
//
// A routine runs at once up to its first wait. It ends when it returns, when its owner is
// destroyed or its node deactivated, or when stopped. Waits are sampled once per frame.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace rv {

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Frame, FixedStep, ScaledTime, RealTime, Until };
    Kind kind = Kind::None;
    double until = 0;          // ScaledTime / RealTime: clock value to reach
    std::int64_t counter = 0;  // Frame / FixedStep: the count at suspension
    std::function<bool()> predicate;  // Until
};

// Clocks the awaiters read; the engine provides them.
double routineScaledClock();
double routineRealClock();
std::int64_t routineFrameCount();
std::int64_t routineFixedStepCount();

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

namespace detail {
// Kept trivially copyable on purpose: g++ 12 may copy awaiter temporaries of a co_await
// bitwise, so the awaiter owns nothing with a destructor. A predicate travels as a heap object
// whose ownership passes to the routine's promise when it suspends (await_suspend always runs,
// since await_ready is always false).
struct WaitAwaiter {
    RoutineWait::Kind kind;
    double until;
    std::int64_t counter;
    std::function<bool()>* predicate;  // owned until await_suspend
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        RoutineWait& w = h.promise().wait;
        w.kind = kind;
        w.until = until;
        w.counter = counter;
        if (predicate) {
            w.predicate = std::move(*predicate);
            delete predicate;
        } else {
            w.predicate = nullptr;
        }
    }
    void await_resume() const noexcept {}
};
} // namespace detail

/// Waits the given seconds of scaled game time (stands still while the time scale is 0).
inline detail::WaitAwaiter waitSeconds(double seconds) {
    return {RoutineWait::Kind::ScaledTime, routineScaledClock() + seconds, 0, nullptr};
}
/// Waits the given seconds of real (unscaled) time.
inline detail::WaitAwaiter waitRealSeconds(double seconds) {
    return {RoutineWait::Kind::RealTime, routineRealClock() + seconds, 0, nullptr};
}
/// Waits until the next frame's routine phase.
inline detail::WaitAwaiter nextFrame() { return {RoutineWait::Kind::Frame, 0, routineFrameCount(), nullptr}; }
/// Waits until after the next physics step.
inline detail::WaitAwaiter nextFixedStep() {
    return {RoutineWait::Kind::FixedStep, 0, routineFixedStepCount(), nullptr};
}
/// Waits until the predicate holds; checked once per frame. The predicate may own what it
/// needs (a shared_ptr to a request, say), but then name the awaiter before awaiting it
/// (`auto done = waitUntil(...); co_await done;`): g++ 12 destroys temporaries with
/// destructors inside a co_await expression twice.
inline detail::WaitAwaiter waitUntil(std::function<bool()> predicate) {
    return {RoutineWait::Kind::Until, 0, 0, new std::function<bool()>(std::move(predicate))};
}

class Behaviour;
/// One running routine as its owner and the scheduler see it.
struct RoutineSlot {
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    std::string name;  // set when started by name
    bool running = false;
    bool cancelled = false;
    bool done = false;
    RoutineWait wait;  // copied out of the frame after each resume, so polling stays in the slot
    bool finished() const { return !handle || cancelled || done; }
};
using RoutineHandle = std::weak_ptr<RoutineSlot>;

} // namespace rv
