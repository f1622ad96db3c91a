#pragma once
// A turntable that speeds up to its limit and slows to a standstill in turn, carrying what
// rests on it.
#include "engine/core/component.h"
#include "engine/core/enum_names.h"

namespace engine {
class Registry;
}

namespace game {

class roteTableManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(ROTE_MODE, SPEED_UP = 0, SPEED_DOWN = 1);

    static inline const float ADD_ROTE_SPEED = 0.1f;
    static inline const float ROTE_SPEED_LIMIT = 25.0f;
    static inline const float MODE_TIME = 11.0f;

    ROTE_MODE mode = ROTE_MODE::SPEED_UP;
    float mode_time = 0.0f;
    float speed_val = 0.0f;

    void onFixedUpdate() override;

    // Advances the speed profile by one physics step; the angle in degrees to turn in it.
    float GetRoteSpeed();

    static void registerType(engine::Registry& r);
};

}  // namespace game
