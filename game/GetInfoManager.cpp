/*
 * Finds the GameManager on the gameMng object and calls its EndGetInfo, which resumes play or
 * clears the stage; without either one nothing happens.
 */
#include "game/GetInfoManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/GameManager.h"

namespace game {

void GetInfoManager::StopAnime() {
    if (!gameMng) return;
    if (auto* game = gameMng->getComponent<GameManager>()) game->EndGetInfo();
}

void GetInfoManager::registerType(engine::Registry& r) {
    r.add<GetInfoManager>("GetInfoManager")
        .setting<&GetInfoManager::gameMng>()
        .method<&GetInfoManager::StopAnime>();
}

}  // namespace game
