#include "engine/harness/scenario.h"

#include <cmath>
#include <fstream>

#include "engine/assets/asset_library.h"
#include "engine/reflect/registry.h"
#include "engine/storage/settings_store.h"

namespace engine {
using nlohmann::json;

namespace {
std::map<std::string, ScenarioRunner::StepHandler>& stepHandlers() {
    static std::map<std::string, ScenarioRunner::StepHandler> m;
    return m;
}
std::vector<std::pair<std::string, ScenarioRunner::RefHandler>>& refHandlers() {
    static std::vector<std::pair<std::string, ScenarioRunner::RefHandler>> v;
    return v;
}
std::map<std::string, ScenarioRunner::DumpHandler>& dumpHandlers() {
    static std::map<std::string, ScenarioRunner::DumpHandler> m;
    return m;
}

// Keys that qualify another key of the same step.
bool isAuxKey(const std::string& k) {
    return k == "timeout" || k == "args" || k == "hold";
}

// Finds the first enabled component of the class (or a subclass) on an active object.
Component* firstOfClass(Engine& e, const ClassInfo& ci) {
    Component* found = nullptr;
    auto look = [&](Scene& s) {
        s.visit(false, [&](const SceneObject& o) {
            for (auto& c : o.components())
                if (!c->destroyed() && c->enabled() && c->classInfo() && c->classInfo()->isA(ci)) {
                    found = c.get();
                    return false;
                }
            return true;
        });
    };
    look(e.scene());
    if (!found) look(e.persistentScene());
    return found;
}

bool numbersEqual(const json& a, const json& b) {
    double x = a.get<double>(), y = b.get<double>();
    return std::abs(x - y) <= 1e-6 * std::max({1.0, std::abs(x), std::abs(y)});
}

bool jsonEqual(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return numbersEqual(a, b);
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

json settingsValue(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    return std::get<std::string>(v);
}

std::pair<const ClassInfo*, std::string> splitRef(const std::string& ref, const std::string& sep) {
    auto p = ref.find(sep);
    if (p == std::string::npos) return {nullptr, ""};
    return {Registry::get().find(ref.substr(0, p)), ref.substr(p + sep.size())};
}

// "+10m", "-1h", "+30s", "+2d" -> seconds.
std::optional<double> parseOffset(const std::string& s) {
    if (s.size() < 3 || (s[0] != '+' && s[0] != '-')) return std::nullopt;
    char unit = s.back();
    double mult = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : unit == 'd' ? 86400 : 0;
    if (mult == 0) return std::nullopt;
    try {
        std::size_t used = 0;
        double n = std::stod(s.substr(1, s.size() - 2), &used);
        if (used != s.size() - 2) return std::nullopt;
        return (s[0] == '-' ? -n : n) * mult;
    } catch (...) {
        return std::nullopt;
    }
}
}  // namespace

void ScenarioRunner::registerStep(const std::string& key, StepHandler handler) {
    stepHandlers()[key] = std::move(handler);
}
void ScenarioRunner::registerRef(const std::string& prefix, RefHandler handler) {
    for (auto& [p, h] : refHandlers())
        if (p == prefix) {
            h = std::move(handler);
            return;
        }
    refHandlers().push_back({prefix, std::move(handler)});
}
void ScenarioRunner::registerDumpSection(const std::string& key, DumpHandler handler) {
    dumpHandlers()[key] = std::move(handler);
}

ScenarioRunner::ScenarioRunner(Engine& engine) : engine_(engine) {}

void ScenarioRunner::frame() {
    engine_.runFrame(kFrameTime);
    recordTraces();
}
void ScenarioRunner::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}
void ScenarioRunner::seconds(double s) {
    // Frames until at least s seconds of game time have passed.
    double end = engine_.time().gameTime() + s - 1e-9;
    while (engine_.time().gameTime() < end) frame();
}

std::optional<json> ScenarioRunner::get(const std::string& ref) {
    if (ref == "scene") return engine_.scene().name();
    if (ref.rfind("prefs:", 0) == 0) {
        std::string key = ref.substr(6);
        auto all = SettingsStore::of(engine_).all();
        auto it = all.find(key);
        if (it == all.end()) return json(nullptr);
        return settingsValue(it->second);
    }
    for (auto& [prefix, h] : refHandlers())
        if (ref.rfind(prefix, 0) == 0) return h(engine_, ref.substr(prefix.size()));
    if (ref.find("::") != std::string::npos) {
        auto [ci, name] = splitRef(ref, "::");
        if (!ci) return std::nullopt;
        const StaticFieldInfo* sf = ci->staticField(name);
        if (!sf) return std::nullopt;
        return sf->write();
    }
    auto [ci, name] = splitRef(ref, ".");
    if (!ci) return std::nullopt;
    if (const FieldInfo* fi = ci->field(name)) {
        Component* c = firstOfClass(engine_, *ci);
        if (!c) return std::nullopt;
        return fi->write(*c);
    }
    if (const StaticFieldInfo* sf = ci->staticField(name)) return sf->write();
    return std::nullopt;
}

bool ScenarioRunner::condition(const json& cond, std::string& found) {
    if (!cond.is_object() || !cond.contains("get") || !cond["get"].is_string())
        throw ScenarioFailure("a condition is {\"get\": REF, \"equals\"|\"min\"|\"max\": value}");
    std::string ref = cond["get"].get<std::string>();
    auto v = get(ref);
    if (!v) {
        found = ref + " does not resolve";
        return false;
    }
    found = ref + " is " + v->dump();
    bool ok = true;
    bool any = false;
    if (cond.contains("equals")) {
        any = true;
        ok = ok && jsonEqual(*v, cond["equals"]);
        found += ", expected " + cond["equals"].dump();
    }
    if (cond.contains("min")) {
        any = true;
        ok = ok && v->is_number() && v->get<double>() >= cond["min"].get<double>() - 1e-9;
        found += ", expected at least " + cond["min"].dump();
    }
    if (cond.contains("max")) {
        any = true;
        ok = ok && v->is_number() && v->get<double>() <= cond["max"].get<double>() + 1e-9;
        found += ", expected at most " + cond["max"].dump();
    }
    if (!any) throw ScenarioFailure("a condition needs \"equals\", \"min\" or \"max\"");
    return ok;
}

void ScenarioRunner::set(const std::string& ref, const json& value) {
    LoadContext ctx(AssetLibrary::of(engine_), engine_.scene());
    ctx.setFile("<script>");
    if (ref.find("::") != std::string::npos) {
        auto [ci, name] = splitRef(ref, "::");
        const StaticFieldInfo* sf = ci ? ci->staticField(name) : nullptr;
        if (!sf) throw ScenarioFailure("no static field " + ref);
        sf->read(value, ctx);
    } else {
        auto [ci, name] = splitRef(ref, ".");
        if (!ci) throw ScenarioFailure("unknown class in " + ref);
        if (const FieldInfo* fi = ci->field(name)) {
            Component* c = firstOfClass(engine_, *ci);
            if (!c) throw ScenarioFailure("no active " + ci->name + " for " + ref);
            fi->read(*c, value, ctx);
        } else if (const StaticFieldInfo* sf = ci->staticField(name)) {
            sf->read(value, ctx);
        } else {
            throw ScenarioFailure("no field " + ref);
        }
    }
    ctx.runDeferred();
    if (ctx.failed()) throw ScenarioFailure("set " + ref + ": " + ctx.problems().front().message);
}

json ScenarioRunner::call(const std::string& target, const json& args) {
    LoadContext ctx(AssetLibrary::of(engine_), engine_.scene());
    ctx.setFile("<script>");
    json a = args.is_null() ? json::array() : args;
    try {
        if (target.find("::") != std::string::npos) {
            auto [ci, name] = splitRef(target, "::");
            const StaticMethodInfo* sm = ci ? ci->staticMethod(name) : nullptr;
            if (!sm) throw ScenarioFailure("no static operation " + target);
            return sm->call(a, ctx);
        }
        auto [ci, name] = splitRef(target, ".");
        const MethodInfo* mi = ci ? ci->method(name) : nullptr;
        if (!mi) throw ScenarioFailure("no method " + target);
        Component* c = firstOfClass(engine_, *ci);
        if (!c) throw ScenarioFailure("no active " + ci->name + " to call " + target);
        return mi->call(*c, a, ctx);
    } catch (const ReflectError& e) {
        throw ScenarioFailure("call " + target + ": " + e.what());
    }
}

void ScenarioRunner::recordTraces() {
    for (auto& t : traces_) {
        json v = get(t.ref).value_or(json(nullptr));
        if (!jsonEqual(v, t.last)) {
            t.points.push_back(json::array({engine_.time().gameTime(), v}));
            t.last = v;
        }
    }
}

json ScenarioRunner::dump() {
    json d;
    d["scene"] = engine_.scene().name();
    d["frame"] = engine_.time().frameCount();
    d["time"] = engine_.time().gameTime();
    d["clock"] = engine_.now().iso();
    json statics = json::object();
    for (auto& [name, ci] : Registry::get().classes())
        for (auto& sf : ci->statics) statics[name + "::" + sf.name] = sf.write();
    d["statics"] = statics;
    json objects = json::array();
    auto add = [&](Scene& s) {
        s.visit(false, [&](const SceneObject& o) {
            json comps = json::object();
            for (auto& c : o.components()) {
                if (c->destroyed() || !c->classInfo()) continue;
                json fields = json::object();
                for (auto* f : c->classInfo()->allFields()) fields[f->name] = f->write(*c);
                comps[c->classInfo()->name] = fields;
            }
            if (!comps.empty()) {
                glm::vec3 p = o.position();
                objects.push_back(
                    {{"path", o.path()}, {"position", {p.x, p.y, p.z}}, {"components", comps}});
            }
            return true;
        });
    };
    add(engine_.scene());
    add(engine_.persistentScene());
    d["objects"] = objects;
    json prefs = json::object();
    for (auto& [k, v] : SettingsStore::of(engine_).all()) prefs[k] = settingsValue(v);
    d["prefs"] = prefs;
    for (auto& [key, h] : dumpHandlers()) d[key] = h(engine_);
    json traces = json::object();
    for (auto& t : traces_) traces[t.ref] = t.points;
    d["traces"] = traces;
    return d;
}

void ScenarioRunner::writeDump(const std::filesystem::path& file) {
    std::ofstream out(file);
    out << dump().dump(2) << "\n";
}

void ScenarioRunner::step(const json& s) {
    if (!s.is_object() || s.empty())
        throw ScenarioFailure("a step is an object like {\"frames\": 10}");
    std::string kind;
    for (auto& [k, _] : s.items())
        if (!isAuxKey(k)) {
            kind = k;
            break;
        }
    const json& v = s[kind];
    if (kind == "frames") {
        if (!v.is_number_integer() || v.get<int>() < 0)
            throw ScenarioFailure("frames needs a count");
        frames(v.get<int>());
    } else if (kind == "seconds") {
        if (!v.is_number()) throw ScenarioFailure("seconds needs a number");
        seconds(v.get<double>());
    } else if (kind == "until") {
        double timeout = s.value("timeout", 60.0);
        double end = engine_.time().gameTime() + timeout;
        std::string found;
        while (!condition(v, found)) {
            if (engine_.time().gameTime() >= end)
                throw ScenarioFailure("until timed out after " + json(timeout).dump() +
                                      " s: " + found);
            frame();
        }
    } else if (kind == "expect") {
        std::string found;
        if (!condition(v, found)) throw ScenarioFailure("expect failed: " + found);
    } else if (kind == "call") {
        if (!v.is_string())
            throw ScenarioFailure("call needs \"Class.Method\" or \"Class::Method\"");
        call(v.get<std::string>(), s.value("args", json::array()));
    } else if (kind == "set") {
        if (!v.is_object()) throw ScenarioFailure("set needs an object of REF: value");
        for (auto& [ref, val] : v.items()) set(ref, val);
    } else if (kind == "load") {
        if (!v.is_string()) throw ScenarioFailure("load needs a scene name");
        engine_.loadScene(v.get<std::string>());
    } else if (kind == "clock") {
        ManualClock* mc = engine_.manualClock();
        if (!mc) throw ScenarioFailure("the clock can only be moved in a scripted run");
        std::string t = v.is_string() ? v.get<std::string>() : "";
        if (auto off = parseOffset(t))
            mc->advance(*off);
        else if (auto at = DateTime::parseIso(t))
            mc->set(*at);
        else
            throw ScenarioFailure("clock needs \"+10m\", \"-1h\", \"+30s\" or YYYY-MM-DDTHH:MM:SS");
    } else if (kind == "trace") {
        if (!v.is_string()) throw ScenarioFailure("trace needs a REF");
        Trace t;
        t.ref = v.get<std::string>();
        t.last = get(t.ref).value_or(json(nullptr));
        t.points.push_back(json::array({engine_.time().gameTime(), t.last}));
        traces_.push_back(std::move(t));
    } else if (kind == "dump") {
        if (!v.is_string()) throw ScenarioFailure("dump needs a file name");
        writeDump(v.get<std::string>());
    } else if (auto it = stepHandlers().find(kind); it != stepHandlers().end()) {
        it->second(*this, s);
    } else {
        throw ScenarioFailure("unknown step \"" + kind + "\"");
    }
}

int ScenarioRunner::run(const json& script, std::string& message) {
    if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array()) {
        message = "a script is {\"steps\": [ ... ]}";
        return 2;
    }
    const json& steps = script["steps"];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        try {
            step(steps[i]);
        } catch (const ScenarioFailure& e) {
            message = "step " + std::to_string(i) + ": " + e.what();
            return 1;
        }
    }
    message = "script finished: " + std::to_string(steps.size()) + " steps";
    return 0;
}

int ScenarioRunner::runFile(const std::filesystem::path& file, std::string& message) {
    std::ifstream in(file);
    if (!in) {
        message = "cannot read script " + file.string();
        return 2;
    }
    json script;
    try {
        script = json::parse(in, nullptr, true, true);
    } catch (const json::parse_error& e) {
        message = file.string() + ": malformed JSON: " + e.what();
        return 2;
    }
    return run(script, message);
}

}  // namespace engine
