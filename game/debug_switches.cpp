// The build switches' values: the only file compiled once per variant of the game, so every
// variant shares all other object files. A variant passes CLAW_<switch>=true for each switch it
// turns on; the rest stay off.
#include "game/DebugManager.h"

#ifndef CLAW_DEBUG_COIN_ADD
// The defaults apply only where the build has not defined the macro, so a value from the command
// line wins. A macro passed without a value usually expands to 1, which also converts to true.
#define CLAW_DEBUG_COIN_ADD false
#endif
#ifndef CLAW_DEBUG_COIN_ONE
#define CLAW_DEBUG_COIN_ONE false
#endif
#ifndef CLAW_DEBUG_COIN_ZERO
#define CLAW_DEBUG_COIN_ZERO false
#endif
#ifndef CLAW_DEBUG_BANNAR_HIDE
#define CLAW_DEBUG_BANNAR_HIDE false
#endif
#ifndef CLAW_DEBUG_TEST_AD
#define CLAW_DEBUG_TEST_AD false
#endif
#ifndef CLAW_DEBUG_FORCE_ENGLISH
#define CLAW_DEBUG_FORCE_ENGLISH false
#endif
#ifndef CLAW_DEBUG_FORCE_COUNT
#define CLAW_DEBUG_FORCE_COUNT false
#endif
#ifndef CLAW_DEBUG_GIANT_COUNT_ZERO
#define CLAW_DEBUG_GIANT_COUNT_ZERO false
#endif
#ifndef CLAW_DEBUG_GIANT_COUNT_FIVE
#define CLAW_DEBUG_GIANT_COUNT_FIVE false
#endif
#ifndef CLAW_ALT_STORE_MODE
// Has no DEBUG in its name, so a variant must pass exactly CLAW_ALT_STORE_MODE.
#define CLAW_ALT_STORE_MODE false
#endif
#ifndef CLAW_DEBUG_AD_DEBUG_OUT
#define CLAW_DEBUG_AD_DEBUG_OUT false
#endif
#ifndef CLAW_DEBUG_GDPR_DEBUG
#define CLAW_DEBUG_GDPR_DEBUG false
#endif
#ifndef CLAW_DEBUG_STAGE_IMAGE_OUT
#define CLAW_DEBUG_STAGE_IMAGE_OUT false
#endif

namespace game {

// Code elsewhere sees these constants only as declarations, so a changed switch needs this file
// compiled again and a new link. The values are not known while other files compile, so they
// cannot serve there in #if or as constant expressions.
const bool DebugManager::DEBUG_COIN_ADD = CLAW_DEBUG_COIN_ADD;
// Each switch follows its own macro alone: nothing here stops a variant from turning on both this
// one and DEBUG_COIN_ZERO.
const bool DebugManager::DEBUG_COIN_ONE = CLAW_DEBUG_COIN_ONE;
const bool DebugManager::DEBUG_COIN_ZERO = CLAW_DEBUG_COIN_ZERO;
const bool DebugManager::DEBUG_BANNAR_HIDE = CLAW_DEBUG_BANNAR_HIDE;
const bool DebugManager::DEBUG_TEST_AD = CLAW_DEBUG_TEST_AD;
const bool DebugManager::DEBUG_FORCE_ENGLISH = CLAW_DEBUG_FORCE_ENGLISH;
const bool DebugManager::DEBUG_FORCE_COUNT = CLAW_DEBUG_FORCE_COUNT;
const bool DebugManager::DEBUG_GIANT_COUNT_ZERO = CLAW_DEBUG_GIANT_COUNT_ZERO;
const bool DebugManager::DEBUG_GIANT_COUNT_FIVE = CLAW_DEBUG_GIANT_COUNT_FIVE;
const bool DebugManager::ALT_STORE_MODE = CLAW_ALT_STORE_MODE;
const bool DebugManager::DEBUG_AD_DEBUG_OUT = CLAW_DEBUG_AD_DEBUG_OUT;
const bool DebugManager::DEBUG_GDPR_DEBUG = CLAW_DEBUG_GDPR_DEBUG;
const bool DebugManager::DEBUG_STAGE_IMAGE_OUT = CLAW_DEBUG_STAGE_IMAGE_OUT;

}  // namespace game
