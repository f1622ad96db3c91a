#include "game/DebugManager.h"

#include "engine/reflect/registry.h"

namespace game {

void DebugManager::registerType(engine::Registry& r) {
    r.add<DebugManager>("DebugManager")
        .staticReadOnly("DEBUG_COIN_ADD", &DEBUG_COIN_ADD)
        .staticReadOnly("DEBUG_COIN_ONE", &DEBUG_COIN_ONE)
        .staticReadOnly("DEBUG_COIN_ZERO", &DEBUG_COIN_ZERO)
        .staticReadOnly("DEBUG_BANNAR_HIDE", &DEBUG_BANNAR_HIDE)
        .staticReadOnly("DEBUG_TEST_AD", &DEBUG_TEST_AD)
        .staticReadOnly("DEBUG_FORCE_ENGLISH", &DEBUG_FORCE_ENGLISH)
        .staticReadOnly("DEBUG_FORCE_COUNT", &DEBUG_FORCE_COUNT)
        .staticReadOnly("DEBUG_GIANT_COUNT_ZERO", &DEBUG_GIANT_COUNT_ZERO)
        .staticReadOnly("DEBUG_GIANT_COUNT_FIVE", &DEBUG_GIANT_COUNT_FIVE)
        .staticReadOnly("ALT_STORE_MODE", &ALT_STORE_MODE)
        .staticReadOnly("DEBUG_AD_DEBUG_OUT", &DEBUG_AD_DEBUG_OUT)
        .staticReadOnly("DEBUG_GDPR_DEBUG", &DEBUG_GDPR_DEBUG)
        .staticReadOnly("DEBUG_STAGE_IMAGE_OUT", &DEBUG_STAGE_IMAGE_OUT);
}

}  // namespace game
