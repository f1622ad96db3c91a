/*
 * Passes each fade end on to the controller component found on the wired objects, looked up at the
 * time of the call. An unset reference or an object without the component is skipped, so a scene
 * needs to wire only the controller it has.
 */
#include "game/GameFadeManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/CollectionRoomManager.h"
#include "game/GameManager.h"

namespace game {

void GameFadeManager::FadeInEnd() {
    if (gameMng)
        if (auto* gm = gameMng->getComponent<GameManager>()) gm->FadeInEnd();
    if (collectionMng)
        if (auto* room = collectionMng->getComponent<CollectionRoomManager>()) room->FadeInEnd();
}

// In the collection room this is the step that loads the menu scene.
void GameFadeManager::FadeOutEnd() {
    if (gameMng)
        if (auto* gm = gameMng->getComponent<GameManager>()) gm->FadeOutEnd();
    if (collectionMng)
        if (auto* room = collectionMng->getComponent<CollectionRoomManager>()) room->FadeOutEnd();
}

void GameFadeManager::registerType(engine::Registry& r) {
    r.add<GameFadeManager>("GameFadeManager")
        .setting<&GameFadeManager::gameMng>()
        .setting<&GameFadeManager::collectionMng>()
        .method<&GameFadeManager::FadeInEnd>()
        .method<&GameFadeManager::FadeOutEnd>();
}

}  // namespace game
