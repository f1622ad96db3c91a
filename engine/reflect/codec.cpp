/*
 * Converts JSON to field values and back, and reports mismatches to the LoadContext. Plain values
 * are checked and assigned at once, and a field keeps its old value when its check fails. Object
 * references, component references and bindings only take in their path at first. The lookup runs
 * in a function given to ctx.defer(), so a path can name an object that does not exist yet when
 * the field is read. An Action wraps a Binding whose call that deferred work fills in.
 */
#include "engine/reflect/codec.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace engine {

// Words a value for the "found ..." part of an error. Objects and arrays are only named, which
// keeps the message short; [1, 2] gives "an array", while the string red comes out with its
// quotes.
std::string describeJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return j.dump();
        case nlohmann::json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        default:
            return j.dump();
    }
}

void FieldCodec<bool>::read(const nlohmann::json& j, bool& v, LoadContext& ctx) {
    if (j.is_boolean())
        v = j.get<bool>();
    else
        ctx.error("expected true or false, found " + describeJson(j));
}

void FieldCodec<std::string>::read(const nlohmann::json& j, std::string& v, LoadContext& ctx) {
    if (j.is_string())
        v = j.get<std::string>();
    else
        ctx.error("expected a string, found " + describeJson(j));
}

namespace {
// Checks all N elements before writing the first, so `out` is untouched on failure and one error
// is reported. The finite test is made on the float: 1e39 is a valid double but too large here,
// and is refused.
template <int N>
bool readFloats(const nlohmann::json& j, float (&out)[N], LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) {
        ctx.error(std::string("expected ") + what + ", found " + describeJson(j));
        return false;
    }
    for (int i = 0; i < N; ++i) {
        const auto& e = j[std::size_t(i)];
        if (!e.is_number() || !std::isfinite(e.get<float>())) {
            ctx.error(std::string("expected ") + what + ", found " + describeJson(j));
            return false;
        }
    }
    for (int i = 0; i < N; ++i) out[i] = j[std::size_t(i)].get<float>();
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldCodec<glm::vec3>::read(const nlohmann::json& j, glm::vec3& v, LoadContext& ctx) {
    float f[3];
    if (readFloats<3>(j, f, ctx, "an array of 3 numbers")) v = {f[0], f[1], f[2]};
}

void FieldCodec<glm::vec2>::read(const nlohmann::json& j, glm::vec2& v, LoadContext& ctx) {
    float f[2];
    if (readFloats<2>(j, f, ctx, "an array of 2 numbers")) v = {f[0], f[1]};
}

void FieldCodec<glm::vec4>::read(const nlohmann::json& j, glm::vec4& v, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Seven characters are '#' and three pairs of digits, nine are '#' and four.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so a colour without a fourth pair is opaque.
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each turn reads one pair after the '#'. In "#FF8000", i = 2 reads '8' and '0', so
            // c[1] becomes 128 / 255, about 0.5.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hexDigit(s[i + 1]), lo = s.size() > i + 2 ? hexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    c[i / 2] = float(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                v = {c[0], c[1], c[2], c[3]};
                return;
            }
        }
        ctx.error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + describeJson(j));
        return;
    }
    if (j.is_array() && j.size() == 3) {
        float f[3];
        if (readFloats<3>(j, f, ctx, "a colour [r, g, b] or [r, g, b, a]"))
            v = {f[0], f[1], f[2], 1.0f};
        return;
    }
    // Values that are neither a string nor an array of 3 also come here, so that their error names
    // both array forms.
    float f[4];
    if (readFloats<4>(j, f, ctx, "a colour [r, g, b] or [r, g, b, a]"))
        v = {f[0], f[1], f[2], f[3]};
}

void FieldCodec<glm::quat>::read(const nlohmann::json& j, glm::quat& v, LoadContext& ctx) {
    float f[3];
    if (readFloats<3>(j, f, ctx, "Euler angles [x, y, z] in degrees"))
        v = eulerDegrees({f[0], f[1], f[2]});
}

// Writes degrees, the form read() takes. Several sets of Euler angles can describe one rotation,
// so the numbers may differ from those that were read.
nlohmann::json FieldCodec<glm::quat>::write(const glm::quat& v) {
    glm::vec3 e = toEulerDegrees(v);
    return {e.x, e.y, e.z};
}

void FieldCodec<DateTime>::read(const nlohmann::json& j, DateTime& v, LoadContext& ctx) {
    if (j.is_string())
        if (auto t = DateTime::parseIso(j.get<std::string>())) {
            v = *t;
            return;
        }
    ctx.error("expected a date-time \"YYYY-MM-DDTHH:MM:SS\", found " + describeJson(j));
}

namespace detail {

// True when `key` names a slot below `size`. With size 4, "3" passes, while "4", "03", "-1" and an
// empty key are errors. `index` may be set even when the result is false, so use it only on true.
bool readSlotKey(const std::string& key, std::size_t size, std::size_t& index, LoadContext& ctx) {
    // Plain decimal only, so "07" and "7" cannot both name slot 7.
    bool plain = !key.empty() && key.size() <= 9 && (key == "0" || key[0] != '0') &&
                 std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (plain) {
        index = std::stoul(key);
        if (index < size) return true;
    }
    ctx.errorAt(
        key, "expected a slot number 0.." + std::to_string(size - 1) + ", found \"" + key + "\"");
    return false;
}

// Null clears the reference at once; a path is looked up later. The deferred function writes
// through the address of `out`, so the field must not move or go away before it has run.
void readObjectRef(const nlohmann::json& j, SceneObject*& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected an object path or null, found " + describeJson(j));
        return;
    }
    std::string path = j.get<std::string>();
    SceneObject** slot = &out;
    ctx.defer([slot, path](LoadContext& c) {
        SceneObject* o = c.resolvePath(path);
        if (!o)
            c.error("no object at path \"" + path + "\"");
        else
            *slot = o;
    });
}

nlohmann::json writeObjectRef(const SceneObject* o) {
    if (!o) return nullptr;
    return o->path();
}

// Prefers the registered class name, then the readable C++ name, and falls back to the raw type
// name if demangling fails.
std::string typeDisplayName(std::type_index type) {
    if (const ClassInfo* ci = Registry::get().find(type)) return ci->name;
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : type.name();
    // __cxa_demangle allocates its result with malloc, so it is copied and then freed; freeing
    // null does nothing.
    std::free(d);
    return s;
}

// `assign` gets null to clear the field, or later the object found, and returns false when that
// object lacks the component. `type` serves only the error message.
void readComponentRef(const nlohmann::json& j, LoadContext& ctx, std::type_index type,
                      std::function<bool(SceneObject*)> assign) {
    if (j.is_null()) {
        assign(nullptr);
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected an object path or null, found " + describeJson(j));
        return;
    }
    std::string path = j.get<std::string>();
    ctx.defer([assign, path, type](LoadContext& c) {
        SceneObject* o = c.resolvePath(path);
        if (!o)
            c.error("no object at path \"" + path + "\"");
        else if (!assign(o))
            c.error("no " + typeDisplayName(type) + " on \"" + path + "\"");
    });
}

// Fills `out` in two stages: the text now, the call in the deferred function. If a lookup fails,
// the error is reported and `call` is not set.
void readBinding(const nlohmann::json& j, LoadContext& ctx, std::shared_ptr<Binding> out) {
    std::string target;
    nlohmann::json fixedArgs;  // null: none
    if (j.is_string()) {
        target = j.get<std::string>();
    } else if (j.is_object() && j.contains("call") && j["call"].is_string()) {
        target = j["call"].get<std::string>();
        for (auto& [k, v] : j.items()) {
            // Wrapped in an array, {"arg": null} becomes [null] and so still counts as an
            // argument, while a bare null means none was given.
            if (k == "arg")
                fixedArgs = nlohmann::json::array({v});
            else if (k != "call")
                ctx.errorAt(k, "unknown key \"" + k + "\" in a binding (call, arg)");
        }
    } else {
        ctx.error(
            "expected a binding \"path:Class.Method\" or {\"call\": ..., \"arg\": ...}, found " +
            describeJson(j));
        return;
    }
    out->text = target;
    // The last colon and the last dot split the target, so the path may contain dots:
    // "ui/a.b:Shop.Buy" gives "ui/a.b", "Shop" and "Buy". A last dot before the colon is an error.
    auto colon = target.rfind(':');
    auto dot = target.rfind('.');
    if (colon == std::string::npos || dot == std::string::npos || dot < colon) {
        ctx.error("expected a binding \"path:Class.Method\", found " + describeJson(j));
        return;
    }
    std::string path = target.substr(0, colon);
    std::string cls = target.substr(colon + 1, dot - colon - 1);
    std::string method = target.substr(dot + 1);
    ctx.defer([out, path, cls, method, fixedArgs](LoadContext& c) {
        // Bound calls use this pointer long after loading, so the source must outlive the binding.
        AssetSource* source = &c.source();
        SceneObject* o = c.resolvePath(path);
        if (!o) {
            c.error("no object at path \"" + path + "\"");
            return;
        }
        const ClassInfo* ci = Registry::get().find(cls);
        if (!ci) {
            c.error("unknown component class \"" + cls + "\"");
            return;
        }
        const MethodInfo* mi = ci->method(method);
        if (!mi) {
            c.error("unknown method \"" + method + "\" of " + cls);
            return;
        }
        Component* comp = nullptr;
        // Takes the first component that is of the class or derived from it; those without class
        // info are passed over.
        for (auto& cp : o->components())
            if (cp->classInfo() && cp->classInfo()->isA(*ci)) {
                comp = cp.get();
                break;
            }
        if (!comp) {
            c.error("no " + cls + " on \"" + path + "\"");
            return;
        }
        // Checked at load time, where it can be reported; at call time a mismatch would pass
        // silently.
        if (!fixedArgs.is_null() && mi->arity != 1) {
            c.error(cls + "." + method + " takes no argument");
            return;
        }
        // A Ref and not a plain pointer, because the component may be destroyed before the call
        // comes.
        Ref<Component> target = comp;
        std::string text = out->text;
        bool warned = false;
        // `warned` lives in the closure, hence mutable: a binding that is called repeatedly logs
        // its lost target once.
        out->call = [target, mi, fixedArgs, source, text,
                     warned](const nlohmann::json& eventArgs) mutable {
            Component* live = target.get();
            if (!live) {
                if (!std::exchange(warned, true))
                    logLine("binding " + text + ": its target was destroyed; not called");
                return;
            }
            // A fixed argument wins over the event's: with "arg": 3, an event that sends [0.5]
            // still calls the method with [3]. A method without parameters gets an empty array
            // whatever the event sends.
            nlohmann::json args = !fixedArgs.is_null() ? fixedArgs
                                  : mi->arity == 0     ? nlohmann::json::array()
                                                       : eventArgs;
            Engine& e = Engine::instance();
            // Each call makes its own context on the engine's current scene, since the one used
            // for loading is not kept.
            LoadContext lc(*source, e.scene());
            try {
                mi->call(*live, args, lc);
            } catch (const ReflectError&) {
                // A bound call with arguments of the wrong shape does nothing.
            }
        };
    });
}

}  // namespace detail

void FieldCodec<Action>::read(const nlohmann::json& j, Action& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    auto binding = std::make_shared<Binding>();
    detail::readBinding(j, ctx, binding);
    // The action shares the binding, so it sees `call` once the deferred work has set it. Run
    // before that, or after a failed lookup, it does nothing.
    v = [binding] {
        if (binding->call) binding->call(nlohmann::json::array());
    };
}

}  // namespace engine
