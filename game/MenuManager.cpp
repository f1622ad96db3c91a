#include "game/MenuManager.h"

#include "engine/reflect/registry.h"

namespace game {

void MenuManager::registerType(engine::Registry& r) {
    r.add<MenuManager>("MenuManager")
        .staticField("allUseCoinCount", &allUseCoinCount)
        .staticField("MAX_STAGE", &MAX_STAGE)
        .staticField("MAX_FREE_STAGE", &MAX_FREE_STAGE);
}

}  // namespace game
