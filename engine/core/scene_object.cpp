/*
 * Implements the nodes of the scene tree: transforms relative to a parent, moves between parents,
 * component registration and deferred destruction. World values are not cached; each query walks
 * the parent_ chain, so moving a parent needs no update below it. Ownership passes as unique_ptr
 * between a parent's child list and the scene's root list. Edits that can change activity compare
 * it before and after, and report to the engine only when it differs.
 */
#include "engine/core/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {

// The rightmost factor acts first, so a vector turns about Z, then X, then Y. toEulerDegrees
// depends on this exact order.
glm::quat eulerDegrees(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 toEulerDegrees(const glm::quat& qIn) {
    // Inverse of Y * X * Z: read the rotation matrix.
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]; for R = Ry Rx Rz: m[2][1] = -sin(x)
    float sx = -m[2][1];
    // Rounding can leave the value just outside -1..1, where asin gives NaN.
    sx = glm::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near X = +-90 degrees, Y and Z turn about the same axis and only their combination can be
    // read. Z is then set to 0 and Y takes the whole turn: X 90, Y 30, Z 10 reads back as X 90, Y
    // 20, Z 0.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    // Negative angles move up a full turn, so -90 reads as 270.
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.0f;
    return deg;
}

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// A destroyed ancestor counts as inactive too, so a doomed subtree reads inactive as soon as it is
// marked.
bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

// Under an inactive parent the flag changes but the effective state does not, so the engine is not
// told.
void SceneObject::setActive(bool active) {
    if (active == active_) return;
    bool was = activeInHierarchy();
    active_ = active;
    bool now = activeInHierarchy();
    if (was != now) scene_->engine().activationChanged(*this, now);
}

void SceneObject::touchTransform() {
    ++transformVersion_;
}

void SceneObject::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    touchTransform();
}
void SceneObject::setLocalRotation(const glm::quat& q) {
    // The matrix conversion and the quaternion products in rotation() expect unit length.
    localRotation_ = glm::normalize(q);
    touchTransform();
}
void SceneObject::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    touchTransform();
}
glm::vec3 SceneObject::localEulerAngles() const {
    return toEulerDegrees(localRotation_);
}
void SceneObject::setLocalEulerAngles(const glm::vec3& d) {
    setLocalRotation(eulerDegrees(d));
}

// Scale acts first, then rotation, then translation: with scale 2 and position (5,0,0), the point
// (1,0,0) lands at (7,0,0).
glm::mat4 SceneObject::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 SceneObject::worldMatrix() const {
    glm::mat4 m = localMatrix();
    for (const SceneObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

// Only the parent's matrix is needed, because an object's own rotation and scale do not move its
// origin.
glm::vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    return glm::vec3(parent_->worldMatrix() * glm::vec4(localPosition_, 1.0f));
}

glm::quat SceneObject::rotation() const {
    glm::quat q = localRotation_;
    for (const SceneObject* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return glm::normalize(q);
}

// Multiplies the scales per axis and ignores the rotations between them, so it is exact only when
// the axes line up. Under a parent scaled (2,1,1), a child turned 90 degrees about Z still reports
// 2 on x, though its x axis lies along the parent's unscaled y.
glm::vec3 SceneObject::lossyScale() const {
    glm::vec3 s = localScale_;
    for (const SceneObject* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

glm::vec3 SceneObject::eulerAngles() const {
    return toEulerDegrees(rotation());
}

void SceneObject::setPosition(const glm::vec3& world) {
    if (!parent_)
        setLocalPosition(world);
    else
        setLocalPosition(glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(world, 1.0f)));
}

// World rotation is parent * local, so the parent's inverse goes on the left: with the parent at
// 90 degrees about Y, a world angle of 120 stores a local 30.
void SceneObject::setRotation(const glm::quat& world) {
    if (!parent_)
        setLocalRotation(world);
    else
        setLocalRotation(glm::inverse(parent_->rotation()) * world);
}

void SceneObject::setEulerAngles(const glm::vec3& d) {
    setRotation(eulerDegrees(d));
}

glm::vec3 SceneObject::transformPoint(const glm::vec3& local) const {
    return glm::vec3(worldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 SceneObject::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(worldMatrix()) * glm::vec4(world, 1.0f));
}
// Uses rotation alone, so the input's length is kept; forward(), up() and right() get unit vectors
// from this.
glm::vec3 SceneObject::transformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[std::size_t(index)].get();
}

// Consumes one name per pass. Empty parts and "." are skipped, so "/A//B" equals "A/B" and an
// empty path returns this object. Among siblings of the same name the first live one is taken,
// with no return to the others if the rest of the path fails there.
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const SceneObject* next = nullptr;
        for (auto& c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Moving an object under itself or its own descendant would make a cycle and every walk up
    // parent_ endless, so the call does nothing.
    if (newParent && (newParent == this || newParent->isDescendantOf(this))) return;
    // Both values depend on parent_, so they are taken before the object is detached.
    glm::mat4 world = worldMatrix();
    bool was = activeInHierarchy();
    // Holds ownership between the two lists; without it, erasing the old entry would delete this
    // object.
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                sib.erase(it);
                break;
            }
    } else {
        self = scene_->release(this);
    }
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        scene_->adopt(std::move(self));
    // Solves newParent world * local = old world. Skew and perspective are dropped, so a rotated
    // object under an unevenly scaled parent may change shape slightly. Without keepWorld the
    // local values stay and the object moves with its new parent.
    if (keepWorld) {
        glm::mat4 local = newParent ? glm::inverse(newParent->worldMatrix()) * world : world;
        glm::vec3 scale, translation, skew;
        glm::vec4 persp;
        glm::quat rot;
        glm::decompose(local, scale, rot, translation, skew, persp);
        localPosition_ = translation;
        localRotation_ = glm::normalize(rot);
        localScale_ = scale;
    }
    touchTransform();
    // Reported last, so the engine sees the object in its new place in the tree with its final
    // transform.
    bool now = activeInHierarchy();
    if (was != now) scene_->engine().activationChanged(*this, now);
}

int SceneObject::siblingIndex() const {
    if (!parent_) {
        for (int i = 0; i < scene_->rootCount(); ++i)
            if (scene_->root(i) == this) return i;
        return -1;
    }
    for (std::size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return int(i);
    return -1;
}

// An object is not its own descendant, which is why setParent tests for itself separately.
bool SceneObject::isDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

std::string SceneObject::path() const {
    std::string p;
    for (const SceneObject* o = this; o; o = o->parent_) p = "/" + o->name_ + p;
    return p;
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c) {
    // The component itself stays put when its unique_ptr moves, so this pointer stays valid for
    // the scene's non-owning list and for the caller.
    Component* raw = c.get();
    raw->object_ = this;
    if (destroyed_) {
        // Added to a doomed object: it goes with it.
        raw->destroyed_ = true;
        raw->markGone();
    }
    if (!raw->classInfo_) raw->classInfo_ = detail::classOfNewComponent(*raw);
    components_.push_back(std::move(c));
    scene_->components_.push_back(raw);
    // Called once the owner, the class info and both lists are set, so the engine gets a fully
    // attached component.
    scene_->engine().componentAdded(*raw);
    return raw;
}

void SceneObject::destroy() {
    if (destroyed_) return;
    bool was = activeInHierarchy();
    // Must come before the marking below: afterwards getComponent skips these components and the
    // object reads inactive.
    if (was) scene_->engine().activationChanged(*this, false);
    // Marks the whole subtree with an explicit stack instead of recursion. Nothing is freed here,
    // so raw pointers to these objects stay valid for now.
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        o->markGone();
        for (auto& c : o->components_) {
            c->destroyed_ = true;
            c->markGone();
        }
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
    scene_->hasDestroyed_ = true;
}

void SceneObject::markSurvivesSceneLoad() {
    // Only whole trees move between scenes, so a call on a child takes its root and all the root's
    // descendants along.
    SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    root->survives_ = true;
    Engine& e = scene_->engine();
    Scene& target = e.persistentScene();
    if (root->scene_ == &target) return;
    Scene& from = *root->scene_;
    // Keeps the tree alive while it belongs to neither scene's root list.
    auto owned = from.release(root);
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene_ = &target;
        for (auto& c : o->components_) {
            // Each component must leave the old scene's live list as it joins the new one, or the
            // old scene would keep pointers to components it no longer owns.
            std::erase(from.components_, c.get());
            target.components_.push_back(c.get());
        }
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
    target.adopt(std::move(owned));
}

}  // namespace engine
