#pragma once
// A push button that announces the start of every contact, whatever touches it.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Registry;
}

namespace game {

class ButtonManager : public engine::Component {
  public:
    engine::Event<> onButtonAction;

    void onContactStart(const engine::Contact& contact) override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
