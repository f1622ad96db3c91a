#pragma once
// The scenario runner: drives the real game headless through a JSON script of steps and dumps
// the live state. The runner knows the engine's own steps; the code that defines other steps
// (input, UI, the game) adds them to a runner before it runs.
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Component;
struct ClassInfo;

// Thrown by a step that fails; the runner reports "step N: <message>" and exits 1.
class ScenarioFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScenarioRunner {
  public:
    static constexpr double kFrameTime = 1.0 / 60.0;

    // A step kind: the key that names it and the other keys its object may have ("timeout").
    using StepHandler = std::function<void(ScenarioRunner&, const nlohmann::json& step)>;
    void addStep(const std::string& key, StepHandler handler,
                 std::vector<std::string> options = {});
    // A value reference with a prefix ("text:" gives "text:PATH"); returns nullopt when the
    // reference does not resolve.
    using RefHandler =
        std::function<std::optional<nlohmann::json>(Engine&, const std::string& rest)>;
    void addRef(const std::string& prefix, RefHandler handler);
    // A section added to every dump ("analytics").
    using DumpHandler = std::function<nlohmann::json(Engine&)>;
    void addDumpSection(const std::string& key, DumpHandler handler);

    explicit ScenarioRunner(Engine& engine);

    // A step's value checked whole; otherwise ScenarioFailure "WHAT needs ..., found V".
    // Seconds: a finite number from 0 to kMaxSeconds (a script never waits longer).
    static constexpr double kMaxSeconds = 1e6;
    static double secondsValue(const nlohmann::json& v, const std::string& what,
                               const char* verb = "needs");
    // An integer from lo to hi.
    static long long integerValue(const nlohmann::json& v, const std::string& what, long long lo,
                                  long long hi);
    // Stops a run that has gone through more frames than this (a fuzzed script must end).
    void setFrameLimit(long long frames) { frameLimit_ = frames; }

    // Runs the script; returns the exit status (0 done, 1 a step failed, 2 a bad script).
    int run(const nlohmann::json& script, std::string& message);
    int runFile(const std::filesystem::path& script, std::string& message);

    Engine& engine() { return engine_; }
    // Runs one frame of 1/60 s (and records traces).
    void frame();
    void frames(int n);
    void seconds(double s);

    // Value references: "Class.field", "Class[N].field", "path:/Obj.Class.field",
    // "Class::static", "prefs:KEY", "scene", and the prefixes added with addRef. nullopt when
    // nothing answers to it now; a reference that can never resolve (an unknown class or
    // field, bad syntax) throws ScenarioFailure. `why` says what is missing.
    std::optional<nlohmann::json> get(const std::string& ref, std::string* why = nullptr);
    // Evaluates {"get": REF, "equals"|"min"|"max": V}; on false, describes what was found.
    bool condition(const nlohmann::json& cond, std::string& found);
    void set(const std::string& ref, const nlohmann::json& value);
    // Calls a method ("Class.Method", any instance form of REF) or a static operation
    // ("Class::Method") the way a pressed button bound to it would: at the start of a frame,
    // which then runs to its end. Returns what the method returned.
    nlohmann::json call(const std::string& target, const nlohmann::json& args);

    nlohmann::json dump();
    // Throws ScenarioFailure when the file cannot be written.
    void writeDump(const std::filesystem::path& file);

  private:
    struct StepKind {
        StepHandler run;
        std::vector<std::string> options;
    };
    // A reference to a member of one component: the class, the member's name, and the
    // component when one answers to it now.
    struct MemberRef {
        const ClassInfo* cls = nullptr;
        std::string member;
        bool plain = false;  // "Class.member": may also name a static field
        Component* component = nullptr;
        std::string missing;  // why there is no component
    };
    MemberRef resolveMember(const std::string& ref);
    void step(const nlohmann::json& s);
    void recordTraces();
    Engine& engine_;
    std::map<std::string, StepKind> steps_;
    std::vector<std::pair<std::string, RefHandler>> refs_;
    std::map<std::string, DumpHandler> dumpSections_;
    struct Trace {
        std::string ref;
        nlohmann::json last;
        nlohmann::json points = nlohmann::json::array();
    };
    std::vector<Trace> traces_;
    long long frameLimit_ = -1;
    long long framesRun_ = 0;
};

}  // namespace engine
