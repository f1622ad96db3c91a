/*
 * Owns a tree of objects through roots_ and each object's children_, while components_ lists
 * components that live inside that tree. Objects enter by createObject() or adopt(); they leave by
 * release() or, once marked destroyed, by removeDestroyed(), which runs their onDestroy hooks
 * before freeing them.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Objects go first: their components may still reach per-scene module state.
    components_.clear();
    roots_.clear();
    extensions_.clear();
}

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = obj.get();
    if (parent) {
        // The parent's scene, which need not be the one this was called on.
        raw->scene_ = &parent->scene();
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        roots_.push_back(std::move(obj));
    }
    return raw;
}

SceneObject* Scene::find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->destroyed() || r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // Roots may share a name, so when the rest of the path fails under one, the next is tried.
        // For "A/B/C" the root is A and findChild() gets "B/C".
        if (SceneObject* o = r->findChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

void Scene::adopt(std::unique_ptr<SceneObject> root) {
    root->parent_ = nullptr;
    root->scene_ = this;
    roots_.push_back(std::move(root));
}

std::unique_ptr<SceneObject> Scene::release(SceneObject* root) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it)
        if (it->get() == root) {
            auto owned = std::move(*it);
            roots_.erase(it);
            return owned;
        }
    return nullptr;
}

namespace {
// An object's components come before those of its children, so onDestroy runs from the top down.
void collectDestroyHooks(SceneObject& o, std::vector<Component*>& out) {
    for (auto& c : o.components()) out.push_back(c.get());
    for (int i = 0; i < o.childCount(); ++i) collectDestroyHooks(*o.child(i), out);
}
}  // namespace

void Scene::removeDestroyed() {
    if (!hasDestroyed_) return;
    // Lowered before the hooks run: if one of them destroys more, the flag is up again at the end
    // and another pass follows.
    hasDestroyed_ = false;
    // Gather the destroyed subtrees first: onDestroy hooks may destroy more objects.
    std::vector<std::unique_ptr<SceneObject>> doomed;
    std::function<void(std::vector<std::unique_ptr<SceneObject>>&)> sweep =
        [&](std::vector<std::unique_ptr<SceneObject>>& list) {
            for (auto it = list.begin(); it != list.end();) {
                if ((*it)->destroyed()) {
                    // A destroyed object leaves with its whole subtree; only survivors are
                    // searched deeper.
                    doomed.push_back(std::move(*it));
                    it = list.erase(it);
                } else {
                    sweep((*it)->children_);
                    ++it;
                }
            }
        };
    sweep(roots_);
    std::vector<Component*> hooks;
    for (auto& o : doomed) collectDestroyHooks(*o, hooks);
    for (Component* c : hooks) {
        engine_->removeSequencesOf(c);
        if (c->created_) guardHook(*c, "onDestroy", [c] { c->onDestroy(); });
    }
    // Must come before doomed.clear(), which frees the components these pointers refer to.
    for (Component* c : hooks) std::erase(components_, c);
    doomed.clear();
    if (hasDestroyed_) removeDestroyed();
}

}  // namespace engine
