#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/Time.h"

namespace ys {

class Component;
class Sequencer;
struct SequenceRun;

/// Names one run of a sequence started on an owner; stays valid (and simply "not running")
/// after the run has ended.
struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

/// A timed sequence: a lazy C++20 coroutine that reads top to bottom like its description.
///
///     Sequence GameManager::canvasSummon(SceneObject* canvas) {
///         co_await seconds(1.0f);
///         ...
///     }
///
/// It does nothing until started on an owner (Component::startSequence). Inside, `co_await` a
/// wait (seconds, nextFrame, waitUntil) or another Sequence, which then runs nested and
/// resumes this one when it ends. Make sequences member functions or free functions taking
/// their inputs by value: a capturing lambda would leave its captures behind.
class Sequence {
  public:
    struct promise_type {
        SequenceRun* run = nullptr;
        /// The sequence that awaits this one, when nested.
        std::coroutine_handle<promise_type> continuation;

        Sequence get_return_object() noexcept {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        // Coroutine frames come from a recycling pool, so starting sequences in steady state
        // allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept;
    ~Sequence();

    /// Awaiting a sequence from inside another runs it nested, under the outer run's owner.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return {handle_}; }

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }

  private:
    friend class Sequencer;
    explicit Sequence(Handle h) : handle_(h) {}
    Handle release() { return std::exchange(handle_, {}); }

    Handle handle_;
};

/// Wait until `ticks` have passed, and at least until the next frame ("wait 0 s" = next frame).
struct WaitTicks {
    Ticks ticks = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle self) const noexcept;
    void await_resume() const noexcept {}
};

/// Wait until a condition holds, tested once a frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle self);
    void await_resume() const noexcept {}
};

inline WaitTicks seconds(double s) {
    return WaitTicks{s > 0.0 ? ticksFromSeconds(s) : 0};
}
inline WaitTicks nextFrame() {
    return WaitTicks{0};
}
inline WaitUntil waitUntil(std::function<bool()> condition) {
    return WaitUntil{std::move(condition)};
}

}  // namespace ys
