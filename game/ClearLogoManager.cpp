/*
 * Passes the end of the clear logo on to the GameManager found on gameMng, doing nothing if the
 * object or the component is absent.
 */
#include "game/ClearLogoManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/GameManager.h"

namespace game {

void ClearLogoManager::ClearLogoEnd() {
    if (!gameMng) return;
    if (auto* game = gameMng->getComponent<GameManager>()) game->ClearViewEnd();
}

void ClearLogoManager::registerType(engine::Registry& r) {
    r.add<ClearLogoManager>("ClearLogoManager")
        .setting<&ClearLogoManager::gameMng>()
        .method<&ClearLogoManager::ClearLogoEnd>();
}

}  // namespace game
