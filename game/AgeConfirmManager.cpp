#include "game/AgeConfirmManager.h"

#include "engine/reflect/registry.h"

namespace game {

void AgeConfirmManager::registerType(engine::Registry& r) {
    r.add<AgeConfirmManager>("AgeConfirmManager").staticField("ad_able_yaer", &ad_able_yaer);
}

}  // namespace game
