#pragma once
// Keyboard and gamepad for the game scene: holding the sideways or away key is holding that
// button; V changes the view, M toggles sound, Esc is the home button. A key works only while
// its button is on screen.
#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class GameManager;

class GameKeyInput : public engine::Component {
  public:
    engine::Ref<GameManager> gameMng;

    void onCreate() override;
    void onUpdate() override;

    static void registerType(engine::Registry& r);

  private:
    bool homePressed_ = false;
};

}  // namespace game
