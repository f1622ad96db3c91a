/*
 * Resets an item that enters the trigger and then spawns an effect beside its particle point. A
 * missing item, effect template or point makes the step that needs it do nothing.
 */
#include "game/resetSenserManager.h"

#include "engine/assets/asset_library.h"
#include "engine/assets/template_ref.h"
#include "engine/core/contact.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/ItemManager.h"
#include "game/particle_point.h"

namespace game {

void resetSenserManager::onTriggerEnter(const engine::Contact& contact) {
    if (!contact.object) return;
    // The search starts from the touched object's parent, not from the object itself.
    ItemManager* item = ItemManager::findFrom(contact.object->parent());
    if (!item) return;
    // The reset comes first, so the effect is made under an item already put back.
    item->Rest();
    SetGetParticle(item, resetParticle);
}

void resetSenserManager::SetGetParticle(ItemManager* itemMng,
                                        const engine::TemplateAsset* setParticle) {
    if (!itemMng || !setParticle) return;
    engine::SceneObject* point = findParticlePoint(itemMng->object());
    // The effect becomes a sibling of the point, so a point without a parent gets none.
    if (!point || !point->parent()) return;
    engine::AssetLibrary::of(engine()).instantiate(*setParticle, point->scene(), point->parent());
}

void resetSenserManager::registerType(engine::Registry& r) {
    r.add<resetSenserManager>("resetSenserManager").setting<&resetSenserManager::resetParticle>();
}

}  // namespace game
