/*
 * Records the local pose of the object and its active descendants at creation, and puts those
 * poses back on request. The poses live in ItemRestHelper components on the parts themselves,
 * which Rest later gathers and applies. OnGet and erase handle a collected prize: the first makes
 * its bodies kinematic, the second deactivates the object.
 */
#include "game/ItemManager.h"

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/registry.h"
#include "game/ItemRestHelper.h"

namespace game {

namespace {

void rememberHomePoses(engine::SceneObject& o) {
    // An inactive object is skipped with its whole subtree, so no pose is recorded for anything
    // under it.
    if (!o.activeSelf()) return;
    auto* helper = o.getComponent<ItemRestHelper>();
    // An existing helper is reused, so this never adds a second one to a part.
    if (!helper) helper = o.addComponent<ItemRestHelper>();
    helper->homePos = o.localPosition();
    helper->homeRote = o.localRotation();
    for (int i = 0; i < o.childCount(); ++i) rememberHomePoses(*o.child(i));
}

}  // namespace

void ItemManager::onCreate() {
    rememberHomePoses(object());
}

void ItemManager::OnGet() {
    getflg = true;
    for (auto* body : object().getComponentsInChildren<engine::RigidBody>()) {
        body->isKinematic = true;
    }
}

void ItemManager::erase() {
    object().setActive(false);
}

void ItemManager::Rest() {
    // Speeds are cleared as well, or the parts would carry on moving from their restored poses.
    for (auto* body : object().getComponentsInChildren<engine::RigidBody>()) {
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
    }
    for (auto* helper : object().getComponentsInChildren<ItemRestHelper>()) {
        helper->object().setLocalPosition(helper->homePos);
        helper->object().setLocalRotation(helper->homeRote);
    }
}

bool ItemManager::isNeverPresented(ITEM_TYPE t) {
    return t == ITEM_TYPE::BALL || t == ITEM_TYPE::KAGO || t == ITEM_TYPE::BALLET ||
           t == ITEM_TYPE::FUTA;
}

ItemManager* ItemManager::findFrom(const engine::SceneObject* o) {
    return o ? o->getComponentInParent<ItemManager>() : nullptr;
}

void ItemManager::registerType(engine::Registry& r) {
    r.add<ItemManager>("ItemManager")
        .setting<&ItemManager::score>()
        .state<&ItemManager::getflg>()
        .setting<&ItemManager::gameMng>()
        .setting<&ItemManager::type>()
        .setting<&ItemManager::getType>()
        .method<&ItemManager::OnGet>()
        .method<&ItemManager::erase>()
        .method<&ItemManager::Rest>();
}

}  // namespace game
