/*
 * Pairs each switch's name with its address and registers the pairs as read-only statics, so a
 * reader gets the value from whichever definitions were linked in.
 */
#include "game/DebugManager.h"

#include "engine/reflect/registry.h"

namespace game {

// The array size is fixed: a new switch needs a larger count here and in the header, and an
// unfilled entry would hand registerType null pointers.
const std::array<DebugManager::Switch, 13> DebugManager::switches{{
    {"DEBUG_COIN_ADD", &DEBUG_COIN_ADD},
    {"DEBUG_COIN_ONE", &DEBUG_COIN_ONE},
    {"DEBUG_COIN_ZERO", &DEBUG_COIN_ZERO},
    {"DEBUG_BANNAR_HIDE", &DEBUG_BANNAR_HIDE},
    {"DEBUG_TEST_AD", &DEBUG_TEST_AD},
    {"DEBUG_FORCE_ENGLISH", &DEBUG_FORCE_ENGLISH},
    {"DEBUG_FORCE_COUNT", &DEBUG_FORCE_COUNT},
    {"DEBUG_GIANT_COUNT_ZERO", &DEBUG_GIANT_COUNT_ZERO},
    {"DEBUG_GIANT_COUNT_FIVE", &DEBUG_GIANT_COUNT_FIVE},
    {"ALT_STORE_MODE", &ALT_STORE_MODE},
    {"DEBUG_AD_DEBUG_OUT", &DEBUG_AD_DEBUG_OUT},
    {"DEBUG_GDPR_DEBUG", &DEBUG_GDPR_DEBUG},
    {"DEBUG_STAGE_IMAGE_OUT", &DEBUG_STAGE_IMAGE_OUT},
}};

void DebugManager::registerType(engine::Registry& r) {
    auto c = r.add<DebugManager>("DebugManager");
    for (const Switch& s : switches) c.staticReadOnly(s.name, s.value);
}

}  // namespace game
