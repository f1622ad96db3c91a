#pragma once
// Timed sequences: C++20 coroutines that co_await seconds of game time, one frame, another
// sequence, or an asynchronous result. The engine's scheduler resumes them once per frame.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

class Component;

namespace detail {
struct SequencePromise;
}

// A sequence's body: `Sequence run() { co_await WaitSeconds{1}; ... }`.
class Sequence {
  public:
    using promise_type = detail::SequencePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }

    bool done() const;
    Handle handle() const { return h_; }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a sequence runs it to its end inside the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept;
    // A failure inside it goes on up into the awaiting sequence.
    void await_resume() const;

  private:
    void reset();
    Handle h_;
};

// What wakes a suspended sequence.
struct WakeCondition {
    enum class Kind { Now, NextFrame, Until } kind = Kind::Now;
    double untilTime = 0;         // game time for Until
    std::function<bool()> ready;  // async results
};

namespace detail {
struct SequencePromise {
    std::coroutine_handle<> continuation;  // the sequence awaiting this one
    SequencePromise* root = nullptr;       // the outermost sequence's promise
    std::coroutine_handle<> leaf;          // root only: the innermost suspended coroutine
    WakeCondition wake;                    // root only
    std::exception_ptr error;

    Sequence get_return_object() {
        return Sequence(std::coroutine_handle<SequencePromise>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<SequencePromise> h) noexcept {
            auto& p = h.promise();
            if (p.continuation) {
                p.root->leaf = p.continuation;
                return p.continuation;
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
};

// The root promise of the sequence that is running right now (set by the scheduler).
SequencePromise*& currentRoot();
double currentGameTime();
}  // namespace detail

// co_await WaitSeconds{1.5}: resume in the first frame whose game time is >= now + 1.5.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// co_await WaitUntil{pred}: resume in the first frame in which pred() holds.
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// An asynchronous result, completed on the main thread (hand results from other threads over
// with the engine's main-thread executor). co_await gives the value.
template <class T>
class Async {
  public:
    Async() : state_(std::make_shared<State>()) {}
    void complete(T value) { state_->value = std::move(value); }
    bool ready() const { return state_->value.has_value(); }
    const T& value() const { return *state_->value; }

    bool await_ready() const noexcept { return ready(); }
    void await_suspend(std::coroutine_handle<> h) const {
        WaitUntil{[s = state_] { return s->value.has_value(); }}.await_suspend(h);
    }
    T await_resume() const { return *state_->value; }

  private:
    struct State {
        std::optional<T> value;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
