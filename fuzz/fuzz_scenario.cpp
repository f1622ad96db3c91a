// The scenario runner on any script: parsed as a script file is, then run against a small
// scene with one component of every kind of field. Runs are held to a few hundred frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/asset_library.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/harness/scenario.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/json_text.h"
#include "engine/reflect/registry.h"
#include "fuzz/fuzz_dir.h"

namespace {

class Knob : public engine::Component {
  public:
    int count = 0;
    float speed = 1.0f;
    bool on = false;
    std::string label = "knob";
    std::vector<int> slots{0, 0, 0};
    glm::vec3 offset{0.0f};
    engine::Ref<engine::SceneObject> target;
    // Static, so loading the scene again does not reset it; each run sets it back to 0 by hand.
    static int total;
    void Bump(int by) { count += by; }
    static int Total() { return total; }
    static void registerType(engine::Registry& r) {
        r.add<Knob>("Knob")
            .setting<&Knob::count>()
            .setting<&Knob::speed>()
            .setting<&Knob::on>()
            .setting<&Knob::label>()
            .setting<&Knob::slots>()
            .setting<&Knob::offset>()
            .setting<&Knob::target>()
            .method<&Knob::Bump>()
            .staticField<&Knob::total>()
            .staticMethod<&Knob::Total>();
    }
};
int Knob::total = 0;

// Steps that write files are left out: a fuzzed path could name any file.
bool writesFiles(const nlohmann::json& script) {
    // A script of another form is let through, so the runner's own handling of it gets tested too.
    if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array())
        return false;
    // One step with a "dump" key is enough to skip the whole script.
    for (auto& s : script["steps"])
        if (s.is_object() && s.contains("dump")) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built in the first execution and reused by the later ones. Knob is registered and both scene
    // files are written before the engine is made, as Room names that class.
    static engine::Engine* eng = [] {
        Knob::registerType(engine::Registry::get());
        const auto root = fuzz::workDir() / "assets";
        // Panel's Knob refers to its own object and Off starts inactive, so scripts can meet a set
        // reference and an inactive object.
        fuzz::writeFile(root / "scenes/Room.json",
                        R"({"objects": [{"name": "Panel", "components": [{"class": "Knob",
                            "target": "/Panel"}]}, {"name": "Off", "active": false}]})");
        fuzz::writeFile(root / "scenes/Other.json", R"({"objects": []})");
        engine::EngineConfig config;
        config.headless = true;
        config.assetsDir = root;
        // A fixed start time keeps the clock from differing between runs of the same input.
        config.clockStart = engine::DateTime::fromCivil(2024, 1, 1);
        auto* e = new engine::Engine(config);
        engine::AssetLibrary::of(*e);
        return e;
    }();
    nlohmann::json script;
    try {
        script = engine::parseJsonText(std::string(reinterpret_cast<const char*>(data), size),
                                       "script.json");
    } catch (const engine::AssetError&) {
        // Text refused with an AssetError is an expected outcome; another kind of exception is not
        // caught and ends the process.
        return 0;
    }
    if (writesFiles(script)) return 0;
    // Loaded anew for each input, so that changes made by the previous script do not carry over.
    eng->loadSceneNow("Room");
    Knob::total = 0;
    engine::ScenarioRunner runner(*eng);
    runner.setFrameLimit(300);
    std::string message;
    int status = runner.run(script, message);
    // The runner must return 0, 1 or 2 with a message, and for status 1 the message must begin
    // with "step ".
    if (status < 0 || status > 2 || message.empty()) __builtin_trap();
    if (status == 1 && message.rfind("step ", 0) != 0) __builtin_trap();
    return 0;
}
