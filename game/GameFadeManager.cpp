#include "game/GameFadeManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/GameManager.h"

namespace game {

// The collection room's controller comes with the collection room; until then
// only the game scene's controller is reached.
void GameFadeManager::FadeInEnd() {
    if (gameMng)
        if (auto* gm = gameMng->getComponent<GameManager>()) gm->FadeInEnd();
}

void GameFadeManager::FadeOutEnd() {
    if (gameMng)
        if (auto* gm = gameMng->getComponent<GameManager>()) gm->FadeOutEnd();
}

void GameFadeManager::registerType(engine::Registry& r) {
    r.add<GameFadeManager>("GameFadeManager")
        .setting<&GameFadeManager::gameMng>()
        .setting<&GameFadeManager::collectionMng>()
        .method<&GameFadeManager::FadeInEnd>()
        .method<&GameFadeManager::FadeOutEnd>();
}

}  // namespace game
