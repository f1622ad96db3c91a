/*
 * Lays out the cards and fits the camera once at creation, then turns the drag of the first touch
 * into camera height frame by frame. touch_flg and touch_point_before carry a drag from one frame
 * to the next. Leaving takes two steps: the home button only starts the fade-out, and the menu
 * scene loads when the end of that animation reaches FadeOutEnd through GameFadeManager.
 */
#include "game/CollectionRoomManager.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/asset_library.h"
#include "engine/assets/template_ref.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/AdManager.h"
#include "game/GameManager.h"
#include "game/ItemDataManger.h"
#include "game/ItemManager.h"

namespace game {

void CollectionRoomManager::onCreate() {
    const bool ja = GameManager::IsJapanese();
    if (titleImg_jpn) titleImg_jpn->object().setActive(ja);
    if (titleImg_eng) titleImg_eng->object().setActive(!ja);
    card_init();
    setAspect();
}

void CollectionRoomManager::onStart() {
    playFade("game_fade_in");
    if (mainCamera) {
        glm::vec3 p = mainCamera->object().position();
        p.y = CAMERA_MOVE_START;
        mainCamera->object().setPosition(p);
    }
}

void CollectionRoomManager::onUpdate() {
    CheckTouch();
}

void CollectionRoomManager::card_init() {
    if (!cardPrehab || !cardRoot) return;
    auto& assets = engine::AssetLibrary::of(engine());
    const auto& rows = ItemDataManger::settings;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        engine::SceneObject* card = assets.instantiate(*cardPrehab, scene(), cardRoot.get());
        const int n = int(i);
        // Later rows lie lower because CARD_LENGTH_Y is negative. Index 4 is column 1, row 1, so x
        // = 39 * 1 + 11 = 50 and y = -52 * 1 - 10 = -62.
        card->setPosition({CARD_LENGTH_X * float(n % 3) + CARD_PADDING_X,
                           CARD_LENGTH_Y * float(n / 3) + CARD_VIEW_TOP, 0.0f});
        engine::SceneObject* canvas = card->findChild("Canvas");
        if (!canvas) continue;
        if (auto* o = canvas->findChild("Text_name"))
            if (auto* t = o->getComponent<engine::Text>()) t->text = row.getName();
        if (auto* o = canvas->findChild("Text_get_count"))
            if (auto* t = o->getComponent<engine::Text>()) t->text = std::to_string(row.count);
        engine::SceneObject* objRoot = canvas->findChild("obj_root");
        // The count chooses between the collection_rote animation and the Image_nothing object;
        // the model search below runs in both cases.
        if (row.count != 0) {
            if (objRoot)
                if (auto* anim = objRoot->getComponent<engine::Animator>())
                    anim->play("collection_rote");
        } else if (auto* nothing = canvas->findChild("Image_nothing")) {
            nothing->setActive(true);
        }
        if (!objRoot) continue;
        for (int c = 0; c < objRoot->childCount(); ++c) {
            engine::SceneObject* model = objRoot->child(c);
            auto* item = model->getComponent<ItemManager>();
            // The first child of obj_root whose ItemManager has the row's type is shown, and the
            // break keeps a second match from joining it. With no match the children stay as the
            // template set them.
            if (!item || item->type != row.type) continue;
            // Held in place: the card's model must not fall out of the card.
            for (auto* body : model->getComponentsInChildren<engine::RigidBody>(true))
                body->isKinematic = true;
            model->setActive(true);
            break;
        }
    }
}

// Scales orthographicSize in place, so it must run once per camera: a second call would multiply
// again. A 1680 x 720 screen gives 720 * 21 / 1680 / 9 = 1 and leaves the size alone; 1920 x 1080
// gives 1.3125, a taller view of the same width.
void CollectionRoomManager::setAspect() {
    if (!mainCamera) return;
    float w = float(engine().config().screenWidth), h = float(engine().config().screenHeight);
    if (engine::Screen* s = engine::Screen::of(engine())) {
        w = float(s->width());
        h = float(s->height());
    }
    if (w <= 0 || h <= 0) return;
    // The visible width stays that of a 21:9 screen whatever the screen's shape.
    mainCamera->orthographicSize *= h * 21.0f / w / 9.0f;
}

void CollectionRoomManager::CheckTouch() {
    const engine::Input* input = engine::Input::of(engine());
    if (!input || input->touchCount() == 0) return;
    // The mouse is touch 0 on the desktop.
    const engine::Touch& t = input->getTouch(0);
    if (t.phase == engine::TouchPhase::Began) {
        touch_flg = true;
        touch_point_before = {t.position.x, t.position.y, 0.0f};
    }
    // Also runs in the frame of the release, before the flag drops, so the last stretch of a drag
    // still counts.
    if (touch_flg) moveCamera();
    if (t.phase == engine::TouchPhase::Ended) touch_flg = false;
}

void CollectionRoomManager::moveCamera() {
    const engine::Input* input = engine::Input::of(engine());
    if (!input || !mainCamera) return;
    const glm::vec2 p = input->mousePosition();
    glm::vec3 c = mainCamera->object().position();
    // The camera moves a tenth of the pointer's travel, the opposite way: y going from 300 to 400
    // takes it from -47 to -57. CAMERA_MOVE_END is the lower bound and must not exceed
    // CAMERA_MOVE_START, as std::clamp needs ordered bounds.
    c.y =
        std::clamp(c.y + (p.y - touch_point_before.y) / -10.0f, CAMERA_MOVE_END, CAMERA_MOVE_START);
    mainCamera->object().setPosition(c);
    // Taken anew on each call, so the next difference covers the travel since this call and not
    // the whole drag.
    touch_point_before = {p.x, p.y, 0.0f};
}

void CollectionRoomManager::playFade(const char* state) {
    if (!fadeImg) return;
    fadeImg->object().setActive(true);
    if (auto* anim = fadeImg->object().getComponent<engine::Animator>()) anim->play(state);
}

void CollectionRoomManager::OnClickHomeButton() {
    playFade("game_fade_out");
}

// Nothing here waits for the fade-in; GameFadeManager calls this on the room as it does
// FadeOutEnd.
void CollectionRoomManager::FadeInEnd() {}

void CollectionRoomManager::FadeOutEnd() {
    engine().loadScene("MenuScene");
}

void CollectionRoomManager::onPause(bool pauseStatus) {
    // Goes on only when the game resumes; if no ad is available at that moment, none is shown.
    if (pauseStatus) return;
    if (AdManager* ad = AdManager::instance.get(); ad && ad->IsAppOpenAdAvailable())
        ad->ShowAppOpenAd();
}

void CollectionRoomManager::registerType(engine::Registry& r) {
    r.add<CollectionRoomManager>("CollectionRoomManager")
        .setting<&CollectionRoomManager::cardPrehab>()
        .setting<&CollectionRoomManager::cardRoot>()
        .setting<&CollectionRoomManager::fadeImg>()
        .setting<&CollectionRoomManager::mainCamera>()
        .setting<&CollectionRoomManager::titleImg_jpn>()
        .setting<&CollectionRoomManager::titleImg_eng>()
        .state<&CollectionRoomManager::touch_flg>()
        .state<&CollectionRoomManager::touch_point_before>()
        .method<&CollectionRoomManager::OnClickHomeButton>()
        .method<&CollectionRoomManager::FadeInEnd>()
        .method<&CollectionRoomManager::FadeOutEnd>()
        .staticField<&CollectionRoomManager::CARD_LENGTH_X>()
        .staticField<&CollectionRoomManager::CARD_LENGTH_Y>()
        .staticField<&CollectionRoomManager::CAMERA_MOVE_START>()
        .staticField<&CollectionRoomManager::CAMERA_MOVE_END>()
        .staticField<&CollectionRoomManager::CARD_VIEW_TOP>()
        .staticField<&CollectionRoomManager::CARD_PADDING_X>();
}

}  // namespace game
