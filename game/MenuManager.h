#pragma once
// The menu scene's controller. Only what the game scene needs exists so far: the game mode and
// the cross-scene counters.
#include "engine/core/component.h"
#include "engine/core/enum_names.h"

namespace engine {
class Registry;
}

namespace game {

class MenuManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(GAME_MODE, FREE_STAGE = 0, CHALLENGE_STAGE = 1);

    static inline int allUseCoinCount = 0;
    static inline int MAX_STAGE = 13;
    static inline int MAX_FREE_STAGE = 19;

    static void registerType(engine::Registry& r);
};

}  // namespace game
