#pragma once
// Small components for the core tests: they record their hooks and expose a few fields.
#include <string>
#include <vector>

#include "engine/assets/template_ref.h"
#include "engine/core/engine.h"
#include "engine/reflect/registry.h"

namespace coretest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
  public:
    std::string label = "r";
    void onCreate() override { journal().push_back(label + ":create"); }
    void onStart() override { journal().push_back(label + ":start"); }
    void onUpdate() override { journal().push_back(label + ":update"); }
    void onFixedUpdate() override { journal().push_back(label + ":fixed"); }
    void onEnable() override { journal().push_back(label + ":enable"); }
    void onDisable() override { journal().push_back(label + ":disable"); }
    void onDestroy() override { journal().push_back(label + ":destroy"); }
};

enum class Mood { CALM = 0, HAPPY = 1, GRUMPY = 5 };

class Knobs : public engine::Component {
  public:
    int count = 0;
    float speed = 1.0f;
    bool on = false;
    std::string word;
    Mood mood = Mood::CALM;
    glm::vec3 where{0.0f};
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
    static int shared;

    void Bump() { ++count; }
    void Add(int n) { count += n; }
    void SetWord(std::string w) { word = std::move(w); }
    static int Twice(int n) { return 2 * n; }

    static void registerType() {
        auto& r = engine::Registry::get();
        r.addEnum<Mood>("Mood", {{"CALM", 0}, {"HAPPY", 1}, {"GRUMPY", 5}});
        r.add<Knobs>("Knobs")
            .field("count", &Knobs::count)
            .field("speed", &Knobs::speed)
            .field("on", &Knobs::on)
            .field("word", &Knobs::word)
            .field("mood", &Knobs::mood)
            .field("where", &Knobs::where)
            .field("turn", &Knobs::turn)
            .field("list", &Knobs::list)
            .field("slots", &Knobs::slots)
            .field("prefabs", &Knobs::prefabs)
            .field("target", &Knobs::target)
            .field("peer", &Knobs::peer)
            .field("prefab", &Knobs::prefab)
            .field("onDone", &Knobs::onDone)
            .field("onValue", &Knobs::onValue)
            .method("Bump", &Knobs::Bump)
            .method("Add", &Knobs::Add)
            .method("SetWord", &Knobs::SetWord)
            .staticField("shared", &Knobs::shared)
            .staticMethod("Twice", &Knobs::Twice);
        r.add<Recorder>("Recorder").field("label", &Recorder::label);
    }
};
inline int Knobs::shared = 0;

inline engine::EngineConfig testConfig() {
    engine::EngineConfig c;
    c.assetsDir = CLAW_TEST_DATA;
    return c;
}

}  // namespace coretest
