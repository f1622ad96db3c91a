/*
 * Sends one stage-end report on quitting, named "app_end" and carrying MenuManager's coin count;
 * the false flag keeps "_get" off the name.
 */
#include "game/AppEndingManager.h"

#include "engine/reflect/registry.h"
#include "game/AnalyticsManager.h"
#include "game/MenuManager.h"

namespace game {

void AppEndingManager::onQuit() {
    AnalyticsManager::OnLogOutStageEndInfo(AnalyticsManager::STANGE_NAME_APP_END,
                                           MenuManager::allUseCoinCount, false);
}

void AppEndingManager::registerType(engine::Registry& r) {
    r.add<AppEndingManager>("AppEndingManager");
}

}  // namespace game
