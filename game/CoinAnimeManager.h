#pragma once
// Relays the end of the coin animation (an event of its clip) to whoever listens: the wallet.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Registry;
}

namespace game {

class CoinAnimeManager : public engine::Component {
  public:
    engine::Action coinAddEnd;

    void endCoinAddAnime();

    static void registerType(engine::Registry& r);
};

}  // namespace game
