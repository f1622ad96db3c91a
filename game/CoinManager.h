#pragma once
// The coin wallet on the game scene controller's object. Until the wallet is built it behaves as
// if it always held coins: every operation is a no-op and no dialog ever opens.
#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class CoinManager : public engine::Component {
  public:
    void ViewCoinCount() {}
    void InitCoinWork() {}
    void Coin_Decliment() {}
    bool Coin_check_zero() { return false; }
    void CoinDialog_off() {}
    void GetItem_addCoin() {}
    void StageClear_addCoin() {}

    static void registerType(engine::Registry& r);
};

}  // namespace game
