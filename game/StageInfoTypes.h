#pragma once
// The stage description's enumerations live at namespace scope so that the claw's header can
// name them without including StageInfoManager.h (which needs the claw's ARM_TYPE).
#include "engine/core/enum_names.h"

namespace game {

CLAW_ENUM(StageFloorType, NORMAL = 0, FOR_GRIP = 1, NOTHING = 2, NORMAL_ADD_BALL = 3,
          NOTHING_2 = 4);

CLAW_ENUM(StageArmDownLimitType, DEF_VAL = 0, ORIGINAL_VAL = 1);

}  // namespace game
