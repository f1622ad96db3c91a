/*
 * Drives the frame loop and decides when component hooks, timed sequences, modules and scene
 * changes run. Hook loops walk a copied list of component pointers and check each component's
 * state just before the call, because an earlier hook may have disabled or destroyed it. Destroyed
 * objects are freed in endFrame or when a scene is replaced. Hooks and sequences share one failure
 * policy, which logs the error and disables the component, so one failure does not stop the frame.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/core/log.h"

namespace engine {
namespace {
Engine*& currentEngine() {
    static Engine* e = nullptr;
    return e;
}
// Repeated additions of dt can land just under a full step or wake time; without this slack the
// tick or wake would slip to a later frame.
constexpr double kTickEpsilon = 1e-9;

// Frees a finished, stopped or failed sequence; a failure goes to its owner's error policy
// once the frame is gone (disabling the owner may start or stop its sequences).
void endSequence(Engine::RunningSequence& rs, std::exception_ptr error) {
    Component* owner = rs.owner;
    rs.root.destroy();
    // An empty root marks a dead entry. The entry itself stays in the list until runSequences
    // erases it, so indexes in use remain valid.
    rs.root = {};
    if (error) componentFailed(*owner, "a timed sequence", error);
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    if (config_.clockStart) {
        auto manual = std::make_unique<ManualClock>(*config_.clockStart);
        manualClock_ = manual.get();
        clock_ = std::move(manual);
    } else {
        clock_ = std::make_unique<SystemClock>();
    }
    scene_ = std::make_unique<Scene>(*this, "Untitled");
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
    // Engines nest: the newest becomes current, and its destructor hands the slot back to the one
    // before.
    previous_ = currentEngine();
    currentEngine() = this;
}

Engine::~Engine() {
    // Scenes go before modules because destroyScene still tells every module about the unloading.
    destroyScene(scene_);
    destroyScene(persistent_);
    modules_.clear();
    // Services go last, the newest first: later ones may use earlier ones.
    sceneSource_ = nullptr;
    while (!services_.empty()) services_.pop_back();
    if (currentEngine() == this) currentEngine() = previous_;
}

Engine& Engine::instance() {
    return *currentEngine();
}
Engine* Engine::current() {
    return currentEngine();
}

void Engine::setClock(std::unique_ptr<WallClock> clock) {
    // Keeps the raw pointer in step with the owned clock; it is null for any other clock type, and
    // runFrame then advances nothing.
    manualClock_ = dynamic_cast<ManualClock*>(clock.get());
    clock_ = std::move(clock);
}

void Engine::destroyScene(std::unique_ptr<Scene>& s) {
    if (!s) return;
    for (auto& m : modules_) m->sceneUnloading(*s);
    for (int i = 0; i < s->rootCount(); ++i) s->root(i)->destroy();
    s->removeDestroyed();
    s.reset();
}

Scene& Engine::resetScene(const std::string& name) {
    destroyScene(scene_);
    scene_ = std::make_unique<Scene>(*this, name);
    return *scene_;
}

namespace {
SceneSource& sourceOf(SceneSource* s) {
    if (!s) throw std::logic_error("no scene source: the assets layer is not installed");
    return *s;
}
}  // namespace

Scene& Engine::loadSceneNow(const std::string& name) {
    SceneSource& source = sourceOf(sceneSource_);
    // Read first: a bad asset leaves the current scene as it was.
    source.prepareScene(name);
    destroyScene(scene_);
    scene_ = std::make_unique<Scene>(*this, name);
    source.buildScene(name, *scene_);
    for (auto& m : modules_) m->sceneLoaded(*scene_);
    return *scene_;
}

void Engine::loadScene(const std::string& name) {
    // Only the name is stored, since replacing the scene here could free the object whose hook is
    // making the call.
    pendingLoad_ = name;
}

SceneObject* Engine::instantiate(const std::string& name, SceneObject* parent) {
    Scene& target = parent ? parent->scene() : *scene_;
    return sourceOf(sceneSource_).instantiate(name, target, parent);
}

void Engine::componentAdded(Component& c) {
    if (creationHold_ > 0) return;
    if (c.object_->activeInHierarchy()) deliverActive(c, true);
}

void Engine::deliverActive(Component& c, bool active) {
    if (active) {
        if (c.destroyed_) return;
        if (!c.created_) {
            // Set before the hook, so a delivery triggered from within onCreate does not run it
            // again.
            c.created_ = true;
            guardHook(c, "onCreate", [&c] { c.onCreate(); });
        }
        // Everything is checked again because onCreate may have disabled or destroyed the
        // component or deactivated its object. If it threw, the component is now disabled and
        // onEnable is skipped.
        if (c.enabled_ && !c.live_ && !c.destroyed_ && c.object_->activeInHierarchy()) {
            c.live_ = true;
            guardHook(c, "onEnable", [&c] { c.onEnable(); });
        }
    } else if (c.live_) {
        c.live_ = false;
        guardHook(c, "onDisable", [&c] { c.onDisable(); });
    }
}

void Engine::activationChanged(SceneObject& root, bool nowActive) {
    if (creationHold_ > 0) return;
    // Collect first: hooks may change the tree.
    std::vector<Component*> comps;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) comps.push_back(c.get());
        // Pushed in reverse so that the first child is popped first, giving parent-before-child
        // order. Children that are inactive themselves are skipped with their subtrees, since the
        // root's change does not affect them.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            if ((*it)->active_ && !(*it)->destroyed_) stack.push_back(it->get());
    }
    for (Component* c : comps) deliverActive(*c, nowActive);
}

void Engine::holdCreation() {
    ++creationHold_;
}

void Engine::releaseCreation(SceneObject* root) {
    // Holds nest: with two outstanding, the first release only lowers the count. A null root
    // releases without delivering hooks.
    if (--creationHold_ > 0 || !root) return;
    if (root->activeInHierarchy()) activationChanged(*root, true);
}

std::vector<Component*> Engine::snapshot() const {
    std::vector<Component*> out;
    out.reserve(scene_->components_.size() + persistent_->components_.size());
    out.insert(out.end(), scene_->components_.begin(), scene_->components_.end());
    out.insert(out.end(), persistent_->components_.begin(), persistent_->components_.end());
    return out;
}

// A component that is disabled or inactive keeps started_ false, so its onStart comes in a later
// pass, once it is active and enabled.
void Engine::runStarts() {
    for (Component* c : snapshot())
        if (c->created_ && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            guardHook(*c, "onStart", [c] { c->onStart(); });
        }
}

void Engine::runFixedTick() {
    time_.inFixed_ = true;
    time_.fixedTime_ += Time::kFixedStep;
    ++time_.tickCount_;
    // Runs in each tick, so a component created during one tick gets onStart before its first
    // onFixedUpdate in the next.
    runStarts();
    for (Component* c : snapshot())
        if (c->started_ && c->isActiveAndEnabled())
            guardHook(*c, "onFixedUpdate", [c] { c->onFixedUpdate(); });
    for (auto& m : modules_) m->fixedStep(Time::kFixedStep);
    time_.inFixed_ = false;
}

bool Engine::runFrame(double dt) {
    drainMainThread();
    // A module that returns false ends the run, but the current frame is still completed.
    for (auto& m : modules_)
        if (!m->beginFrame()) quit_ = true;

    time_.deltaTime_ = dt;
    time_.gameTime_ += dt;
    ++time_.frameCount_;
    if (manualClock_) manualClock_->advance(dt);

    // Frame time is paid out in whole steps and the rest carried over: 2.5 steps of time run two
    // ticks and leave half a step for the next frame.
    time_.accumulator_ += dt;
    while (time_.accumulator_ + kTickEpsilon >= Time::kFixedStep) {
        time_.accumulator_ -= Time::kFixedStep;
        runFixedTick();
    }
    // The tolerance can let a tick run slightly early, leaving a tiny negative remainder.
    if (time_.accumulator_ < 0) time_.accumulator_ = 0;

    // Catches components created during the ticks, and all new ones in a frame too short for a
    // tick, before their first onUpdate.
    runStarts();
    for (Component* c : snapshot())
        if (c->started_ && c->isActiveAndEnabled())
            guardHook(*c, "onUpdate", [c] { c->onUpdate(); });

    runSequences();
    for (auto& m : modules_) m->lateUpdate(dt);
    for (auto& m : modules_) m->render();
    for (auto& m : modules_) m->present();
    endFrame();
    return !quit_;
}

void Engine::endFrame() {
    scene_->removeDestroyed();
    persistent_->removeDestroyed();
    if (!pendingLoad_.empty()) {
        // The request is cleared before loading, so a loadScene call from the new scene's hooks
        // survives for the next frame, and a load that throws is not repeated.
        std::string name = std::exchange(pendingLoad_, {});
        loadSceneNow(name);
    }
    for (auto& m : modules_) m->endFrame();
}

int Engine::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!quit_) {
        double dt = 1.0 / 60.0;
        if (!config_.headless) {
            auto t = clock::now();
            dt = std::chrono::duration<double>(t - last).count();
            last = t;
            // A stall (window dragged, debugger) must not make the claw jump.
            dt = std::clamp(dt, 0.0, 0.1);
        }
        runFrame(dt);
    }
    // Once per run, however often run() is called after the quit.
    if (quitDelivered_) return 0;
    quitDelivered_ = true;
    // Disabled components get onQuit too; having been created is enough.
    for (Component* c : snapshot())
        if (c->created_) guardHook(*c, "onQuit", [c] { c->onQuit(); });
    return 0;
}

void Engine::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    for (Component* c : snapshot())
        if (c->created_ && !c->destroyed_)
            guardHook(*c, "onPause", [c, paused] { c->onPause(paused); });
}

void Engine::runOnMainThread(std::function<void()> fn) {
    std::lock_guard lock(mainMutex_);
    mainQueue_.push_back(std::move(fn));
}

void Engine::runOnMainThread(const Referable& owner, std::function<void()> fn) {
    runOnMainThread(boundTo(owner, std::move(fn)));
}

void Engine::drainMainThread() {
    std::vector<std::function<void()>> q;
    {
        std::lock_guard lock(mainMutex_);
        // Actions run outside the lock, so one that calls runOnMainThread does not deadlock; what
        // it adds waits for the next frame.
        q.swap(mainQueue_);
    }
    // One failing action must not drop the others handed over for this frame.
    for (auto& fn : q) {
        try {
            fn();
        } catch (const std::exception& e) {
            logLine(std::string("main-thread action failed: ") + e.what());
        } catch (...) {
            logLine("main-thread action failed");
        }
    }
}

// ---- timed sequences ------------------------------------------------------------------------

void Engine::addSequence(Component* owner, Sequence seq) {
    // Takes the coroutine frame out of seq; from here the entry in sequences_ is responsible for
    // destroying it.
    auto h = seq.release();
    if (!h) return;
    auto& p = h.promise();
    p.root = &p;
    p.leaf = h;
    p.wake = {WakeCondition::Kind::Now, 0, {}};
    sequences_.push_back({owner, h});
    // Runs at once up to its first wait, like a call.
    if (owner->isActiveAndEnabled()) resumeSequence(sequences_.size() - 1);
}

// Takes an index, not a reference, because the resumed code may start sequences and make the
// vector reallocate.
bool Engine::resumeSequence(std::size_t index) {
    auto root = sequences_[index].root;
    auto& p = root.promise();
    p.wake = {WakeCondition::Kind::Now, 0, {}};
    // One sequence can start another while running, so the outer root is restored after the inner
    // one suspends.
    auto* saved = detail::currentRoot();
    detail::currentRoot() = &p;
    p.leaf.resume();
    detail::currentRoot() = saved;
    std::exception_ptr error = std::exchange(p.error, nullptr);
    if (error || root.done() || sequences_[index].cancelled) {
        endSequence(sequences_[index], error);
        return false;
    }
    return true;
}

void Engine::runSequences() {
    double now = time_.gameTime_;
    // The count is fixed up front, so sequences added during this pass are first considered in the
    // next frame.
    std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count && i < sequences_.size(); ++i) {
        auto& rs = sequences_[i];
        // A skipped sequence keeps its wake time, which is absolute game time. If that passes
        // while the owner is disabled, the sequence resumes in the first pass after it is enabled
        // again.
        if (!rs.root || !rs.owner->isActiveAndEnabled()) continue;
        auto& w = rs.root.promise().wake;
        bool ready = false;
        switch (w.kind) {
            case WakeCondition::Kind::Now:
            case WakeCondition::Kind::NextFrame:
                // What it waits for is its own code too.
                try {
                    ready = !w.ready || w.ready();
                } catch (...) {
                    endSequence(rs, std::current_exception());
                    continue;
                }
                break;
            case WakeCondition::Kind::Until:
                ready = now + kTickEpsilon >= w.untilTime;
                break;
        }
        if (ready) resumeSequence(i);
    }
    std::erase_if(sequences_, [](const RunningSequence& r) { return !r.root; });
}

void Engine::removeSequencesOf(Component* owner) {
    for (auto& rs : sequences_)
        if (rs.owner == owner && rs.root) {
            // A running coroutine must not destroy its own frame, so it is only flagged here, and
            // resumeSequence frees it once it suspends.
            if (detail::currentRoot() == &rs.root.promise()) {
                rs.cancelled = true;
                continue;
            }
            rs.root.destroy();
            rs.root = {};
        }
    // Removal from the list waits for runSequences, which may be iterating it.
}

}  // namespace engine
