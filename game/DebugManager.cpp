#include "game/DebugManager.h"

#include "engine/reflect/registry.h"

namespace game {

void DebugManager::registerType(engine::Registry& r) {
    r.add<DebugManager>("DebugManager")
        .staticField("DEBUG_COIN_ADD", &DEBUG_COIN_ADD)
        .staticField("DEBUG_COIN_ONE", &DEBUG_COIN_ONE)
        .staticField("DEBUG_COIN_ZERO", &DEBUG_COIN_ZERO)
        .staticField("DEBUG_BANNAR_HIDE", &DEBUG_BANNAR_HIDE)
        .staticField("DEBUG_TEST_AD", &DEBUG_TEST_AD)
        .staticField("DEBUG_FORCE_ENGLISH", &DEBUG_FORCE_ENGLISH)
        .staticField("DEBUG_FORCE_COUNT", &DEBUG_FORCE_COUNT)
        .staticField("DEBUG_GIANT_COUNT_ZERO", &DEBUG_GIANT_COUNT_ZERO)
        .staticField("DEBUG_GIANT_COUNT_FIVE", &DEBUG_GIANT_COUNT_FIVE)
        .staticField("ALT_STORE_MODE", &ALT_STORE_MODE)
        .staticField("DEBUG_AD_DEBUG_OUT", &DEBUG_AD_DEBUG_OUT)
        .staticField("DEBUG_GDPR_DEBUG", &DEBUG_GDPR_DEBUG)
        .staticField("DEBUG_STAGE_IMAGE_OUT", &DEBUG_STAGE_IMAGE_OUT);
}

}  // namespace game
