/*
 * Shows and hides layers by index, with or without a fade. The shown ones are recorded in
 * layerActive, which runs parallel to layers; a layer's entry is cleared only once its hiding has
 * finished. That lets hideActiveLayer start every hide at once and leave onUpdate to wait until no
 * entry is set before it calls the stored action. Replacing the shown layers by another one is
 * built on this wait.
 */
#include "game/LayerManager.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/LayerFadeManager.h"

namespace game {

void LayerManager::onCreate() {
    // A layer counts as shown only after viewLayer, whatever the assets left visible.
    layerActive.assign(layers.size(), false);
}

// An index out of range, negatives included, counts as not shown.
bool LayerManager::isLayerActive(int layerNo) const {
    return layerNo >= 0 && std::size_t(layerNo) < layerActive.size() &&
           layerActive[std::size_t(layerNo)];
}

// An index out of range throws from at(). With feed set, the layer must carry a LayerFadeManager.
void LayerManager::viewLayer(int layerNo, bool feed, engine::Action endAction) {
    engine::SceneObject* layer = layers.at(std::size_t(layerNo)).get();
    layer->setActive(true);
    layerActive.at(std::size_t(layerNo)) = true;
    if (feed) layer->getComponent<LayerFadeManager>()->FadeIN(std::move(endAction));
}

void LayerManager::hideLayer(int layerNo, bool feed, engine::Action endAction) {
    // For a layer that isn't shown, endAction is not called.
    if (!isLayerActive(layerNo)) return;
    // Run by the layer's fade when it ends: nothing happens if this manager is gone by then.
    auto finish = engine::boundTo(*this, [this, layerNo, endAction = std::move(endAction)] {
        if (engine::SceneObject* layer = layers.at(std::size_t(layerNo)).get())
            layer->setActive(false);
        // Cleared only now, so a layer still fading out counts as shown and holds back
        // runHideActiveLayer.
        layerActive.at(std::size_t(layerNo)) = false;
        engine::invoke(endAction);
    });
    if (feed)
        layers.at(std::size_t(layerNo))->getComponent<LayerFadeManager>()->FadeOUT(finish);
    else
        finish();
}

void LayerManager::hideActiveLayer(bool feed, engine::Action finAction) {
    // Without a fade the flags clear inside this loop, yet the action still waits for onUpdate, as
    // it does when nothing was shown.
    for (std::size_t i = 0; i < layerActive.size(); ++i)
        if (layerActive[i]) hideLayer(int(i), feed, nullptr);
    // One action is kept: a second call before the first has fired replaces it.
    finAction_hideActiveLayer = std::move(finAction);
    runHideActiveLayer_flag = true;
}

void LayerManager::hideActiveLayer_and_viewLayer(int layerNo, bool feed, engine::Action endAction) {
    hideActiveLayer(feed, [this, layerNo, feed, endAction = std::move(endAction)] {
        viewLayer(layerNo, feed, endAction);
    });
}

void LayerManager::ViewBackgroundLayer() {
    if (backgroundLayerObj) backgroundLayerObj->setActive(true);
}

void LayerManager::HideBackgroundLayer() {
    if (backgroundLayerObj) backgroundLayerObj->setActive(false);
}

void LayerManager::onUpdate() {
    if (runHideActiveLayer_flag) runHideActiveLayer();
}

void LayerManager::runHideActiveLayer() {
    if (std::any_of(layerActive.begin(), layerActive.end(), [](bool b) { return b; })) return;
    // Cleared before the call so the action may start another hide-all.
    runHideActiveLayer_flag = false;
    // Called through a copy, since the action may replace finAction_hideActiveLayer while it runs.
    engine::Action fin = finAction_hideActiveLayer;
    engine::invoke(fin);
}

void LayerManager::registerType(engine::Registry& r) {
    r.add<LayerManager>("LayerManager")
        .setting<&LayerManager::topLayerObj>()
        .setting<&LayerManager::backgroundLayerObj>()
        .setting<&LayerManager::layers>()
        .state<&LayerManager::runHideActiveLayer_flag>()
        .method<&LayerManager::viewLayer>()
        .method<&LayerManager::hideLayer>()
        .method<&LayerManager::hideActiveLayer>()
        .method<&LayerManager::hideActiveLayer_and_viewLayer>()
        .method<&LayerManager::ViewBackgroundLayer>()
        .method<&LayerManager::HideBackgroundLayer>();
}

}  // namespace game
