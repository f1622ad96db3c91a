#include "game/DataManager.h"

#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "engine/storage/settings_store.h"
#include "game/AgeConfirmManager.h"
#include "game/DebugManager.h"
#include "game/GameManager.h"
#include "game/life_limit_text.h"

namespace game {

namespace {

// The wallet's start count and its refill wait, as the coin wallet uses them.
constexpr int kCoinStartCount = 10;
constexpr int kTimeLimitForCoinMinutes = 10;
// An empty refill text stands for this moment (long past: the refill is due at once).
constexpr const char* kNoLifeLimit = "1980/1/1";

engine::SettingsStore& store() {
    return engine::SettingsStore::of(engine::Engine::instance());
}

}  // namespace

void DataManager::LoadData() {
    Load_LifeINfo();
    LoadReviewRequest();
    loadAdYear();
}

void DataManager::Load_LifeINfo() {
    auto& s = store();
    int count = s.getInt32("LIFE_COUNT", kCoinStartCount);
    if (DebugManager::DEBUG_COIN_ONE)
        GameManager::lifeCount = 1;
    else if (DebugManager::DEBUG_COIN_ADD)
        GameManager::lifeCount = 10;
    else
        GameManager::lifeCount = count;

    std::string limit = s.getString("LIFE_LIMIT", "");
    if (limit.empty()) limit = kNoLifeLimit;
    // Unreadable text counts as no refill moment at all.
    GameManager::lifeRecoveryTime = parseLifeLimit(limit).value_or(*parseLifeLimit(kNoLifeLimit));

    if (DebugManager::DEBUG_COIN_ZERO) {
        GameManager::lifeCount = 0;
        GameManager::lifeRecoveryTime =
            engine::Engine::instance().now().addSeconds(kTimeLimitForCoinMinutes * 60.0);
    }
}

void DataManager::SaveCoinInfo() {
    auto& s = store();
    s.setInt("LIFE_COUNT", GameManager::lifeCount);
    s.setString("LIFE_LIMIT", formatLifeLimit(GameManager::lifeRecoveryTime));
    s.save();
}

void DataManager::LoadReviewRequest() {
    GameManager::reviewLateCount = store().getInt32("REVIEW_COUNT", GameManager::reviewLateCount);
    // Alternative stores have no review prompt: keep the counter past its trigger.
    if (DebugManager::ALT_STORE_MODE) GameManager::reviewLateCount = 10;
}

void DataManager::SaveReviewRequest() {
    auto& s = store();
    s.setInt("REVIEW_COUNT", GameManager::reviewLateCount);
    s.save();
}

void DataManager::loadAdYear() {
    AgeConfirmManager::ad_able_yaer = store().getInt32("MOLLIPOP_AD_YEAER", -1);
}

void DataManager::SaveAdYear() {
    auto& s = store();
    s.setInt("MOLLIPOP_AD_YEAER", AgeConfirmManager::ad_able_yaer);
    s.save();
}

void DataManager::registerType(engine::Registry& r) {
    r.add<DataManager>("DataManager")
        .staticMethod<&DataManager::LoadData>()
        .staticMethod<&DataManager::Load_LifeINfo>()
        .staticMethod<&DataManager::SaveCoinInfo>()
        .staticMethod<&DataManager::LoadReviewRequest>()
        .staticMethod<&DataManager::SaveReviewRequest>()
        .staticMethod<&DataManager::loadAdYear>()
        .staticMethod<&DataManager::SaveAdYear>();
}

}  // namespace game
