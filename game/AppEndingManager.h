#pragma once
// Reports the end of an app run: the coins spent since launch.
#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class AppEndingManager : public engine::Component {
  public:
    void onQuit() override;
    static void registerType(engine::Registry& r);
};

}  // namespace game
