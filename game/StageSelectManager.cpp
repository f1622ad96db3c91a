/*
 * Builds the panel list for the current game mode, previews a tapped stage and switches scenes.
 * onStart shows the BlackFeed layer, and the first onUpdate that finds the picture export finished
 * fills the list and hides that layer. A tap goes through makeStage, which puts the stage under
 * itemRoot; closing the dialog empties itemRoot, and playing passes selectStageNo to GameManager
 * before GameScene loads. The export sequence builds its stages under the same itemRoot, which is
 * why the list waits for it.
 */
#include "game/StageSelectManager.h"

#include "engine/assets/asset_library.h"
#include "engine/assets/template_ref.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/DebugManager.h"
#include "game/GameManager.h"
#include "game/ImageCopy.h"
#include "game/LayerManager.h"
#include "game/StageBoxManager.h"
#include "game/StageInfoManager.h"

namespace game {

using Mode = MenuManager::GAME_MODE;

namespace {

// The stage description's new mark as the template sets it; false without a description.
bool stageNewView(const engine::TemplateAsset& stage) {
    // Works on the template's JSON instead of an instance, so the list can show its marks without
    // building any stage. Only the root object's own components are searched.
    if (!stage.source) return false;
    const nlohmann::json& root = stage.source->json;
    auto comps = root.find("components");
    if (comps == root.end() || !comps->is_array()) return false;
    for (const auto& c : *comps)
        if (c.value("class", "") == "StageInfoManager") {
            // The first StageInfoManager entry decides. A newView that is absent or not a boolean
            // counts as false, so a template that leaves the field out gets no mark.
            auto v = c.find("newView");
            return v != c.end() && v->is_boolean() && v->get<bool>();
        }
    return false;
}

// T components in the panel's own active part (the list may still be hidden while it is
// built), in hierarchy order.
template <class T>
void collectActive(engine::SceneObject& o, std::vector<T*>& out) {
    // An inactive object cuts off its whole subtree: a button below it is not collected even when
    // the button's own object is active.
    if (!o.activeSelf()) return;
    for (T* t : o.getComponents<T>()) out.push_back(t);
    for (int i = 0; i < o.childCount(); ++i) collectActive(*o.child(i), out);
}

}  // namespace

void StageSelectManager::onCreate() {
    // Both components are optional and sit on this same object; the code below tests them for null
    // before each use.
    layerManager = object().getComponent<LayerManager>();
    imgCopy = object().getComponent<ImageCopy>();
}

void StageSelectManager::onStart() {
    if (layerManager)
        layerManager->viewLayer(int(STAGE_SELECT_LAYER_NO::BlackFeed), false, nullptr);
    if (DebugManager::DEBUG_STAGE_IMAGE_OUT) {
        // The flag is true by default, so it is cleared before the sequence starts. Otherwise
        // onUpdate would build the list while the export is still making stages.
        imageOutFinish = false;
        GetImage();
    } else {
        imageOutFinish = true;
    }
}

void StageSelectManager::onUpdate() {
    // The set-up below runs once. With the export switched on, frames pass here without effect
    // until GetImage_sub raises imageOutFinish.
    if ((DebugManager::DEBUG_STAGE_IMAGE_OUT && !imageOutFinish) || initwork) return;
    initMenu();
    // Set even when initMenu gave up for want of listObj or listRoot, so the attempt is not
    // repeated every frame.
    initwork = true;
    if (layerManager) {
        layerManager->viewLayer(int(STAGE_SELECT_LAYER_NO::SelectMenu), false, nullptr);
        layerManager->hideLayer(int(STAGE_SELECT_LAYER_NO::BlackFeed), true, nullptr);
    }
}

const engine::TemplateAsset* StageSelectManager::stageTemplate(Mode mode, int no) const {
    // Modes other than CHALLENGE_STAGE read the free list.
    const Templates& list = mode == Mode::CHALLENGE_STAGE ? stageChallengeStageData : stageFreeData;
    // The sign is tested before the cast, because -1 as a size_t would be a huge index. A number
    // out of range and an empty slot both give null, and the callers treat the two alike as no
    // stage.
    return no >= 0 && std::size_t(no) < list.size() ? list[std::size_t(no)] : nullptr;
}

void StageSelectManager::initMenu() {
    if (!listObj || !listRoot) return;
    const bool challenge = GameManager::gameMode == Mode::CHALLENGE_STAGE;
    // The loop runs to the mode's maximum, not to the number of stages present, so a number
    // without a stage still gets a panel.
    const int count = challenge ? MenuManager::MAX_STAGE : MenuManager::MAX_FREE_STAGE;
    const auto& pictures = challenge ? stageImage_challenge : stageImage_free;
    auto& assets = engine::AssetLibrary::of(engine());
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* panel =
            assets.instantiate(*listObj, listRoot->scene(), listRoot.get());
        if (!panel) continue;
        // Numbered, so each panel has a path of its own.
        panel->setName(panel->name() + std::to_string(i));
        std::vector<engine::Button*> buttons;
        collectActive(*panel, buttons);
        // The first active button in hierarchy order becomes the selector. The lambda holds i by
        // value, so each panel reports its own number: the fourth one calls OnClickStageSelect(3).
        if (!buttons.empty())
            buttons.front()->onClick.subscribe(*this, [this, i] { OnClickStageSelect(i); });
        const engine::TemplateAsset* stage =
            stageTemplate(challenge ? Mode::CHALLENGE_STAGE : Mode::FREE_STAGE, i);
        const bool newMark = stage && stageNewView(*stage);
        std::vector<engine::Image*> images;
        // Image_new has to be active in the panel template. collectActive passes over inactive
        // objects, so a mark that starts hidden would not be found here and would stay hidden for
        // a new stage too.
        collectActive(*panel, images);
        for (engine::Image* image : images) {
            if (image->object().name() == "Image_new") {
                image->object().setActive(newMark);
            } else if (image->object().name() == "Image_stage") {
                // A stage without a picture keeps the panel's neutral one.
                if (std::size_t(i) < pictures.size() && pictures[std::size_t(i)])
                    image->sprite = pictures[std::size_t(i)];
            }
        }
    }
}

void StageSelectManager::OnClickStageSelect(int index) {
    selectStageNo = index;
    // Only a stage that was really built opens the ViewStage layer; a number without one leaves
    // the layers as they are.
    if (!makeStage(GameManager::gameMode, index)) return;
    if (layerManager) layerManager->viewLayer(int(STAGE_SELECT_LAYER_NO::ViewStage), true, nullptr);
}

bool StageSelectManager::makeStage(Mode setMode, int no) {
    const engine::TemplateAsset* stage = stageTemplate(setMode, no);
    if (!stage || !itemRoot) {
        // A stage number with no stage yet: nothing to show or play.
        engine::logLine("no " +
                        std::string(setMode == Mode::CHALLENGE_STAGE ? "challenge" : "free") +
                        " stage " + std::to_string(no));
        return false;
    }
    // itemRoot must be empty at this point. The description is read from child 0 below, so a stage
    // left from an earlier call would supply its floor type in place of the new one's.
    // DeleteAllItems does the emptying.
    engine::AssetLibrary::of(engine()).instantiate(*stage, itemRoot->scene(), itemRoot.get());
    if (itemRoot->childCount() == 0) return false;
    // The preview runs without the game scene's controller: gameMng stays none and the stage's
    // set-up event is not raised.
    auto* info = itemRoot->child(0)->getComponent<StageInfoManager>();
    // The cabinet belongs to this scene and not to the stage, so its floor is switched for each
    // preview. A stage without a description keeps the floor set by the one before it.
    if (info && stageBoxRoot)
        if (auto* box = stageBoxRoot->getComponent<StageBoxManager>())
            box->SetFloor(info->floorType);
    return true;
}

void StageSelectManager::OnClickCloseStageSelectDialog() {
    // Clears the preview so that the next tap finds itemRoot empty, as makeStage needs.
    DeleteAllItems();
    if (layerManager) layerManager->hideLayer(int(STAGE_SELECT_LAYER_NO::ViewStage), true, nullptr);
}

void StageSelectManager::DeleteAllItems() {
    if (!itemRoot) return;
    // The pointers are copied first because detaching changes the list that childCount and
    // child(i) read. With children A, B and C, detaching A during a live walk would move B to
    // index 0 while the index went on to 1, and B would be missed.
    std::vector<engine::SceneObject*> children;
    for (int i = 0; i < itemRoot->childCount(); ++i) children.push_back(itemRoot->child(i));
    for (engine::SceneObject* c : children) c->destroy();
    // Destroyed objects go at the end of the frame; detached now, a stage made in this frame
    // is the first child.
    for (engine::SceneObject* c : children) c->setParent(nullptr, true);
}

void StageSelectManager::OnClickPlayButton() {
    // The scene change is handed to viewLayer with the BlackFeed layer, or run at once when there
    // is no layer manager, so the button works in both cases.
    auto play = engine::boundTo(*this, [this] { loadGameScene(); });
    if (layerManager)
        layerManager->viewLayer(int(STAGE_SELECT_LAYER_NO::BlackFeed), true, play);
    else
        play();
}

void StageSelectManager::loadGameScene() {
    // Written before the load, since the static stageNo outlives this scene's objects. gameMode
    // needs no change: the list was already built for it.
    GameManager::stageNo = selectStageNo;
    engine().loadScene("GameScene");
}

void StageSelectManager::OnClick_ReturnButton() {
    // Same pattern as the play button, but selectStageNo is not passed on, so GameManager keeps
    // its earlier stage number.
    auto back = engine::boundTo(*this, [this] { engine().loadScene("MenuScene"); });
    if (layerManager)
        layerManager->viewLayer(int(STAGE_SELECT_LAYER_NO::BlackFeed), true, back);
    else
        back();
}

void StageSelectManager::GetImage() {
    startSequence(GetImage_sub());
}

engine::Sequence StageSelectManager::GetImage_sub() {
    struct Pass {
        Mode mode;
        int count;
        const char* prefix;
    };
    // The numbers are appended to the prefix, so free stage 0 is exported as free_0 and challenge
    // stage 2 as cha_2.
    const Pass passes[] = {{Mode::FREE_STAGE, MenuManager::MAX_FREE_STAGE, "free_"},
                           {Mode::CHALLENGE_STAGE, MenuManager::MAX_STAGE, "cha_"}};
    for (const Pass& pass : passes)
        for (int i = 0; i < pass.count; ++i) {
            // Stage numbers without a stage yet have no picture.
            if (!makeStage(pass.mode, i)) continue;
            // The picture is taken a frame after the stage is built, not in the frame that creates
            // it.
            co_await engine::NextFrame{};
            const std::string name = pass.prefix + std::to_string(i);
            if (imgCopy && pass.mode == Mode::CHALLENGE_STAGE)
                imgCopy->getCharengeStageImage(name);
            else if (imgCopy)
                imgCopy->getFreeStageImage(name);
            // Each stage is removed before the next is made, because makeStage reads the first
            // child of itemRoot. This happens without an imgCopy too; then only the pictures are
            // missing.
            DeleteAllItems();
        }
    // Lets the next onUpdate build the list. It is reached even if no number had a stage.
    imageOutFinish = true;
}

void StageSelectManager::registerType(engine::Registry& r) {
    r.add<StageSelectManager>("StageSelectManager")
        .state<&StageSelectManager::imgCopy>()
        .state<&StageSelectManager::layerManager>()
        .state<&StageSelectManager::initwork>()
        .state<&StageSelectManager::selectStageNo>()
        .setting<&StageSelectManager::itemRoot>()
        .setting<&StageSelectManager::stageFreeData>()
        .setting<&StageSelectManager::stageChallengeStageData>()
        .setting<&StageSelectManager::stageImage_free>()
        .setting<&StageSelectManager::stageImage_challenge>()
        .setting<&StageSelectManager::listObj>()
        .setting<&StageSelectManager::listRoot>()
        .setting<&StageSelectManager::stageBoxRoot>()
        .setting<&StageSelectManager::armMng>()
        .state<&StageSelectManager::imageOutFinish>()
        .method<&StageSelectManager::OnClickStageSelect>()
        .method<&StageSelectManager::OnClickPlayButton>()
        .method<&StageSelectManager::OnClickCloseStageSelectDialog>()
        .method<&StageSelectManager::OnClick_ReturnButton>();
}

}  // namespace game
