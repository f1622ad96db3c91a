/*
 * Moves a layer's group opacity between 0 and 1 over several frames. FadeIN and FadeOUT store an
 * end action and set the start value and signed step; onUpdate then advances the fade until it
 * reaches its end, where the action is called. The running fade is held in a_val, a_addVal and
 * fadeMode, with NO_FADE meaning idle.
 */
#include "game/LayerFadeManager.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"

namespace game {

void LayerFadeManager::onCreate() {
    group_ = object().getComponent<engine::CanvasGroup>();
}

void LayerFadeManager::setOpacity(float a) {
    // A layer without a group is a fault of its assets: the fade then shows nothing.
    if (group_) group_->alpha = a;
}

void LayerFadeManager::FadeIN(engine::Action EndAction) {
    // A running fade is cut to its end value first. Its end action is dropped, since stopFade
    // doesn't call it and the next line replaces it.
    if (fadeMode != FADE_MODE::NO_FADE) stopFade();
    fadeEndAction = std::move(EndAction);
    runFade(FADE_MODE::RUN_FADE_IN);
}

void LayerFadeManager::FadeOUT(engine::Action EndAction) {
    if (fadeMode != FADE_MODE::NO_FADE) stopFade();
    fadeEndAction = std::move(EndAction);
    runFade(FADE_MODE::RUN_FADE_OUT);
}

void LayerFadeManager::runFade(FADE_MODE mode) {
    if (mode == FADE_MODE::RUN_FADE_OUT) {
        a_val = 1.0f;
        a_addVal = -fade_speed;
    } else {
        a_val = 0.0f;
        a_addVal = fade_speed;
    }
    setOpacity(a_val);
    fadeMode = mode;
}

void LayerFadeManager::stopFade() {
    if (fadeMode == FADE_MODE::RUN_FADE_OUT)
        setOpacity(0.0f);
    else if (fadeMode == FADE_MODE::RUN_FADE_IN)
        setOpacity(1.0f);
    fadeMode = FADE_MODE::NO_FADE;
}

// Takes effect from the next fade, as runFade has already copied the speed into a_addVal.
void LayerFadeManager::setFadeSped(float setSpeed) {
    fade_speed = setSpeed;
}

void LayerFadeManager::onUpdate() {
    if (fadeMode != FADE_MODE::NO_FADE) fadeWork();
}

void LayerFadeManager::fadeWork() {
    // The speed is opacity per second: at 3.0 a full fade takes about a third of a second.
    a_val += a_addVal * float(engine().time().deltaTime());
    // The step's sign is checked too, so a fade just starting at 0 or 1 isn't taken for a finished
    // one.
    const bool inDone = a_val >= 1.0f && a_addVal > 0.0f;
    const bool outDone = a_val <= 0.0f && a_addVal < 0.0f;
    if (inDone || outDone) {
        setOpacity(inDone ? 1.0f : 0.0f);
        // The end action runs while the fade still counts as running.
        engine::Action end = fadeEndAction;
        engine::invoke(end);
        fadeMode = FADE_MODE::NO_FADE;
    } else {
        setOpacity(a_val);
    }
}

void LayerFadeManager::registerType(engine::Registry& r) {
    r.add<LayerFadeManager>("LayerFadeManager")
        .setting<&LayerFadeManager::fade_speed>()
        .state<&LayerFadeManager::IsFeedActive>()
        .state<&LayerFadeManager::fadeMode>()
        .state<&LayerFadeManager::a_val>()
        .state<&LayerFadeManager::a_addVal>()
        .method<&LayerFadeManager::FadeIN>()
        .method<&LayerFadeManager::FadeOUT>()
        .method<&LayerFadeManager::stopFade>()
        .method<&LayerFadeManager::setFadeSped>();
}

}  // namespace game
