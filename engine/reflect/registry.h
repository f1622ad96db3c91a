#pragma once
// The registry of component classes: how to make each, its fields, its bindable methods, its
// static fields and static operations. Each class registers itself, naming every member once
// (the name is the member's own), and says of each field whether asset files may set it:
//
//   class Lamp : public engine::Component {
//     public:
//       CLAW_NESTED_ENUM(MODE, OFF, ON, BLINK = 4);
//       float brightness = 1.0f;  // tuned in the asset files
//       MODE mode = MODE::OFF;    // what the lamp does now
//       static int switched;
//       void Toggle() {
//           mode = mode == MODE::ON ? MODE::OFF : MODE::ON;
//           ++switched;
//       }
//       static void registerType(engine::Registry& r) {
//           r.add<Lamp>("Lamp")
//               .setting<&Lamp::brightness>([](const Lamp& l) {
//                   return l.brightness >= 0 ? "" : "expected a brightness of 0 or more";
//               })
//               .state<&Lamp::mode>()
//               .method<&Lamp::Toggle>()
//               .staticField<&Lamp::switched>();
//       }
//   };
//
// (tests/engine/core/registry_example_test.cpp compiles and runs this example.)
// A setting is read from asset files; state is what the component works out while it runs:
// an asset that sets it is an asset error. Scenario scripts, dumps and animations reach both.
// A field whose asset name differs from the member takes it as an argument:
// .setting<&Dropdown::value_>("value"). Enums are declared with CLAW_ENUM / CLAW_NESTED_ENUM
// (engine/core/enum_names.h) and need no registration.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/codec.h"
#include "engine/reflect/load_context.h"
#include "engine/reflect/member_name.h"

namespace engine {

// Thrown by scripted calls and sets with bad arguments (the scenario runner reports it).
class ReflectError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class FieldKind { Setting, State };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Setting;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    std::function<nlohmann::json(const Component&)> write;
};
struct MethodInfo {
    std::string name;
    std::size_t arity = 0;
    // args is a JSON array; values are read with the parameter types' codecs.
    std::function<nlohmann::json(Component&, const nlohmann::json& args, LoadContext&)> call;
};
struct StaticFieldInfo {
    std::string name;
    std::function<void(const nlohmann::json&, LoadContext&)> read;
    std::function<nlohmann::json()> write;
};
struct StaticMethodInfo {
    std::string name;
    std::size_t arity = 0;
    std::function<nlohmann::json(const nlohmann::json& args, LoadContext&)> call;
};

// An enumeration some registered member uses, for listings and the round-trip test.
struct EnumInfo {
    std::string_view name;
    std::span<const EnumMember> members;
    std::function<nlohmann::json(long long)> write;
    std::function<void(const nlohmann::json&, long long&, LoadContext&)> read;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // null for static-only classes
    const ClassInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticFieldInfo> statics;
    std::vector<StaticMethodInfo> staticMethods;
    // Checks of a whole component, run once its load is done ("" when it is fine).
    std::vector<std::function<std::string(const Component&)>> checks;

    // Looked up here and then in the base classes.
    const FieldInfo* field(const std::string& n) const;
    const MethodInfo* method(const std::string& n) const;
    const StaticFieldInfo* staticField(const std::string& n) const;
    const StaticMethodInfo* staticMethod(const std::string& n) const;
    // All fields including inherited ones, base first.
    std::vector<const FieldInfo*> allFields() const;
    bool isA(const ClassInfo& other) const;
};

namespace detail {
template <class P>
struct MemberPointer;
template <class V, class C>
struct MemberPointer<V C::*> {
    using Value = V;
    using Class = C;
};

// A check of a field: takes the component or the field's value, returns a problem or "".
template <class F, class T, auto M>
concept FieldCheck = std::is_invocable_r_v<std::string, const F&, const T&> ||
    std::is_invocable_r_v<std::string, const F&, const typename MemberPointer<decltype(M)>::Value&>;

template <class Tuple, std::size_t... I>
void readArgs(const nlohmann::json& args, Tuple& t, LoadContext& ctx, std::index_sequence<I...>) {
    (
        [&] {
            PathScope s(ctx, I);
            FieldCodec<std::decay_t<std::tuple_element_t<I, Tuple>>>::read(args[I], std::get<I>(t),
                                                                           ctx);
        }(),
        ...);
}
template <class R, class... Args, class F>
nlohmann::json callWith(F&& f, const nlohmann::json& args, LoadContext& ctx) {
    if (!args.is_array() || args.size() != sizeof...(Args))
        throw ReflectError("expected " + std::to_string(sizeof...(Args)) + " argument(s), got " +
                           (args.is_array() ? std::to_string(args.size()) : describeJson(args)));
    std::tuple<std::decay_t<Args>...> values{};
    readArgs(args, values, ctx, std::index_sequence_for<Args...>{});
    // Object and component arguments are looked up after reading: before the call, while
    // the values they fill in still exist.
    ctx.runDeferred();
    if (ctx.failed()) throw ReflectError(ctx.problems().back().message);
    if constexpr (std::is_void_v<R>) {
        std::apply(f, values);
        return nullptr;
    } else {
        return FieldCodec<std::decay_t<R>>::write(std::apply(f, values));
    }
}
}  // namespace detail

class Registry;

template <class T>
class ClassBuilder {
  public:
    // Checks a setting after it is read: given the component or the value, returns what is
    // wrong with it ("" when it is fine), and that becomes an asset error at the field.
    using Check = std::function<std::string(const T&)>;

    ClassBuilder(Registry& r, ClassInfo& info) : registry_(r), info_(info) {}

    template <class B>
    ClassBuilder& base();

    // A field asset files may set, under the member's name or the one given.
    template <auto M>
    ClassBuilder& setting() {
        return addField<M>(std::string(detail::memberName<M>()), FieldKind::Setting, {});
    }
    template <auto M, class F>
    requires detail::FieldCheck<F, T, M> ClassBuilder& setting(F check) {
        return addField<M>(std::string(detail::memberName<M>()), FieldKind::Setting,
                           toCheck<M>(std::move(check)));
    }
    template <auto M>
    ClassBuilder& setting(std::string name) {
        return addField<M>(std::move(name), FieldKind::Setting, {});
    }
    template <auto M, class F>
    requires detail::FieldCheck<F, T, M> ClassBuilder& setting(std::string name, F check) {
        return addField<M>(std::move(name), FieldKind::Setting, toCheck<M>(std::move(check)));
    }
    // A field the component keeps while it runs; asset files may not set it.
    template <auto M>
    ClassBuilder& state() {
        return addField<M>(std::string(detail::memberName<M>()), FieldKind::State, {});
    }
    template <auto M>
    ClassBuilder& state(std::string name) {
        return addField<M>(std::move(name), FieldKind::State, {});
    }

    // Checks a loaded component as a whole, once its references are set: returns what is
    // wrong ("" when it is fine), and that becomes an asset error at the component.
    ClassBuilder& check(Check fn) {
        info_.checks.push_back(
            [fn = std::move(fn)](const Component& c) { return fn(static_cast<const T&>(c)); });
        return *this;
    }

    template <auto F>
    ClassBuilder& method() {
        return method(std::string(detail::memberName<F>()), F);
    }
    template <class R, class... Args>
    ClassBuilder& method(const std::string& name, R (T::*fn)(Args...)) {
        noteTypes<std::decay_t<R>, std::decay_t<Args>...>();
        info_.methods.push_back(MethodInfo{
            name, sizeof...(Args),
            [fn](Component& c, const nlohmann::json& args, LoadContext& ctx) {
                T& self = static_cast<T&>(c);
                return detail::callWith<R, Args...>(
                    [&self, fn](auto&... a) -> R { return (self.*fn)(a...); }, args, ctx);
            }});
        return *this;
    }
    template <auto P>
    ClassBuilder& staticField() {
        return staticField(std::string(detail::memberName<P>()), P);
    }
    template <class V>
    ClassBuilder& staticField(const std::string& name, V* var) {
        noteTypes<V>();
        info_.statics.push_back(StaticFieldInfo{
            name,
            [var](const nlohmann::json& j, LoadContext& ctx) { FieldCodec<V>::read(j, *var, ctx); },
            [var] { return FieldCodec<V>::write(*var); }});
        return *this;
    }
    // A static that scripts and dumps may read but nothing may write while the game runs (a
    // build switch).
    template <class V>
    ClassBuilder& staticReadOnly(const std::string& name, const V* var) {
        noteTypes<V>();
        info_.statics.push_back(StaticFieldInfo{
            name,
            [name](const nlohmann::json&, LoadContext& ctx) {
                ctx.error(name + " is fixed when the game is built; nothing sets it at run time");
            },
            [var] { return FieldCodec<V>::write(*var); }});
        return *this;
    }
    template <auto F>
    ClassBuilder& staticMethod() {
        return staticMethod(std::string(detail::memberName<F>()), F);
    }
    template <class R, class... Args>
    ClassBuilder& staticMethod(const std::string& name, R (*fn)(Args...)) {
        noteTypes<std::decay_t<R>, std::decay_t<Args>...>();
        info_.staticMethods.push_back(StaticMethodInfo{
            name, sizeof...(Args), [fn](const nlohmann::json& args, LoadContext& ctx) {
                return detail::callWith<R, Args...>(fn, args, ctx);
            }});
        return *this;
    }

  private:
    template <auto M, class F>
    static Check toCheck(F check) {
        if constexpr (std::is_invocable_v<const F&, const T&>)
            return check;
        else
            return [check = std::move(check)](const T& c) { return check(c.*M); };
    }
    template <auto M>
    ClassBuilder& addField(std::string name, FieldKind kind, Check check) {
        using P = detail::MemberPointer<decltype(M)>;
        using V = typename P::Value;
        static_assert(std::is_base_of_v<typename P::Class, T>, "a field of another class");
        noteTypes<V>();
        FieldInfo f{
            std::move(name), kind,
            [](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                FieldCodec<V>::read(j, static_cast<T&>(c).*M, ctx);
            },
            [](const Component& c) { return FieldCodec<V>::write(static_cast<const T&>(c).*M); }};
        if (check)
            f.read = [inner = std::move(f.read), check = std::move(check)](
                         Component& c, const nlohmann::json& j, LoadContext& ctx) {
                std::size_t before = ctx.problems().size();
                inner(c, j, ctx);
                if (ctx.problems().size() != before) return;
                std::string problem = check(static_cast<const T&>(c));
                if (!problem.empty()) ctx.error(problem + ", found " + describeJson(j));
            };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class... Vs>
    void noteTypes();

    Registry& registry_;
    ClassInfo& info_;
};

class Registry {
  public:
    // The registry of this process.
    static Registry& get();

    // Registers a component class (T must derive from Component and be default-constructible)
    // or, for T not a component, a class that only has static fields and operations.
    template <class T>
    ClassBuilder<T> add(const std::string& name) {
        ClassInfo& info = addClass(name, typeid(T));
        if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>)
            info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        return ClassBuilder<T>(*this, info);
    }
    // Every enumeration a registered member uses (noted as the members are registered).
    template <NamedEnum E>
    void noteEnum() {
        if (enums_.count(typeid(E))) return;
        enums_[typeid(E)] =
            EnumInfo{enumTypeName<E>(), enumMembers<E>(),
                     [](long long v) { return FieldCodec<E>::write(static_cast<E>(v)); },
                     [](const nlohmann::json& j, long long& out, LoadContext& ctx) {
                         E v = static_cast<E>(out);
                         FieldCodec<E>::read(j, v, ctx);
                         out = static_cast<long long>(v);
                     }};
    }
    const std::map<std::type_index, EnumInfo>& enums() const { return enums_; }

    const ClassInfo* find(const std::string& name) const;
    const ClassInfo* find(std::type_index type) const;

    // A key of a scene file's "settings" and the check of its value (a module's settings,
    // "physics"): it reports each problem on ctx at the value's location.
    using SettingsCheck = std::function<void(const nlohmann::json&, LoadContext&)>;
    void addSceneSettings(const std::string& key, SettingsCheck check) {
        sceneSettings_[key] = std::move(check);
    }
    const std::map<std::string, SettingsCheck>& sceneSettings() const { return sceneSettings_; }
    const std::map<std::string, std::unique_ptr<ClassInfo>>& classes() const { return classes_; }

    // Makes a component of a registered class (null if unknown or static-only).
    std::unique_ptr<Component> create(const std::string& name) const;
    // The registered class of a live component (its most derived registered type).
    const ClassInfo* classOf(const Component& c) const;

  private:
    ClassInfo& addClass(const std::string& name, std::type_index type);
    std::map<std::string, std::unique_ptr<ClassInfo>> classes_;
    std::map<std::type_index, ClassInfo*> byType_;
    std::map<std::type_index, EnumInfo> enums_;
    std::map<std::string, SettingsCheck> sceneSettings_;
};

template <class T>
template <class B>
ClassBuilder<T>& ClassBuilder<T>::base() {
    info_.base = registry_.find(typeid(B));
    return *this;
}

namespace detail {
template <class V>
struct EnumsOf {
    static void note(Registry& r) {
        if constexpr (NamedEnum<V>) r.noteEnum<V>();
    }
};
template <class V>
struct EnumsOf<std::vector<V>> : EnumsOf<V> {};
template <class... Args>
struct EnumsOf<Event<Args...>> {
    static void note(Registry& r) { (EnumsOf<std::decay_t<Args>>::note(r), ...); }
};
}  // namespace detail

template <class T>
template <class... Vs>
void ClassBuilder<T>::noteTypes() {
    (detail::EnumsOf<Vs>::note(registry_), ...);
}

}  // namespace engine
