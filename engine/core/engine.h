#pragma once
// The engine: time, clock, randomness, scenes, modules and the frame loop.
//
// One frame: modules' beginFrame (input) -> fixed ticks (each: pending onStart, onFixedUpdate
// hooks, modules' fixedStep = simulate + contact events) -> pending onStart, onUpdate hooks ->
// timed sequences resumed -> modules' lateUpdate (fades, animations) -> render -> end of frame
// (deferred destruction, then a requested scene load).
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/datetime.h"
#include "engine/core/module.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

// What builds scenes and templates from data. The assets layer provides it; the core only asks.
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    // Reads and checks the scene's data; throws on a bad file, before anything is replaced.
    virtual void prepareScene(const std::string& name) = 0;
    // Builds the named scene's objects into an empty scene.
    virtual void buildScene(const std::string& name, Scene& scene) = 0;
    // Builds the named template under parent (null: a root of scene).
    virtual SceneObject* instantiate(const std::string& templateName, Scene& scene,
                                     SceneObject* parent) = 0;
};

struct EngineConfig {
    bool headless = true;
    int screenWidth = 1080;
    int screenHeight = 2340;
    std::filesystem::path dataDir;    // empty: no data directory (tests)
    std::filesystem::path assetsDir;  // empty: the built-in assets
    std::uint64_t seed = 1;
    std::optional<DateTime> clockStart;  // set: a manual clock that advances with game time
    std::string lang;                    // "ja", "en" or empty for the environment's
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The engine that is running (the last one made and not yet destroyed).
    static Engine& instance();
    static Engine* current();

    const EngineConfig& config() const { return config_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    WallClock& clock() { return *clock_; }
    DateTime now() const { return clock_->now(); }
    // The clock the scenario runner moves; null when the clock is the system's.
    ManualClock* manualClock() { return manualClock_; }
    void setClock(std::unique_ptr<WallClock> clock);

    const std::filesystem::path& dataDir() const { return config_.dataDir; }

    // Services: one object per type that lives as long as the engine (the asset library, the
    // stored settings, ...). Higher layers make and install them; see e.g. AssetLibrary::of.
    template <class T>
    T* service() const {
        for (auto& s : services_)
            if (s.type == typeid(T)) return static_cast<T*>(s.object.get());
        return nullptr;
    }
    template <class T, class D = std::default_delete<T>>
    T& setService(std::unique_ptr<T, D> object) {
        T* raw = object.get();
        for (auto& s : services_)
            if (s.type == typeid(T)) {
                s.object = std::shared_ptr<void>(std::move(object));
                return *raw;
            }
        services_.push_back({typeid(T), std::shared_ptr<void>(std::move(object))});
        return *raw;
    }
    // A service owned elsewhere (a module's input state); the owner outlives its use.
    template <class T>
    T& shareService(T& object) {
        return setService(std::unique_ptr<T, void (*)(T*)>(&object, [](T*) {}));
    }
    // The source of scenes and templates (null until the assets layer installs one).
    SceneSource* sceneSource() const { return sceneSource_; }
    void setSceneSource(SceneSource* source) { sceneSource_ = source; }

    // Scenes. The current scene plus the scene of objects that survive scene loads.
    Scene& scene() { return *scene_; }
    Scene& persistentScene() { return *persistent_; }
    // Replaces the current scene with an empty one at once (tests, tools).
    Scene& resetScene(const std::string& name = "Untitled");
    // Builds the named scene from assets/scenes/NAME.json at once, replacing the current one.
    Scene& loadSceneNow(const std::string& name);
    // Requests a load at the end of this frame (the last request wins).
    void loadScene(const std::string& name);
    const std::string& pendingSceneLoad() const { return pendingLoad_; }
    // Instantiates a template under parent (null: a root of the current scene).
    SceneObject* instantiate(const std::string& templateName, SceneObject* parent = nullptr);

    // The first enabled component of class T on an active object in the loaded scenes.
    template <class T>
    T* findFirst() const {
        if (T* t = scene_->findFirst<T>()) return t;
        return persistent_->findFirst<T>();
    }

    // Modules.
    template <class T>
    T* addModule(std::unique_ptr<T> m) {
        T* raw = m.get();
        modules_.push_back(std::move(m));
        raw->attach(*this);
        return raw;
    }
    template <class T>
    T* module() const {
        for (auto& m : modules_)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }

    // Runs one frame of dt seconds. Returns false once a quit was requested.
    bool runFrame(double dt);
    // Runs frames until quit: fixed 1/60 s headless, measured time with a window. The quit
    // hooks run once, at the first return after the quit.
    int run();
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    // Window focus lost / regained: the pause hooks.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Hands an action over to the main thread; it runs during the next frame. Safe to call from
    // any thread.
    void runOnMainThread(std::function<void()> fn);
    // The same for an action of owner's: it is dropped if owner is destroyed before it runs.
    void runOnMainThread(const Referable& owner, std::function<void()> fn);

    // Called by scenes and objects.
    void componentAdded(Component& c);
    void activationChanged(SceneObject& o, bool nowActive);
    // While held, new components and activations run no hooks (the loader sets fields first);
    // the last release delivers creation hooks for the active part of root's subtree.
    void holdCreation();
    void releaseCreation(SceneObject* root);

  private:
    friend class SceneObject;
    void runStarts();
    void runFixedTick();
    void runSequences();
    void endFrame();
    void destroyScene(std::unique_ptr<Scene>& s);
    void drainMainThread();
    void deliverActive(Component& c, bool active);
    std::vector<Component*> snapshot() const;
    bool resumeSequence(std::size_t index);
    int creationHold_ = 0;

    EngineConfig config_;
    Time time_;
    Random random_;
    std::unique_ptr<WallClock> clock_;
    ManualClock* manualClock_ = nullptr;
    struct ServiceSlot {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    // Declared before the scenes so that they outlive them.
    std::vector<ServiceSlot> services_;
    SceneSource* sceneSource_ = nullptr;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::string pendingLoad_;
    bool quit_ = false;
    bool quitDelivered_ = false;
    bool paused_ = false;
    std::mutex mainMutex_;
    std::vector<std::function<void()>> mainQueue_;
    Engine* previous_ = nullptr;

  public:
    // Scheduler of timed sequences (used by Component).
    struct RunningSequence {
        Component* owner;
        Sequence::Handle root;
        bool cancelled = false;  // stopped from inside itself: destroyed once it suspends
    };
    void addSequence(Component* owner, Sequence seq);
    void removeSequencesOf(Component* owner);

  private:
    std::vector<RunningSequence> sequences_;
};

}  // namespace engine
