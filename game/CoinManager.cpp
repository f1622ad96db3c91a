#include "game/CoinManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

void CoinManager::registerType(engine::Registry& r) {
    r.add<CoinManager>("CoinManager")
        .method("ViewCoinCount", &CoinManager::ViewCoinCount)
        .method("InitCoinWork", &CoinManager::InitCoinWork)
        .method("Coin_Decliment", &CoinManager::Coin_Decliment)
        .method("Coin_check_zero", &CoinManager::Coin_check_zero)
        .method("CoinDialog_off", &CoinManager::CoinDialog_off);
}

}  // namespace game
