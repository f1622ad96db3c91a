#pragma once
// The prize chute's trigger volume: a prize that falls in is got and queued for presentation;
// an object of the stage that is not a prize is just taken away.
#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class GameManager;

class catchSenserManager : public engine::Component {
  public:
    engine::Ref<GameManager> gameMng;

    void onTriggerEnter(const engine::Contact& contact) override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
