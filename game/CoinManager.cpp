#include "game/CoinManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

void CoinManager::registerType(engine::Registry& r) {
    r.add<CoinManager>("CoinManager")
        .method<&CoinManager::ViewCoinCount>()
        .method<&CoinManager::InitCoinWork>()
        .method<&CoinManager::Coin_Decliment>()
        .method<&CoinManager::Coin_check_zero>()
        .method<&CoinManager::CoinDialog_off>();
}

}  // namespace game
