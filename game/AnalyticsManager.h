#pragma once
// Analytics events. Analytics is off until the analytics service is built: the reports do
// nothing.
#include <string>

namespace game {

class AnalyticsManager {
  public:
    static inline const std::string SELECT_MODE_FREE_STAGE = "FREE_STAGE";
    static inline const std::string SELECT_MODE_CHALLENGE_STAGE = "CHALLENGE_STAGE";
    static inline const std::string SELECT_MODE_COLLECTION = "COLLECTION";

    static void OnLogOutSelectStageInfo(const std::string& /*selectMode*/,
                                        const std::string& /*stageName*/) {}
    static void OnLogOutStageEndInfo(const std::string& /*stageName*/, int /*coinCount*/,
                                     bool /*getFlag*/) {}
    static void OnLogOutGetItemInfo(const std::string& /*itemName*/) {}
};

}  // namespace game
