#pragma once
// The scenario runner: drives the real game headless through a JSON script of steps and dumps
// the live state. Modules and the game add step kinds and value references.
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"

namespace engine {

// Thrown by a step that fails; the runner reports "step N: <message>" and exits 1.
class ScenarioFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScenarioRunner {
  public:
    static constexpr double kFrameTime = 1.0 / 60.0;

    // A step kind, chosen by the step object's first key that has a handler.
    using StepHandler = std::function<void(ScenarioRunner&, const nlohmann::json& step)>;
    static void registerStep(const std::string& key, StepHandler handler);
    // A value reference with a prefix ("text:" gives "text:PATH"); returns nullopt when the
    // reference does not resolve.
    using RefHandler =
        std::function<std::optional<nlohmann::json>(Engine&, const std::string& rest)>;
    static void registerRef(const std::string& prefix, RefHandler handler);
    // A section added to every dump ("analytics").
    using DumpHandler = std::function<nlohmann::json(Engine&)>;
    static void registerDumpSection(const std::string& key, DumpHandler handler);

    explicit ScenarioRunner(Engine& engine);

    // Runs the script; returns the exit status (0 done, 1 a step failed, 2 a bad script).
    int run(const nlohmann::json& script, std::string& message);
    int runFile(const std::filesystem::path& script, std::string& message);

    Engine& engine() { return engine_; }
    // Runs one frame of 1/60 s (and records traces).
    void frame();
    void frames(int n);
    void seconds(double s);

    // Value references: "Class.field", "Class::static", "prefs:KEY", "scene", ...
    std::optional<nlohmann::json> get(const std::string& ref);
    // Evaluates {"get": REF, "equals"|"min"|"max": V}; on false, describes what was found.
    bool condition(const nlohmann::json& cond, std::string& found);
    void set(const std::string& ref, const nlohmann::json& value);
    nlohmann::json call(const std::string& target, const nlohmann::json& args);

    nlohmann::json dump();
    void writeDump(const std::filesystem::path& file);

  private:
    void step(const nlohmann::json& s);
    void recordTraces();
    Engine& engine_;
    struct Trace {
        std::string ref;
        nlohmann::json last;
        nlohmann::json points = nlohmann::json::array();
    };
    std::vector<Trace> traces_;
};

}  // namespace engine
