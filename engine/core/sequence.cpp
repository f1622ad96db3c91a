/*
 * Ties co_await to the scheduler: a wait records in the running root sequence's promise which
 * coroutine to resume and when. Nested sequences share that root, so one leaf and one wake
 * condition stand for the whole chain.
 */
#include "engine/core/sequence.h"

#include "engine/core/engine.h"

namespace engine {

namespace detail {
SequencePromise*& currentRoot() {
    static thread_local SequencePromise* root = nullptr;
    return root;
}
double currentGameTime() {
    Engine* e = Engine::current();
    return e ? e->time().gameTime() : 0.0;
}
}  // namespace detail

bool Sequence::done() const {
    return !h_ || h_.done();
}

void Sequence::reset() {
    if (h_) h_.destroy();
    h_ = {};
}

// Returning the nested handle starts it at once, in the same frame; its final awaiter later uses
// the continuation to come back here.
std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<> awaiting) noexcept {
    auto& p = h_.promise();
    p.continuation = awaiting;
    p.root = detail::currentRoot();
    if (p.root) p.root->leaf = h_;
    return h_;
}

void Sequence::await_resume() const {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

namespace {
void suspendWith(std::coroutine_handle<> h, WakeCondition wake) {
    auto* root = detail::currentRoot();
    if (!root) return;  // awaited outside the scheduler: nothing will resume it
    root->leaf = h;
    root->wake = std::move(wake);
}
}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    // The wake time is absolute: 1.5 seconds awaited at 10.0 gives 11.5.
    suspendWith(h, {WakeCondition::Kind::Until, detail::currentGameTime() + seconds, {}});
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    suspendWith(h, {WakeCondition::Kind::NextFrame, 0, {}});
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
    suspendWith(h, {WakeCondition::Kind::NextFrame, 0, pred});
}

}  // namespace engine
