/*
 * Fills the engine's shared registry with the game's classes by calling each one's own
 * registerType in turn. The classes describe their fields, settings and methods themselves, so
 * this function is just the list. The game's setup hands it to the engine as a hook, and the demo
 * calls it before adding its own class. A new class needs both an include and a call here; without
 * the call a lookup by name does not find it.
 */
#include "game/register_types.h"

#include "engine/reflect/registry.h"
#include "game/AdManager.h"
#include "game/AgeConfirmManager.h"
#include "game/AnalyticsManager.h"
#include "game/AnimalShower.h"
#include "game/AppEndingManager.h"
#include "game/ArmPipeManager.h"
#include "game/BallMaker.h"
#include "game/ButtonManager.h"
#include "game/CameraManager.h"
#include "game/ClearLogoManager.h"
#include "game/CoinAnimeManager.h"
#include "game/CoinManager.h"
#include "game/CollectionRoomManager.h"
#include "game/DataManager.h"
#include "game/DebugManager.h"
#include "game/ElevatorManager.h"
#include "game/GameCameraManager.h"
#include "game/GameFadeManager.h"
#include "game/GameKeyInput.h"
#include "game/GameManager.h"
#include "game/GetInfoManager.h"
#include "game/GiantClawManager.h"
#include "game/ImageCopy.h"
#include "game/ItemBoxCatchManager.h"
#include "game/ItemDataManger.h"
#include "game/ItemManager.h"
#include "game/ItemRestHelper.h"
#include "game/LayerFadeManager.h"
#include "game/LayerManager.h"
#include "game/LocalaizeImageManager.h"
#include "game/LocalaizeTextManager.h"
#include "game/MenuManager.h"
#include "game/OperationButtonManager.h"
#include "game/PoleManager.h"
#include "game/SafeAreaPadding.h"
#include "game/ShotManager.h"
#include "game/StageBoxManager.h"
#include "game/StageInfoManager.h"
#include "game/StageSelectManager.h"
#include "game/WarpManager.h"
#include "game/armBodyManager.h"
#include "game/armHandManager.h"
#include "game/armManager.h"
#include "game/caseManger.h"
#include "game/catchSenserManager.h"
#include "game/menuCatchObjeManager.h"
#include "game/objManager.h"
#include "game/resetSenserManager.h"
#include "game/roteTableManager.h"

namespace game {

// The switch test compares DebugManager's registered statics with its switch list, in number and
// in the names of those that are on, so a new switch must be registered as well.
void registerGameTypes() {
    // Held by reference, because the entries must land in the one instance that other code reaches
    // through Registry::get().
    [[maybe_unused]] auto& r = engine::Registry::get();
    // Each game class registers itself here: ClassName::registerType(r);
    DebugManager::registerType(r);
    ItemManager::registerType(r);
    ItemRestHelper::registerType(r);
    catchSenserManager::registerType(r);
    resetSenserManager::registerType(r);
    GetInfoManager::registerType(r);
    ClearLogoManager::registerType(r);
    // Though it has no behaviour, the marker is listed so that its gameMng setting is known to the
    // registry.
    objManager::registerType(r);
    ItemDataManger::registerType(r);
    DataManager::registerType(r);
    AgeConfirmManager::registerType(r);
    armManager::registerType(r);
    armHandManager::registerType(r);
    armBodyManager::registerType(r);
    ArmPipeManager::registerType(r);
    OperationButtonManager::registerType(r);
    GameManager::registerType(r);
    StageInfoManager::registerType(r);
    StageBoxManager::registerType(r);
    LayerManager::registerType(r);
    LayerFadeManager::registerType(r);
    GameFadeManager::registerType(r);
    CameraManager::registerType(r);
    GameCameraManager::registerType(r);
    SafeAreaPadding::registerType(r);
    LocalaizeTextManager::registerType(r);
    LocalaizeImageManager::registerType(r);
    MenuManager::registerType(r);
    CoinManager::registerType(r);
    CoinAnimeManager::registerType(r);
    GiantClawManager::registerType(r);
    GameKeyInput::registerType(r);
    AdManager::registerType(r);
    AnalyticsManager::registerType(r);
    AppEndingManager::registerType(r);
    ElevatorManager::registerType(r);
    WarpManager::registerType(r);
    // The table's GetRoteSpeed goes in as a method, and calling it by name also moves the table's
    // speed profile on by one step.
    roteTableManager::registerType(r);
    PoleManager::registerType(r);
    ButtonManager::registerType(r);
    ShotManager::registerType(r);
    caseManger::registerType(r);
    ItemBoxCatchManager::registerType(r);
    BallMaker::registerType(r);
    StageSelectManager::registerType(r);
    ImageCopy::registerType(r);
    AnimalShower::registerType(r);
    // Adds a name without fields or methods; the trigger handler is a virtual override and needs
    // no entry.
    menuCatchObjeManager::registerType(r);
    CollectionRoomManager::registerType(r);
}

}  // namespace game
