// The picture exporter's switch: the only file built twice, once per value, so the exporter
// shares every other object file with the game.
#include "game/DebugManager.h"

#ifndef CLAW_DEBUG_STAGE_IMAGE_OUT
#define CLAW_DEBUG_STAGE_IMAGE_OUT false
#endif

namespace game {

const bool DebugManager::DEBUG_STAGE_IMAGE_OUT = CLAW_DEBUG_STAGE_IMAGE_OUT;

}  // namespace game
