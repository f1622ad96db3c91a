/*
 * Calls the coinAddEnd callback when endCoinAddAnime is invoked, provided one has been set.
 */
#include "game/CoinAnimeManager.h"

#include "engine/reflect/registry.h"

namespace game {

void CoinAnimeManager::endCoinAddAnime() {
    if (coinAddEnd) coinAddEnd();
}

void CoinAnimeManager::registerType(engine::Registry& r) {
    r.add<CoinAnimeManager>("CoinAnimeManager")
        .state<&CoinAnimeManager::coinAddEnd>()
        .method<&CoinAnimeManager::endCoinAddAnime>();
}

}  // namespace game
