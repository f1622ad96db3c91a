/*
 * Provides components and helpers through which tests watch component hooks, reflection and asset
 * loading. Hook calls from different objects end up in one shared journal as label and hook name,
 * so their order across objects can be compared. A second component holds fields of many kinds,
 * and its registration call also makes the other two component types known to the registry.
 */
#pragma once
// Small components for the core tests: they record their hooks and expose a few fields.
#include <string>
#include <vector>

#include "engine/assets/template_ref.h"
#include "engine/core/engine.h"
#include "engine/core/enum_names.h"
#include "engine/reflect/registry.h"

namespace coretest {

// A static inside an inline function is one object for the whole program. Nothing here empties it,
// so entries stay from one test to the next until a test clears them through the reference.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
  public:
    // Read when a hook runs, so a change affects only later entries; the default gives "r:create".
    std::string label = "r";
    void onCreate() override { journal().push_back(label + ":create"); }
    void onStart() override { journal().push_back(label + ":start"); }
    void onUpdate() override { journal().push_back(label + ":update"); }
    void onFixedUpdate() override { journal().push_back(label + ":fixed"); }
    void onEnable() override { journal().push_back(label + ":enable"); }
    void onDisable() override { journal().push_back(label + ":disable"); }
    void onDestroy() override { journal().push_back(label + ":destroy"); }
};

// Moves its object to the surviving scene as it is created.
class Keeper : public engine::Component {
  public:
    void onCreate() override { object().markSurvivesSceneLoad(); }
};

// The gap makes GRUMPY's value, 5, differ from its position, 2, so code that confuses the two
// shows up.
CLAW_ENUM(Mood, CALM = 0, HAPPY = 1, GRUMPY = 5);

class Knobs : public engine::Component {
  public:
    int count = 0;
    float speed = 1.0f;
    bool on = false;
    std::string word;
    Mood mood = Mood::CALM;
    glm::vec3 where{0.0f};
    // This glm constructor takes w first, so the value is the identity rotation.
    glm::quat turn{1, 0, 0, 0};
    std::vector<int> list;
    std::vector<int> slots = std::vector<int>(4, -1);  // numbered slots, like a stage list
    std::vector<const engine::TemplateAsset*> prefabs =
        std::vector<const engine::TemplateAsset*>(3);
    engine::Ref<engine::SceneObject> target;
    engine::Ref<Knobs> peer;
    const engine::TemplateAsset* prefab = nullptr;
    engine::Action onDone;
    engine::Event<int> onValue;
    int ticks = 0;  // run-time state: no asset sets it
    // One value for the whole process: it outlives any engine and carries over between tests.
    static int shared;

    void Bump() { ++count; }
    void Add(int n) { count += n; }
    void SetWord(std::string w) { word = std::move(w); }
    static int Twice(int n) { return 2 * n; }

    // Members are passed as template arguments, so renaming one without changing this list fails
    // to compile. Settings, run-time state, methods and statics each go through their own call.
    static void registerType() {
        auto& r = engine::Registry::get();
        r.add<Knobs>("Knobs")
            .setting<&Knobs::count>()
            .setting<&Knobs::speed>()
            .setting<&Knobs::on>()
            .setting<&Knobs::word>()
            .setting<&Knobs::mood>()
            .setting<&Knobs::where>()
            .setting<&Knobs::turn>()
            .setting<&Knobs::list>()
            .setting<&Knobs::slots>()
            .setting<&Knobs::prefabs>()
            .setting<&Knobs::target>()
            .setting<&Knobs::peer>()
            .setting<&Knobs::prefab>()
            .setting<&Knobs::onDone>()
            .setting<&Knobs::onValue>()
            .state<&Knobs::ticks>()
            .method<&Knobs::Bump>()
            .method<&Knobs::Add>()
            .method<&Knobs::SetWord>()
            .staticField<&Knobs::shared>()
            .staticMethod<&Knobs::Twice>();
        r.add<Recorder>("Recorder").setting<&Recorder::label>();
        r.add<Keeper>("Keeper");
    }
};
// Being inline, the definition can be included by several source files without a duplicate symbol.
inline int Knobs::shared = 0;

inline engine::EngineConfig testConfig() {
    engine::EngineConfig c;
    c.assetsDir = CLAW_TEST_DATA;
    return c;
}

}  // namespace coretest
