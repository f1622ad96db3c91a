#pragma once
// The registry of component classes: how to make each, its fields, its bindable methods, its
// static fields and static operations. The game registers its classes once at start-up:
//
//   void armManager::registerType(engine::Registry& r) {
//       r.add<armManager>("armManager")
//           .field("ARM_MOVE_SPEED", &armManager::ARM_MOVE_SPEED)
//           .method("OnLeftButtonDown", &armManager::OnLeftButtonDown)
//           .staticField("soundFlg", &GameManager::soundFlg);
//   }
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/codec.h"
#include "engine/reflect/load_context.h"

namespace engine {

// Thrown by scripted calls and sets with bad arguments (the scenario runner reports it).
class ReflectError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FieldInfo {
    std::string name;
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

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // null for static-only classes
    const ClassInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticFieldInfo> statics;
    std::vector<StaticMethodInfo> staticMethods;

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
    ClassBuilder(Registry& r, ClassInfo& info) : registry_(r), info_(info) {}

    template <class B>
    ClassBuilder& base();

    template <class V>
    ClassBuilder& field(const std::string& name, V T::*member) {
        info_.fields.push_back(
            FieldInfo{name,
                      [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                          FieldCodec<V>::read(j, static_cast<T&>(c).*member, ctx);
                      },
                      [member](const Component& c) {
                          return FieldCodec<V>::write(static_cast<const T&>(c).*member);
                      }});
        return *this;
    }
    template <class R, class... Args>
    ClassBuilder& method(const std::string& name, R (T::*fn)(Args...)) {
        info_.methods.push_back(MethodInfo{
            name, sizeof...(Args),
            [fn](Component& c, const nlohmann::json& args, LoadContext& ctx) {
                T& self = static_cast<T&>(c);
                return detail::callWith<R, Args...>(
                    [&self, fn](auto&... a) -> R { return (self.*fn)(a...); }, args, ctx);
            }});
        return *this;
    }
    template <class V>
    ClassBuilder& staticField(const std::string& name, V* var) {
        info_.statics.push_back(StaticFieldInfo{
            name,
            [var](const nlohmann::json& j, LoadContext& ctx) { FieldCodec<V>::read(j, *var, ctx); },
            [var] { return FieldCodec<V>::write(*var); }});
        return *this;
    }
    template <class R, class... Args>
    ClassBuilder& staticMethod(const std::string& name, R (*fn)(Args...)) {
        info_.staticMethods.push_back(StaticMethodInfo{
            name, sizeof...(Args), [fn](const nlohmann::json& args, LoadContext& ctx) {
                return detail::callWith<R, Args...>(fn, args, ctx);
            }});
        return *this;
    }

  private:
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
    template <class E>
    void addEnum(const std::string& name, std::vector<std::pair<std::string, long long>> members) {
        addEnumTable(typeid(E), EnumTable{name, std::move(members)});
    }

    const ClassInfo* find(const std::string& name) const;
    const ClassInfo* find(std::type_index type) const;
    const std::map<std::string, std::unique_ptr<ClassInfo>>& classes() const { return classes_; }

    // Makes a component of a registered class (null if unknown or static-only).
    std::unique_ptr<Component> create(const std::string& name) const;
    // The registered class of a live component (its most derived registered type).
    const ClassInfo* classOf(const Component& c) const;

  private:
    ClassInfo& addClass(const std::string& name, std::type_index type);
    std::map<std::string, std::unique_ptr<ClassInfo>> classes_;
    std::map<std::type_index, ClassInfo*> byType_;
};

template <class T>
template <class B>
ClassBuilder<T>& ClassBuilder<T>::base() {
    info_.base = registry_.find(typeid(B));
    return *this;
}

}  // namespace engine
