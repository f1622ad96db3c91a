#pragma once
// How each kind of field value is read from an asset / script and written to a dump.
// Modules add kinds by specialising FieldCodec (clips, sprites, models, ...).
//
//   read(json, value, ctx): on a wrong value it calls ctx.error("expected ..., found ...")
//   and leaves the value as it was.
//   write(value) -> json.
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/datetime.h"
#include "engine/core/enum_names.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/load_context.h"

namespace engine {

class SceneObject;
class Component;

// A short description of a JSON value for error messages: `"fast"`, `12`, `an object`.
std::string describeJson(const nlohmann::json& j);

template <class T, class Enable = void>
struct FieldCodec;  // no codec: a compile error names the type

template <>
struct FieldCodec<bool> {
    static void read(const nlohmann::json& j, bool& v, LoadContext& ctx);
    static nlohmann::json write(bool v) { return v; }
};
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const nlohmann::json& j, T& v, LoadContext& ctx) {
        using Limits = std::numeric_limits<T>;
        bool fits = false;
        if (j.is_number_unsigned()) {
            fits = j.get<std::uint64_t>() <= std::uint64_t(Limits::max());
        } else if (j.is_number_integer()) {
            auto i = j.get<std::int64_t>();
            fits = (Limits::is_signed || i >= 0) &&
                   (!Limits::is_signed || i >= std::int64_t(Limits::min())) &&
                   (i < 0 || std::uint64_t(i) <= std::uint64_t(Limits::max()));
        } else if (j.is_number_float()) {
            // 3.0 is an integer; 3.5, 1e300 and anything beyond T are not.
            double d = j.get<double>();
            if (!(d == std::floor(d) && d >= double(Limits::min()) &&
                  d < double(Limits::max()) + 1.0)) {
                ctx.error("expected an integer from " + std::to_string(Limits::min()) + " to " +
                          std::to_string(Limits::max()) + ", found " + describeJson(j));
                return;
            }
            v = T(d);
            return;
        } else {
            ctx.error("expected an integer, found " + describeJson(j));
            return;
        }
        if (!fits) {
            ctx.error("expected an integer from " + std::to_string(Limits::min()) + " to " +
                      std::to_string(Limits::max()) + ", found " + describeJson(j));
            return;
        }
        v = j.get<T>();
    }
    static nlohmann::json write(T v) { return v; }
};
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const nlohmann::json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) {
            ctx.error("expected a number, found " + describeJson(j));
            return;
        }
        double d = j.get<double>();
        if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<T>::max())) {
            ctx.error("expected a number within range, found " + describeJson(j));
            return;
        }
        v = T(d);
    }
    static nlohmann::json write(T v) { return v; }
};
template <>
struct FieldCodec<std::string> {
    static void read(const nlohmann::json& j, std::string& v, LoadContext& ctx);
    static nlohmann::json write(const std::string& v) { return v; }
};
template <>
struct FieldCodec<glm::vec3> {
    static void read(const nlohmann::json& j, glm::vec3& v, LoadContext& ctx);
    static nlohmann::json write(const glm::vec3& v) { return {v.x, v.y, v.z}; }
};
template <>
struct FieldCodec<glm::vec2> {
    static void read(const nlohmann::json& j, glm::vec2& v, LoadContext& ctx);
    static nlohmann::json write(const glm::vec2& v) { return {v.x, v.y}; }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<glm::vec4> {
    static void read(const nlohmann::json& j, glm::vec4& v, LoadContext& ctx);
    static nlohmann::json write(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<glm::quat> {
    static void read(const nlohmann::json& j, glm::quat& v, LoadContext& ctx);
    static nlohmann::json write(const glm::quat& v);
};

// Local date-times: "YYYY-MM-DDTHH:MM:SS".
template <>
struct FieldCodec<DateTime> {
    static void read(const nlohmann::json& j, DateTime& v, LoadContext& ctx);
    static nlohmann::json write(const DateTime& v) { return v.iso(); }
};

// Enumerations: written as their member name. Every enum a field, argument or static uses is
// declared with CLAW_ENUM or CLAW_NESTED_ENUM, which gives the names.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(NamedEnum<E>, "declare the enum with CLAW_ENUM or CLAW_NESTED_ENUM");
    static void read(const nlohmann::json& j, E& v, LoadContext& ctx) {
        if (j.is_string())
            if (std::optional<E> m = enumFromName<E>(j.get<std::string>())) {
                v = *m;
                return;
            }
        std::string names;
        for (const EnumMember& m : enumMembers<E>())
            names += (names.empty() ? "" : ", ") + std::string(m.name);
        ctx.error("expected a member of " + std::string(enumTypeName<E>()) + " (" + names +
                  "), found " + describeJson(j));
    }
    static nlohmann::json write(E v) {
        std::string_view n = enumName(v);
        if (n.empty()) return static_cast<long long>(v);
        return std::string(n);
    }
};

namespace detail {
// The slot a key of a list written as an object names: "0".."size-1", written plainly. Reports
// any other key at that key and returns false.
bool readSlotKey(const std::string& key, std::size_t size, std::size_t& index, LoadContext& ctx);
}  // namespace detail

// An array replaces the whole list. An object fills numbered slots of a list that starts with
// them ({"0": a, "5": b}), so an entry's number is written beside it instead of being counted
// out with nulls; the slots it does not name keep their values.
template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
        if (j.is_object() && !v.empty()) {
            for (auto& [key, value] : j.items()) {
                std::size_t i = 0;
                if (!detail::readSlotKey(key, v.size(), i, ctx)) continue;
                PathScope s(ctx, key);
                FieldCodec<T>::read(value, v[i], ctx);
            }
            return;
        }
        if (!j.is_array()) {
            ctx.error(j.is_object()
                          ? std::string("expected an array (this list has no numbered slots to "
                                        "key by number), found an object")
                          : "expected an array, found " + describeJson(j));
            return;
        }
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope s(ctx, i);
            FieldCodec<T>::read(j[i], v[i], ctx);
        }
    }
    static nlohmann::json write(const std::vector<T>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (auto& e : v) out.push_back(FieldCodec<T>::write(e));
        return out;
    }
};

// References to scene objects and components, written as object paths (or null). They are
// resolved after the whole load exists. Fields hold them as Ref<SceneObject> / Ref<T>, which read
// null once the target is destroyed; raw pointers are for method arguments only.
namespace detail {
void readObjectRef(const nlohmann::json& j, SceneObject*& out, LoadContext& ctx);
nlohmann::json writeObjectRef(const SceneObject* o);
// Finds a component of the given type on the object at the path (via the typed getter).
void readComponentRef(const nlohmann::json& j, LoadContext& ctx, std::type_index type,
                      std::function<bool(SceneObject*)> assign);
}  // namespace detail

template <>
struct FieldCodec<SceneObject*> {
    static void read(const nlohmann::json& j, SceneObject*& v, LoadContext& ctx) {
        detail::readObjectRef(j, v, ctx);
    }
    static nlohmann::json write(const SceneObject* v) { return detail::writeObjectRef(v); }
};
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(const nlohmann::json& j, T*& v, LoadContext& ctx) {
        T** slot = &v;
        detail::readComponentRef(j, ctx, typeid(T), [slot](SceneObject* o) {
            if (!o) {
                *slot = nullptr;
                return true;
            }
            *slot = o->template getComponent<T>();
            return *slot != nullptr;
        });
    }
    static nlohmann::json write(const T* v) {
        return detail::writeObjectRef(v ? &static_cast<const Component*>(v)->object() : nullptr);
    }
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static void read(const nlohmann::json& j, Ref<SceneObject>& v, LoadContext& ctx) {
        Ref<SceneObject>* slot = &v;
        detail::readComponentRef(j, ctx, typeid(SceneObject), [slot](SceneObject* o) {
            *slot = o;
            return true;
        });
    }
    static nlohmann::json write(const Ref<SceneObject>& v) {
        return detail::writeObjectRef(v.get());
    }
};
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(const nlohmann::json& j, Ref<T>& v, LoadContext& ctx) {
        Ref<T>* slot = &v;
        detail::readComponentRef(j, ctx, typeid(T), [slot](SceneObject* o) {
            T* t = o ? o->template getComponent<T>() : nullptr;
            *slot = t;
            return !o || t;
        });
    }
    static nlohmann::json write(const Ref<T>& v) {
        return detail::writeObjectRef(v ? &static_cast<const Component*>(v.get())->object()
                                        : nullptr);
    }
};

// Actions and events bound to registered methods: "path:Class.Method" or
// {"call": "path:Class.Method", "arg": 3}. An event takes an array of such bindings; a bound
// method with a parameter and no fixed argument receives the event's argument. The target is
// held by a Ref: once it is destroyed the binding does nothing (and logs that once).
struct Binding {
    std::string text;  // as written, for dumps
    std::function<void(const nlohmann::json& args)> call;
};
namespace detail {
void readBinding(const nlohmann::json& j, LoadContext& ctx, std::shared_ptr<Binding> out);
}
template <>
struct FieldCodec<Action> {
    static void read(const nlohmann::json& j, Action& v, LoadContext& ctx);
    static nlohmann::json write(const Action& v) {
        return v ? nlohmann::json("<action>") : nullptr;
    }
};
template <class... Args>
struct FieldCodec<Event<Args...>> {
    static void read(const nlohmann::json& j, Event<Args...>& ev, LoadContext& ctx) {
        auto one = [&](const nlohmann::json& b) {
            auto binding = std::make_shared<Binding>();
            detail::readBinding(b, ctx, binding);
            ev.subscribe([binding](Args... a) {
                if (binding->call) binding->call(nlohmann::json::array({toJson(a)...}));
            });
        };
        if (j.is_array()) {
            for (std::size_t i = 0; i < j.size(); ++i) {
                PathScope s(ctx, i);
                one(j[i]);
            }
        } else if (!j.is_null()) {
            one(j);
        }
    }
    static nlohmann::json write(const Event<Args...>& ev) { return ev.size(); }

  private:
    template <class A>
    static nlohmann::json toJson(const A& a) {
        return FieldCodec<std::decay_t<A>>::write(a);
    }
};

}  // namespace engine
