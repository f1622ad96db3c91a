#pragma once
// The age gate's dialog. For now only the answer it keeps for the whole game.
#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class AgeConfirmManager : public engine::Component {
  public:
    // The first calendar year in which the player counts as an adult; -1 until answered.
    static inline int ad_able_yaer = -1;

    static void registerType(engine::Registry& r);
};

}  // namespace game
