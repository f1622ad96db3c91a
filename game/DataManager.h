#pragma once
// Loads and saves the coin wallet, the review counter and the age-gate year. It keeps no state:
// every operation is static and works on the owners' static fields and the stored settings.
#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class DataManager : public engine::Component {
  public:
    static void LoadData();
    static void Load_LifeINfo();
    static void SaveCoinInfo();
    static void LoadReviewRequest();
    static void SaveReviewRequest();
    static void loadAdYear();
    static void SaveAdYear();

    static void registerType(engine::Registry& r);
};

}  // namespace game
