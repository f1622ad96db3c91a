#pragma once
// A node of the scene tree: name, tag, active flag, local transform, components, children.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Scene;

class SceneObject : public Referable {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    // The object's own flag; activeInHierarchy also needs every ancestor's flag on.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Local transform.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    // Euler angles in degrees (applied Z, then X, then Y).
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World transform, derived from the chain of parents.
    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    glm::vec3 eulerAngles() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setEulerAngles(const glm::vec3& degrees);
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;
    glm::vec3 forward() const { return transformDirection({0, 0, 1}); }
    glm::vec3 up() const { return transformDirection({0, 1, 0}); }
    glm::vec3 right() const { return transformDirection({1, 0, 0}); }
    // Bumped on every write to this object's transform (not its parents').
    std::uint64_t transformVersion() const { return transformVersion_; }

    // Tree.
    SceneObject* parent() const { return parent_; }
    Scene& scene() const { return *scene_; }
    int childCount() const { return int(children_.size()); }
    SceneObject* child(int index) const;
    // A direct child by name, or a path of names separated by '/'. Inactive children count.
    SceneObject* findChild(std::string_view nameOrPath) const;
    // Moves this object under newParent (null: a root of its scene).
    void setParent(SceneObject* newParent, bool keepWorldTransform = true);
    int siblingIndex() const;
    bool isDescendantOf(const SceneObject* ancestor) const;
    // "/Root/Child/Grandchild".
    std::string path() const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* addComponent(std::unique_ptr<Component> c);
    template <class T, class... A>
    T* addComponent(A&&... args) {
        return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first in hierarchy order. Skips inactive
    // objects unless includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, [&](const SceneObject& o) {
            found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, [&](const SceneObject& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // Calls fn(object) for this object and its descendants depth-first (pre-order) while fn
    // returns true; inactive subtrees are skipped unless includeInactive.
    template <class Fn>
    bool visit(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !activeInHierarchy()) return true;
        return visitFrom(includeInactive, fn);
    }

    // Lifetime. Destruction is deferred to the end of the frame; Refs to the subtree and its
    // components read null at once.
    void destroy();
    bool destroyed() const { return destroyed_; }
    void markSurvivesSceneLoad();
    bool survivesSceneLoad() const { return survives_; }

  private:
    friend class Scene;
    friend class Engine;
    template <class Fn>
    bool visitFrom(bool includeInactive, Fn& fn) const {
        if (destroyed_) return true;
        if (!includeInactive && !active_) return true;
        if (!fn(*this)) return false;
        for (auto& c : children_)
            if (!c->visitFrom(includeInactive, fn)) return false;
        return true;
    }
    void touchTransform();
    void applyActivation(bool wasActive);

    Scene* scene_;
    SceneObject* parent_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    bool survives_ = false;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::uint64_t transformVersion_ = 0;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Euler degrees (Z, then X, then Y) to a quaternion and back.
glm::quat eulerDegrees(const glm::vec3& degrees);
glm::vec3 toEulerDegrees(const glm::quat& q);

}  // namespace engine
