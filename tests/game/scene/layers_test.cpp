// Layers shown and hidden whole, fades and their end actions. Opacities are read where the
// player sees them: the alpha the UI draws each layer's picture with.
#include <gtest/gtest.h>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"
#include "game/LayerFadeManager.h"
#include "game/LayerManager.h"
#include "tests/frame.h"

namespace {

using game::LayerFadeManager;
using game::LayerManager;

// A controller and three full-screen layers on a canvas after it, as in the game's scenes (so
// the controller steps before the layers' fades in a frame), all left visible by the assets.
// Each layer holds a black cover: what the UI draws it with is what the player sees.
const char* const kLayersScene = R"({
  "objects": [
    { "name": "Controller", "components": [ { "class": "LayerManager",
        "layers": ["/UI/Layer0", "/UI/Layer1", "/UI/Layer2"] } ] },
    { "name": "UI", "components": [ { "class": "Canvas" } ], "children": [
      { "name": "Layer0", "template": "test/Layer" },
      { "name": "Layer1", "template": "test/Layer" },
      { "name": "Layer2", "template": "test/Layer" } ] }
  ]
})";

const char* const kLayerTemplate = R"({
  "name": "Layer",
  "components": [
    { "class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
    { "class": "CanvasGroup" },
    { "class": "LayerFadeManager" } ],
  "children": [
    { "name": "Cover", "components": [
      { "class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
      { "class": "Image", "color": [0, 0, 0, 1] } ] } ]
})";

class Layers : public ::testing::Test {
  protected:
    void SetUp() override {
        ui = e.addModule(std::make_unique<engine::UiModule>());
        ui->setScreenSize(glm::vec2(1080, 1920));
        scene.load();
        mgr = scene.get<LayerManager>("/Controller");
        for (int i = 0; i < 3; ++i) {
            std::string path = "/UI/Layer" + std::to_string(i);
            fades.push_back(scene.get<LayerFadeManager>(path));
            covers.push_back(scene.object(path + "/Cover"));
        }
    }
    engine::SceneObject* layer(int i) const { return mgr->layers[std::size_t(i)].get(); }
    // The opacity the UI draws layer i's cover with (0 when it is not drawn at all).
    float opacity(int i) const {
        engine::SceneObject* cover = covers[std::size_t(i)];
        const engine::UiNode* n = ui->layout().node(cover);
        return n ? n->alpha * cover->getComponent<engine::Image>()->color.a : 0.0f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.runFrame(kFrame);
    }
    // Runs frames until cond holds; returns how many it took (fails after a limit).
    int until(const std::function<bool()>& cond, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (cond()) return i;
            e.runFrame(kFrame);
        }
        ADD_FAILURE() << "condition never held";
        return limit;
    }

    gametest::JsonScene scene{kLayersScene, {{"templates/test/Layer.json", kLayerTemplate}}};
    engine::Engine& e = scene.e;
    engine::UiModule* ui = nullptr;
    LayerManager* mgr = nullptr;
    std::vector<LayerFadeManager*> fades;
    std::vector<engine::SceneObject*> covers;
};

TEST_F(Layers, NoLayerCountsAsShownOnCreationWhateverTheAssetsLeftVisible) {
    ASSERT_EQ(mgr->layerActive.size(), mgr->layers.size());
    for (std::size_t i = 0; i < mgr->layers.size(); ++i) {
        EXPECT_TRUE(mgr->layers[i]->activeSelf());
        EXPECT_FALSE(mgr->layerActive[i]);
    }
}

TEST_F(Layers, HidingAHiddenLayerReturnsWithoutItsEndAction) {
    int calls = 0;
    mgr->hideLayer(1, true, [&] { ++calls; });
    mgr->hideLayer(1, false, [&] { ++calls; });
    frames(30);
    EXPECT_EQ(calls, 0);
}

TEST_F(Layers, HideWithoutFadeDeactivatesAtOnceAndCallsTheAction) {
    mgr->viewLayer(0, false, nullptr);
    int calls = 0;
    mgr->hideLayer(0, false, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(layer(0)->activeSelf());
    EXPECT_FALSE(mgr->layerActive[0]);
}

TEST_F(Layers, HideAllWithNothingShownCallsItsActionOnTheNextFrameNotAtOnce) {
    for (auto& l : mgr->layers) l->setActive(false);
    int calls = 0;
    mgr->hideActiveLayer(false, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(mgr->runHideActiveLayer_flag);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(mgr->runHideActiveLayer_flag);
    frames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(Layers, ReplacingTwoShownLayersFadesBothOutTogetherThenTheNewOneIn) {
    mgr->viewLayer(0, false, nullptr);
    mgr->viewLayer(1, false, nullptr);
    int ended = 0;
    mgr->hideActiveLayer_and_viewLayer(2, true, [&] { ++ended; });
    // Both fade out in the same frames.
    frames(5);
    EXPECT_LT(opacity(0), 1.0f);
    EXPECT_FLOAT_EQ(opacity(0), opacity(1));
    EXPECT_FALSE(mgr->layerActive[2]);
    until([&] { return !mgr->layerActive[0] && !mgr->layerActive[1]; });
    EXPECT_FALSE(layer(0)->activeSelf());
    EXPECT_FALSE(layer(1)->activeSelf());
    // Only now, on the layer manager's next step, does the new layer start at 0.
    EXPECT_FALSE(mgr->layerActive[2]);
    frames(1);
    EXPECT_TRUE(mgr->layerActive[2]);
    EXPECT_EQ(ended, 0);
    until([&] { return ended > 0; });
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(opacity(2), 1.0f);
    frames(30);
    EXPECT_EQ(ended, 1);
}

TEST_F(Layers, ShowingAfterAFadedHideStartsFromZero) {
    mgr->viewLayer(0, false, nullptr);
    bool hidden = false;
    mgr->hideLayer(0, true, [&] { hidden = true; });
    until([&] { return hidden; });
    EXPECT_FLOAT_EQ(opacity(0), 0.0f);
    // Without a fade the layer shows at whatever opacity its group had last.
    mgr->viewLayer(0, false, nullptr);
    EXPECT_TRUE(layer(0)->activeSelf());
    EXPECT_FLOAT_EQ(opacity(0), 0.0f);
    frames(30);
    EXPECT_FLOAT_EQ(opacity(0), 0.0f);
    // With a fade it starts at 0 in the same frame and rises to 1.
    mgr->hideLayer(0, false, nullptr);
    bool shown = false;
    mgr->viewLayer(0, true, [&] { shown = true; });
    EXPECT_FLOAT_EQ(opacity(0), 0.0f);
    frames(3);
    EXPECT_NEAR(opacity(0), 3 * 3.0f * float(kFrame), 1e-5f) << "three frames at 3 per second";
    until([&] { return shown; });
    EXPECT_FLOAT_EQ(opacity(0), 1.0f);
}

TEST_F(Layers, HidingDuringAFadeInJumpsToOneFadesOutAndDropsTheFirstAction) {
    int e1 = 0, f1 = 0;
    mgr->viewLayer(1, true, [&] { ++e1; });
    frames(3);
    const float mid = opacity(1);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    mgr->hideLayer(1, true, [&] { ++f1; });
    EXPECT_FLOAT_EQ(opacity(1), 1.0f);
    frames(1);
    EXPECT_LT(opacity(1), 1.0f);
    EXPECT_TRUE(layer(1)->activeSelf());
    EXPECT_TRUE(mgr->layerActive[1]);
    until([&] { return f1 > 0; });
    EXPECT_FALSE(layer(1)->activeSelf());
    EXPECT_FALSE(mgr->layerActive[1]);
    EXPECT_FLOAT_EQ(opacity(1), 0.0f);
    frames(30);
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(f1, 1);
}

TEST_F(Layers, AFrameLongerThanAFadeEndsItExactlyAtItsEndValue) {
    struct Case {
        bool fadeIn;
        double dt;
        float expected;
    };
    for (const Case& c : {Case{true, 0.5, 1.0f}, Case{false, 0.5, 0.0f}, Case{true, 2.0, 1.0f},
                          Case{false, 0.34, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << (c.fadeIn ? "in " : "out ") << c.dt);
        int ended = 0;
        if (c.fadeIn)
            fades[0]->FadeIN([&] { ++ended; });
        else
            fades[0]->FadeOUT([&] { ++ended; });
        e.runFrame(c.dt);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(opacity(0), c.expected);
        EXPECT_EQ(fades[0]->fadeMode, LayerFadeManager::FADE_MODE::NO_FADE);
    }
}

TEST_F(Layers, AFadeDoesNotAdvanceWhileItsLayerIsInactive) {
    int ended = 0;
    fades[0]->FadeIN([&] { ++ended; });
    layer(0)->setActive(false);
    frames(60);
    EXPECT_EQ(ended, 0);
    // Shown again, it is drawn where the fade had stopped, and goes on from there.
    layer(0)->setActive(true);
    EXPECT_FLOAT_EQ(opacity(0), 0.0f);
    frames(1);
    EXPECT_NEAR(opacity(0), 3.0f * float(kFrame), 1e-5f);
    until([&] { return ended > 0; });
    EXPECT_FLOAT_EQ(opacity(0), 1.0f);
}

TEST_F(Layers, FadeSpeedChangesTakeEffectAtTheNextFade) {
    bool done = false;
    fades[0]->FadeOUT([&] { done = true; });
    fades[0]->setFadeSped(4.0f);  // the running fade keeps its rate
    EXPECT_FLOAT_EQ(fades[0]->a_addVal, -3.0f);
    fades[0]->FadeOUT([&] { done = true; });
    EXPECT_FLOAT_EQ(fades[0]->a_addVal, -4.0f);
    e.runFrame(0.1);
    EXPECT_NEAR(opacity(0), 0.6f, 1e-5f);
    e.runFrame(0.1);
    EXPECT_FALSE(done);
    e.runFrame(0.1);
    EXPECT_TRUE(done);
}

TEST_F(Layers, StopFadeEndsAtTheEndValueWithoutTheEndAction) {
    int ended = 0;
    fades[2]->FadeOUT([&] { ++ended; });
    frames(2);
    fades[2]->stopFade();
    EXPECT_FLOAT_EQ(opacity(2), 0.0f);
    EXPECT_EQ(fades[2]->fadeMode, LayerFadeManager::FADE_MODE::NO_FADE);
    frames(30);
    EXPECT_EQ(ended, 0);
}

TEST_F(Layers, BackgroundLayerSwitchesWithoutTouchingTheLayers) {
    auto* bg = e.scene().createObject("Background");
    mgr->backgroundLayerObj = bg;
    mgr->HideBackgroundLayer();
    EXPECT_FALSE(bg->activeSelf());
    mgr->ViewBackgroundLayer();
    EXPECT_TRUE(bg->activeSelf());
    for (bool a : mgr->layerActive) EXPECT_FALSE(a);
    mgr->backgroundLayerObj = nullptr;
    mgr->ViewBackgroundLayer();  // no background: nothing happens
}

}  // namespace
