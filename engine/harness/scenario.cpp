/*
 * Plays a JSON script against a running engine, one step after another, and reports the outcome as
 * an exit code and a message. runFile parses the text, run checks the outline, and step matches
 * each object to a handler in steps_, where the constructor's own steps and added ones sit side by
 * side. Handlers reach engine state through textual references, which get, set and call resolve
 * against the class registry and the scenes. Steps advance time only through frame, which also
 * enforces the frame limit and samples the traces. A ScenarioFailure thrown at any depth ends the
 * script at that step.
 */
#include "engine/harness/scenario.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/assets/asset_library.h"
#include "engine/reflect/json_text.h"
#include "engine/reflect/registry.h"
#include "engine/storage/settings_store.h"

namespace engine {
using nlohmann::json;

namespace {

// The tolerance is relative above 1 and absolute below it: 2000000 and 2000001 are equal
// (difference 1, allowed about 2), while 0 and 0.00001 are not (allowed 0.000001). This lets a
// float field match the decimal a script writes, such as 0.1.
bool numbersEqual(const json& a, const json& b) {
    double x = a.get<double>(), y = b.get<double>();
    return std::abs(x - y) <= 1e-6 * std::max({1.0, std::abs(x), std::abs(y)});
}

// Arrays are walked element by element so the number tolerance reaches into vectors and nested
// arrays. Objects fall through to json's own equality, so numbers inside them must match exactly.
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

// A value that is not an integer has to be a string; std::get throws for any other alternative.
json settingsValue(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    return std::get<std::string>(v);
}

// "+10m", "-1h", "+30s", "+2d" -> seconds.
std::optional<double> parseOffset(const std::string& s) {
    // Three characters are the least that hold a sign, one digit and a unit, so the substr below
    // never comes out empty.
    if (s.size() < 3 || (s[0] != '+' && s[0] != '-')) return std::nullopt;
    char unit = s.back();
    // Zero marks an unknown unit. "+10m" gives 10 * 60 = 600 and "-1h" gives -3600.
    double mult = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : unit == 'd' ? 86400 : 0;
    if (mult == 0) return std::nullopt;
    try {
        std::size_t used = 0;
        std::string digits = s.substr(1, s.size() - 2);
        // Plain decimal numbers only: no "nan", "inf" or hexadecimal.
        if (digits.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
        double n = std::stod(digits, &used);
        // stod stops quietly at the first character it cannot use: "1.2.3" parses as 1.2 with used
        // at 3 of 5, and is refused here. Text it cannot start on, such as a lone ".", throws and
        // ends in the catch.
        if (used != digits.size() || !std::isfinite(n)) return std::nullopt;
        return (s[0] == '-' ? -n : n) * mult;
    } catch (...) {
        return std::nullopt;
    }
}

// The range a clock offset may land in, both ends included.
const DateTime kEarliest = DateTime::fromCivil(1970, 1, 1);
const DateTime kLatest = DateTime::fromCivil(9999, 12, 31, 23, 59, 59);

const char* kPathPrefix = "path:";
const char* kPrefsPrefix = "prefs:";

// Code that walks components asks this first, because it goes on to dereference classInfo(), which
// may be null. Components already destroyed but still listed on their object are passed over too.
bool live(const Component& c) {
    return !c.destroyed() && c.classInfo();
}

// A class with an optional index: "Knobs" or "Knobs[2]".
struct ClassPick {
    const ClassInfo* cls = nullptr;
    // Unset is not the same as 0: both pick the first match, but only a reference without an index
    // may fall back to a static field.
    std::optional<std::size_t> index;
};

// Splits "Knobs[2]" into the class Knobs and index 2. Bad syntax and unknown classes throw at
// once, since waiting more frames could not make them right. `ref` is the whole reference and
// serves only the messages.
ClassPick parseClassPick(const std::string& text, const std::string& ref) {
    ClassPick pick;
    std::string name = text;
    if (auto open = text.find('['); open != std::string::npos) {
        std::string digits = text.substr(open + 1);
        // The text after the bracket still includes the closing one, so "Knobs[]" leaves a single
        // character and fails here.
        if (digits.size() < 2 || digits.back() != ']')
            throw ScenarioFailure("bad reference \"" + ref + "\": an index is Class[N]");
        digits.pop_back();
        // Nine digits at most keep stoul within range even where unsigned long has 32 bits.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            throw ScenarioFailure("bad reference \"" + ref + "\": an index is Class[N], N from 0");
        pick.index = std::stoul(digits);
        name = text.substr(0, open);
    }
    if (name.empty()) throw ScenarioFailure("bad reference \"" + ref + "\": no class named");
    pick.cls = Registry::get().find(name);
    if (!pick.cls)
        throw ScenarioFailure(ref + " does not resolve: there is no class \"" + name + "\"");
    return pick;
}

// The current scene wins when both scenes hold an object at the same path.
SceneObject* findObject(Engine& e, const std::string& path) {
    if (SceneObject* o = e.scene().find(path)) return o;
    return e.persistentScene().find(path);
}

// The n-th enabled component of the class (or a subclass) on an active object, in hierarchy
// order: the current scene, then the persistent one.
Component* nthActive(Engine& e, const ClassInfo& ci, std::size_t n, std::size_t& seen) {
    Component* found = nullptr;
    seen = 0;
    auto look = [&](Scene& s) {
        s.visit(false, [&](const SceneObject& o) {
            for (auto& c : o.components())
                if (live(*c) && c->enabled() && c->classInfo()->isA(ci) && seen++ == n) {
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

// The n-th component of the class (or a subclass) on one object, enabled or not.
Component* nthOn(const SceneObject& o, const ClassInfo& ci, std::size_t n, std::size_t& seen) {
    seen = 0;
    for (auto& c : o.components())
        if (live(*c) && c->classInfo()->isA(ci) && seen++ == n) return c.get();
    return nullptr;
}

// The name that reaches a component of o from a "path:" reference, and its key in the dump:
// "Class", or "Class[N]" when N components of that class or a subclass come before it.
std::string componentKey(const SceneObject& o, const Component& c) {
    const ClassInfo& ci = *c.classInfo();
    std::size_t before = 0;
    for (auto& other : o.components()) {
        if (other.get() == &c) break;
        if (live(*other) && other->classInfo()->isA(ci)) ++before;
    }
    return before == 0 ? ci.name : ci.name + "[" + std::to_string(before) + "]";
}

}  // namespace

// `options` lists the other keys the step's object may carry; step() refuses the rest. A key can
// be taken once, so the built-in steps cannot be replaced.
void ScenarioRunner::addStep(const std::string& key, StepHandler handler,
                             std::vector<std::string> options) {
    if (!steps_.emplace(key, StepKind{std::move(handler), std::move(options)}).second)
        throw std::invalid_argument("the scenario step \"" + key + "\" is added twice");
}

// get() tries prefixes in the order they were added and the first match answers, so where one
// prefix begins another, the longer has to be added first.
void ScenarioRunner::addRef(const std::string& prefix, RefHandler handler) {
    if (prefix == kPathPrefix || prefix == kPrefsPrefix)
        throw std::invalid_argument("the reference prefix \"" + prefix + "\" is the runner's own");
    for (auto& [p, h] : refs_)
        if (p == prefix)
            throw std::invalid_argument("the reference prefix \"" + prefix + "\" is added twice");
    refs_.push_back({prefix, std::move(handler)});
}

void ScenarioRunner::addDumpSection(const std::string& key, DumpHandler handler) {
    if (!dumpSections_.emplace(key, std::move(handler)).second)
        throw std::invalid_argument("the dump section \"" + key + "\" is added twice");
}

ScenarioRunner::ScenarioRunner(Engine& engine) : engine_(engine) {
    addStep("frames", [](ScenarioRunner& r, const json& s) {
        r.frames(int(integerValue(s["frames"], "frames", 0, std::numeric_limits<int>::max())));
    });
    addStep("seconds", [](ScenarioRunner& r, const json& s) {
        r.seconds(secondsValue(s["seconds"], "seconds"));
    });
    // The condition is tested before any frame runs, so one that already holds costs no time, and
    // a timeout of 0 means a single test. The timeout counts game time, and its message carries
    // the last value read.
    addStep("until",
            [](ScenarioRunner& r, const json& s) {
                double timeout = 60.0;
                if (s.contains("timeout")) timeout = secondsValue(s["timeout"], "timeout");
                double end = r.engine_.time().gameTime() + timeout;
                std::string found;
                while (!r.condition(s["until"], found)) {
                    if (r.engine_.time().gameTime() >= end)
                        throw ScenarioFailure("until timed out after " + json(timeout).dump() +
                                              " s: " + found);
                    r.frame();
                }
            },
            {"timeout"});
    addStep("expect", [](ScenarioRunner& r, const json& s) {
        std::string found;
        if (!r.condition(s["expect"], found)) throw ScenarioFailure("expect failed: " + found);
    });
    addStep("call",
            [](ScenarioRunner& r, const json& s) {
                const json& v = s["call"];
                if (!v.is_string())
                    throw ScenarioFailure("call needs \"Class.Method\" or \"Class::Method\"");
                r.call(v.get<std::string>(), s.value("args", json::array()));
            },
            {"args"});
    addStep("set", [](ScenarioRunner& r, const json& s) {
        const json& v = s["set"];
        if (!v.is_object()) throw ScenarioFailure("set needs an object of REF: value");
        // The json object iterates in key order, not in the order written, so assignments that
        // depend on each other belong in separate steps. If one fails, those before it stay
        // applied.
        for (auto& [ref, val] : v.items()) r.set(ref, val);
    });
    addStep("load", [](ScenarioRunner& r, const json& s) {
        const json& v = s["load"];
        if (!v.is_string() || v.get<std::string>().empty())
            throw ScenarioFailure("load needs a scene name");
        // Read now, so an unknown or broken scene fails this step rather than a later frame.
        try {
            // An engine without its own scene source falls back to the asset library.
            SceneSource* source = r.engine_.sceneSource();
            (source ? *source : AssetLibrary::of(r.engine_)).prepareScene(v.get<std::string>());
        } catch (const AssetError& e) {
            throw ScenarioFailure("load " + v.get<std::string>() + ": " + e.what());
        }
        r.engine_.loadScene(v.get<std::string>());
    });
    addStep("clock", [](ScenarioRunner& r, const json& s) {
        ManualClock* mc = r.engine_.manualClock();
        if (!mc) throw ScenarioFailure("the clock can only be moved in a scripted run");
        const json& v = s["clock"];
        std::string t = v.is_string() ? v.get<std::string>() : "";
        std::optional<DateTime> to;
        // The offset form is tried first, and anything else is read as an absolute time. "+10m"
        // adds 600 s, which is 600000000 microseconds, to the clock's present time.
        if (auto off = parseOffset(t)) {
            // Kept to the years a date-time is written with, so an offset never overflows.
            double us = double(mc->now().micros()) + *off * 1e6;
            if (us < double(kEarliest.micros()) || us > double(kLatest.micros()))
                throw ScenarioFailure("clock " + t + " would move the clock outside the years " +
                                      "1970 to 9999");
            // The cast is valid only because the range was checked while the value was still a
            // double; converting an out-of-range double to an integer is undefined.
            to = DateTime::fromMicros(std::int64_t(us));
        } else {
            to = DateTime::parseIso(t);
        }
        if (!to)
            throw ScenarioFailure(
                "clock needs \"+10m\", \"-1h\", \"+30s\" or YYYY-MM-DDTHH:MM:SS, found " +
                v.dump());
        mc->set(*to);
    });
    addStep("trace", [](ScenarioRunner& r, const json& s) {
        const json& v = s["trace"];
        if (!v.is_string()) throw ScenarioFailure("trace needs a REF");
        Trace t;
        t.ref = v.get<std::string>();
        // Reading now makes a misspelt class or field fail this step. A reference that is merely
        // absent at the moment starts as null and is picked up by recordTraces once it appears.
        t.last = r.get(t.ref).value_or(json(nullptr));
        t.points.push_back(json::array({r.engine_.time().gameTime(), t.last}));
        r.traces_.push_back(std::move(t));
    });
    addStep("dump", [](ScenarioRunner& r, const json& s) {
        const json& v = s["dump"];
        if (!v.is_string()) throw ScenarioFailure("dump needs a file name");
        r.writeDump(v.get<std::string>());
    });
}

// The range test is written as a negated "inside", so a NaN, which fails every comparison, is
// refused as well.
double ScenarioRunner::secondsValue(const json& v, const std::string& what, const char* verb) {
    if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxSeconds))
        throw ScenarioFailure(what + " " + verb + " seconds from 0 to " + json(kMaxSeconds).dump() +
                              ", found " + v.dump());
    return v.get<double>();
}

// A number written with a fraction, even 10.0, is refused, since json stores it as floating point.
long long ScenarioRunner::integerValue(const json& v, const std::string& what, long long lo,
                                       long long hi) {
    bool ok = false;
    // Unsigned values are tested first because json also reports them as integers, and reading a
    // huge one as signed would wrap: 18446744073709551615 would become -1. The lower bound is
    // skipped when it is zero or less, because casting a negative bound to unsigned would make it
    // enormous.
    if (v.is_number_unsigned())
        ok = v.get<std::uint64_t>() <= std::uint64_t(hi) &&
             (lo <= 0 || v.get<std::uint64_t>() >= std::uint64_t(lo));
    else if (v.is_number_integer())
        ok = v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
    if (!ok)
        throw ScenarioFailure(what + " needs an integer from " + std::to_string(lo) + " to " +
                              std::to_string(hi) + ", found " + v.dump());
    return v.get<long long>();
}

void ScenarioRunner::frame() {
    // A negative limit means no limit. The count runs over the whole script, and a limit of 100
    // lets 100 frames run and throws before the 101st.
    if (frameLimit_ >= 0 && ++framesRun_ > frameLimit_)
        throw ScenarioFailure("the run went past its limit of " + std::to_string(frameLimit_) +
                              " frames");
    engine_.runFrame(kFrameTime);
    recordTraces();
}
void ScenarioRunner::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}
// The small slack absorbs rounding in summed frame times. Ten additions of 0.1 give
// 0.9999999999999999, so without it a wait of 1 second would run an eleventh such frame.
void ScenarioRunner::seconds(double s) {
    // Frames until at least s seconds of game time have passed.
    double end = engine_.time().gameTime() + s - 1e-9;
    while (engine_.time().gameTime() < end) frame();
}

// Two kinds of trouble are kept apart. A malformed reference or unknown class throws, while an
// absent object or component comes back with the reason in `missing`, so callers can decide
// whether to wait or fail.
ScenarioRunner::MemberRef ScenarioRunner::resolveMember(const std::string& ref) {
    MemberRef m;
    const SceneObject* on = nullptr;
    std::string classPart;
    if (ref.rfind(kPathPrefix, 0) == 0) {
        // The object's name may hold dots; the class and member never do.
        std::string rest = ref.substr(std::string(kPathPrefix).size());
        // Splitting from the right gives "/A.b.Knobs.speed" the path "/A.b", class "Knobs" and
        // member "speed". The test for a dot at position 0 keeps memberDot - 1 from wrapping
        // round.
        auto memberDot = rest.rfind('.');
        auto classDot = memberDot == std::string::npos || memberDot == 0
                            ? std::string::npos
                            : rest.rfind('.', memberDot - 1);
        if (classDot == std::string::npos || classDot == 0)
            throw ScenarioFailure("bad reference \"" + ref + "\": expected path:/Obj.Class.member");
        std::string path = rest.substr(0, classDot);
        classPart = rest.substr(classDot + 1, memberDot - classDot - 1);
        m.member = rest.substr(memberDot + 1);
        ClassPick pick = parseClassPick(classPart, ref);
        m.cls = pick.cls;
        on = findObject(engine_, path);
        if (!on) {
            m.missing = "no object at " + path;
            return m;
        }
        std::size_t seen = 0;
        std::size_t n = pick.index.value_or(0);
        m.component = nthOn(*on, *m.cls, n, seen);
        if (!m.component)
            m.missing = seen == 0
                            ? "no " + m.cls->name + " on " + path
                            : "only " + std::to_string(seen) + " " + m.cls->name + " on " + path;
    } else {
        auto dot = ref.find('.');
        if (dot == std::string::npos || dot == 0)
            throw ScenarioFailure("bad reference \"" + ref + "\": expected Class.member");
        classPart = ref.substr(0, dot);
        m.member = ref.substr(dot + 1);
        ClassPick pick = parseClassPick(classPart, ref);
        m.cls = pick.cls;
        std::size_t seen = 0;
        std::size_t n = pick.index.value_or(0);
        m.component = nthActive(engine_, *m.cls, n, seen);
        if (!m.component)
            m.missing = seen == 0 ? "no active " + m.cls->name
                                  : "only " + std::to_string(seen) + " active " + m.cls->name;
        // Marks a bare "Class.member", the one form that get and set may also resolve to a static
        // field.
        m.plain = !pick.index;
    }
    if (m.member.empty()) throw ScenarioFailure("bad reference \"" + ref + "\": no member named");
    return m;
}

// An empty result means "not there at present" and fills `why`; a reference that names no known
// class or field throws. The until step depends on this split: it keeps waiting on the first and
// stops at once on the second.
std::optional<json> ScenarioRunner::get(const std::string& ref, std::string* why) {
    auto missing = [&](std::string reason) -> std::optional<json> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (ref == "scene") return engine_.scene().name();
    if (ref.rfind(kPrefsPrefix, 0) == 0) {
        std::string key = ref.substr(std::string(kPrefsPrefix).size());
        auto all = SettingsStore::of(engine_).all();
        auto it = all.find(key);
        // An absent setting reads as null rather than as missing, so a condition can test for it
        // with "equals": null.
        if (it == all.end()) return json(nullptr);
        return settingsValue(it->second);
    }
    // Paths skip the added prefixes and the "::" search, since an object's name may itself contain
    // "::".
    if (ref.rfind(kPathPrefix, 0) != 0) {
        for (auto& [prefix, h] : refs_)
            if (ref.rfind(prefix, 0) == 0) {
                auto v = h(engine_, ref.substr(prefix.size()));
                if (!v) return missing("nothing answers to it");
                return v;
            }
        if (auto p = ref.find("::"); p != std::string::npos) {
            std::string cls = ref.substr(0, p), name = ref.substr(p + 2);
            const ClassInfo* ci = Registry::get().find(cls);
            if (!ci)
                throw ScenarioFailure(ref + " does not resolve: there is no class \"" + cls + "\"");
            const StaticFieldInfo* sf = ci->staticField(name);
            if (!sf)
                throw ScenarioFailure(ref + " does not resolve: " + cls +
                                      " has no static field \"" + name + "\"");
            return sf->write();
        }
    }
    MemberRef m = resolveMember(ref);
    // The field is looked up before the component, so a wrong field name throws even while no
    // component exists. In the registry's terms, write turns a field into json and read fills it
    // from json.
    if (const FieldInfo* fi = m.cls->field(m.member)) {
        if (!m.component) return missing(m.missing);
        return fi->write(*m.component);
    }
    if (m.plain)
        if (const StaticFieldInfo* sf = m.cls->staticField(m.member)) return sf->write();
    throw ScenarioFailure(ref + " does not resolve: " + m.cls->name + " has no field \"" +
                          m.member + "\"");
}

// Returns whether the value passes and describes it in `found` either way. A malformed condition
// throws instead, so until reports it on the first test and not after its timeout.
bool ScenarioRunner::condition(const json& cond, std::string& found) {
    if (!cond.is_object() || !cond.contains("get") || !cond["get"].is_string())
        throw ScenarioFailure("a condition is {\"get\": REF, \"equals\"|\"min\"|\"max\": value}");
    for (auto& [k, _] : cond.items())
        if (k != "get" && k != "equals" && k != "min" && k != "max")
            throw ScenarioFailure("unknown key \"" + k +
                                  "\" in a condition (get, equals, min, max)");
    for (const char* bound : {"min", "max"})
        if (cond.contains(bound) && !cond[bound].is_number())
            throw ScenarioFailure(std::string(bound) + " needs a number, found " +
                                  cond[bound].dump());
    if (!cond.contains("equals") && !cond.contains("min") && !cond.contains("max"))
        throw ScenarioFailure("a condition needs \"equals\", \"min\" or \"max\"");
    std::string ref = cond["get"].get<std::string>();
    std::string why;
    auto v = get(ref, &why);
    if (!v) {
        found = ref + " does not resolve: " + why;
        return false;
    }
    found = ref + " is " + v->dump();
    bool ok = true;
    // All the given bounds must hold, and the text goes on collecting them after one has failed,
    // so the message shows the full expectation. The bounds are inclusive with a slack of 1e-9; a
    // value that is not a number fails them.
    if (cond.contains("equals")) {
        ok = ok && jsonEqual(*v, cond["equals"]);
        found += ", expected " + cond["equals"].dump();
    }
    if (cond.contains("min")) {
        ok = ok && v->is_number() && v->get<double>() >= cond["min"].get<double>() - 1e-9;
        found += ", expected at least " + cond["min"].dump();
    }
    if (cond.contains("max")) {
        ok = ok && v->is_number() && v->get<double>() <= cond["max"].get<double>() + 1e-9;
        found += ", expected at most " + cond["max"].dump();
    }
    return ok;
}

// Writes instance fields and static fields only; "scene", "prefs:" and the added prefixes can be
// read through get but are not handled here.
void ScenarioRunner::set(const std::string& ref, const json& value) {
    LoadContext ctx(AssetLibrary::of(engine_), engine_.scene());
    ctx.setFile("<script>");
    if (ref.rfind(kPathPrefix, 0) != 0 && ref.find("::") != std::string::npos) {
        auto p = ref.find("::");
        const ClassInfo* ci = Registry::get().find(ref.substr(0, p));
        const StaticFieldInfo* sf = ci ? ci->staticField(ref.substr(p + 2)) : nullptr;
        if (!sf) throw ScenarioFailure("no static field " + ref);
        sf->read(value, ctx);
    } else {
        MemberRef m = resolveMember(ref);
        if (const FieldInfo* fi = m.cls->field(m.member)) {
            if (!m.component) throw ScenarioFailure("set " + ref + ": " + m.missing);
            fi->read(*m.component, value, ctx);
        } else if (const StaticFieldInfo* sf = m.plain ? m.cls->staticField(m.member) : nullptr) {
            sf->read(value, ctx);
        } else {
            throw ScenarioFailure("no field " + ref);
        }
    }
    // Deferred work has to run before the check, so that problems it reports fail the step too.
    ctx.runDeferred();
    if (ctx.failed()) throw ScenarioFailure("set " + ref + ": " + ctx.problems().front().message);
}

// The target is resolved before the frame starts, so a wrong name throws without running one. A
// successful call always costs one frame, which counts towards the limit and is sampled by the
// traces.
json ScenarioRunner::call(const std::string& target, const json& args) {
    json a = args.is_null() ? json::array() : args;
    if (!a.is_array()) throw ScenarioFailure("call " + target + ": args needs an array");
    std::function<json(LoadContext&)> invoke;
    if (target.rfind(kPathPrefix, 0) != 0 && target.find("::") != std::string::npos) {
        auto p = target.find("::");
        const ClassInfo* ci = Registry::get().find(target.substr(0, p));
        const StaticMethodInfo* sm = ci ? ci->staticMethod(target.substr(p + 2)) : nullptr;
        if (!sm) throw ScenarioFailure("no static operation " + target);
        invoke = [sm, a](LoadContext& ctx) { return sm->call(a, ctx); };
    } else {
        MemberRef m = resolveMember(target);
        const MethodInfo* mi = m.cls->method(m.member);
        if (!mi) throw ScenarioFailure("no method " + target);
        if (!m.component) throw ScenarioFailure("nothing to call " + target + " on: " + m.missing);
        Component* c = m.component;
        invoke = [mi, c, a](LoadContext& ctx) { return mi->call(*c, a, ctx); };
    }
    // A pressed button's bound method runs while the frame handles its input; whatever the
    // method hands on (main-thread actions, sequences, objects it makes, a scene load) then
    // goes as it would after that press. The frame starts with the main-thread actions, so
    // the call goes there, behind any already waiting.
    json result;
    std::optional<std::string> error;
    engine_.runOnMainThread([&] {
        // Built when the action runs, so it takes the scene that is current at that moment.
        LoadContext ctx(AssetLibrary::of(engine_), engine_.scene());
        ctx.setFile("<script>");
        try {
            result = invoke(ctx);
        } catch (const std::exception& e) {
            // Kept inside: an exception out of the frame would leave it half run.
            error = e.what();
        }
    });
    frame();
    if (error) throw ScenarioFailure("call " + target + ": " + *error);
    return result;
}

void ScenarioRunner::recordTraces() {
    for (auto& t : traces_) {
        json v = get(t.ref).value_or(json(nullptr));
        // The comparison is with the last recorded value, not the previous frame's, so slow drift
        // is not lost. Near zero, 0.0000004 per frame passes the tolerance on the third frame and
        // adds a point.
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
        // Disabled components are written as well, and objects without a live component are left
        // out. The keys from componentKey keep two components of one class apart, as "Knobs" and
        // "Knobs[1]".
        s.visit(false, [&](const SceneObject& o) {
            json comps = json::object();
            for (auto& c : o.components()) {
                if (!live(*c)) continue;
                json fields = json::object();
                for (auto* f : c->classInfo()->allFields()) fields[f->name] = f->write(*c);
                comps[componentKey(o, *c)] = fields;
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
    for (auto& [key, h] : dumpSections_) d[key] = h(engine_);
    json traces = json::object();
    for (auto& t : traces_) traces[t.ref] = t.points;
    d["traces"] = traces;
    return d;
}

void ScenarioRunner::writeDump(const std::filesystem::path& file) {
    std::ofstream out(file);
    if (out) out << dump().dump(2) << "\n";
    // Closing flushes the buffer, so a write that fails late, such as on a full disk, shows in the
    // stream state tested next. The same test catches a file that never opened.
    out.close();
    if (!out) throw ScenarioFailure("cannot write the dump " + file.string());
}

void ScenarioRunner::step(const json& s) {
    if (!s.is_object() || s.empty())
        throw ScenarioFailure("a step is an object like {\"frames\": 10}");
    const StepKind* kind = nullptr;
    std::string name;
    // Finds the single key that names a step. An option must not share its name with a step, or an
    // object using it would count as two steps.
    for (auto& [k, _] : s.items()) {
        auto it = steps_.find(k);
        if (it == steps_.end()) continue;
        if (kind) throw ScenarioFailure("one step per object: \"" + name + "\" and \"" + k + "\"");
        kind = &it->second;
        name = k;
    }
    if (!kind) {
        // Name the first key that is no step's option; a step of options only names them all.
        std::string unknown;
        for (auto& [k, _] : s.items()) {
            bool option = false;
            for (auto& [_, sk] : steps_)
                for (auto& o : sk.options) option = option || o == k;
            if (!option) {
                unknown = k;
                break;
            }
        }
        std::string known;
        for (auto& [k, _] : steps_) known += (known.empty() ? "" : ", ") + k;
        // Reached when every key is some step's option, as in {"timeout": 5}, so there is no
        // single key to blame.
        if (unknown.empty())
            throw ScenarioFailure("unknown step " + s.dump() + ": it names no step (" + known +
                                  ")");
        throw ScenarioFailure("unknown step \"" + unknown + "\" (steps: " + known + ")");
    }
    // Options are checked against the chosen step alone: "timeout" goes with until, but {"frames":
    // 10, "timeout": 5} is refused.
    for (auto& [k, _] : s.items()) {
        if (k == name) continue;
        bool allowed = false;
        for (auto& o : kind->options) allowed = allowed || o == k;
        if (!allowed) {
            std::string takes;
            for (auto& o : kind->options) takes += (takes.empty() ? "" : ", ") + o;
            throw ScenarioFailure(
                "unknown key \"" + k + "\" in a \"" + name + "\" step" +
                (takes.empty() ? " (it takes no other key)" : " (it also takes " + takes + ")"));
        }
    }
    kind->run(*this, s);
}

// Returns 0 when all steps passed, 1 when a step failed and 2 when the script is malformed, in
// which case no step has run. `message` is set in each case, and steps are numbered from 0. An
// empty list of steps succeeds.
int ScenarioRunner::run(const json& script, std::string& message) {
    if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array()) {
        message = "a script is {\"steps\": [ ... ]}";
        return 2;
    }
    for (auto& [k, _] : script.items())
        if (k != "steps") {
            message = "unknown key \"" + k + "\" in the script (a script is {\"steps\": [...]})";
            return 2;
        }
    const json& steps = script["steps"];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        try {
            step(steps[i]);
        } catch (const ScenarioFailure& e) {
            message = "step " + std::to_string(i) + ": " + e.what();
            return 1;
        } catch (const std::exception& e) {
            // A bad asset reached by the step, or anything else it could not do.
            message = "step " + std::to_string(i) + ": " + e.what();
            return 1;
        }
    }
    message = "script finished: " + std::to_string(steps.size()) + " steps";
    return 0;
}

// A file that cannot be read or parsed gives 2, the same code run uses for a malformed script, so
// 1 is left to mean that a step failed.
int ScenarioRunner::runFile(const std::filesystem::path& file, std::string& message) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        message = "cannot read script " + file.string();
        return 2;
    }
    json script;
    try {
        script = parseJsonText(text.str(), file.string());
    } catch (const AssetError& e) {
        message = e.what();
        return 2;
    }
    return run(script, message);
}

}  // namespace engine
