#pragma once
// The volume where the title's falling animals end up: each one entering it is put back to
// its first pose and hidden, back in the pool.
#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class menuCatchObjeManager : public engine::Component {
  public:
    void onTriggerEnter(const engine::Contact& contact) override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
