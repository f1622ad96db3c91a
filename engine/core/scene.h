#pragma once
// A loaded scene: its root objects, its settings from the asset, and per-scene module state.
#include <any>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Engine;

class Scene {
  public:
    Scene(Engine& engine, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

    // Settings sections from the scene asset ("physics", "render", ...).
    const nlohmann::json& settings() const { return settings_; }
    void setSettings(nlohmann::json s) { settings_ = std::move(s); }

    // Makes an object, active, under parent (null: a new root). Its components' creation hooks
    // run as they are added.
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    int rootCount() const { return int(roots_.size()); }
    SceneObject* root(int i) const { return roots_.at(std::size_t(i)).get(); }
    // "/A/B/C" or "A/B/C" from the roots; inactive objects are found too.
    SceneObject* find(std::string_view path) const;

    // Calls fn for every object in hierarchy order (roots in order, depth first).
    template <class Fn>
    void visit(bool includeInactive, Fn&& fn) const {
        for (auto& r : roots_)
            if (!r->visit(includeInactive, fn)) return;
    }
    // The first component of class T on an active object, in hierarchy order.
    template <class T>
    T* findFirst() const {
        T* found = nullptr;
        visit(false, [&](const SceneObject& o) {
            if (T* t = o.getComponent<T>(); t && t->enabled()) found = t;
            return found == nullptr;
        });
        return found;
    }

    // Per-scene state of an engine module (a physics world, a render list, ...), made on first
    // use as T(Scene&).
    template <class T>
    T& extension() {
        auto it = extensions_.find(typeid(T));
        if (it == extensions_.end())
            it = extensions_.emplace(typeid(T), std::make_shared<T>(*this)).first;
        return *std::static_pointer_cast<T>(it->second);
    }
    template <class T>
    T* findExtension() const {
        auto it = extensions_.find(typeid(T));
        return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Every live component of the scene in the order they were added (for the engine's hooks).
    const std::vector<Component*>& liveComponents() const { return components_; }

  private:
    friend class SceneObject;
    friend class Engine;
    void adopt(std::unique_ptr<SceneObject> root);
    std::unique_ptr<SceneObject> release(SceneObject* root);
    void removeDestroyed();

    Engine* engine_;
    std::string name_;
    nlohmann::json settings_ = nlohmann::json::object();
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> components_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> extensions_;
    bool hasDestroyed_ = false;
};

}  // namespace engine
