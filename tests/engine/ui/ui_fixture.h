#pragma once
// A headless engine with the UI module, a 1080 x 1920 screen (one pixel per canvas unit) and a
// canvas to build elements on.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"

class UiFixture : public testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;

    UiFixture() {
        ui_ = engine_.addModule(std::make_unique<engine::UiModule>());
        ui_->setScreenSize(glm::vec2(1080, 1920));
        scene_ = &engine_.resetScene("T");
        canvas_ = scene_->createObject("Canvas");
        canvas_->addComponent<engine::Canvas>();
    }

    // An element of the given size centred at a canvas point (anchored at the bottom left).
    engine::SceneObject* element(const std::string& name, glm::vec2 center, glm::vec2 size,
                                 engine::SceneObject* parent = nullptr) {
        auto* o = scene_->createObject(name, parent ? parent : canvas_);
        auto* rt = o->addComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = center;
        rt->sizeDelta = size;
        return o;
    }
    engine::Button* button(const std::string& name, glm::vec2 center, glm::vec2 size,
                           engine::SceneObject* parent = nullptr) {
        auto* o = element(name, center, size, parent);
        o->addComponent<engine::Image>();
        return o->addComponent<engine::Button>();
    }

    void frame() { engine_.runFrame(kFrame); }
    // A tap at a canvas point: down in one frame, up in the next.
    void tap(glm::vec2 p, std::int64_t pointer = 7) {
        ui_->pointerDown(pointer, p);
        frame();
        ui_->pointerUp(pointer, p);
        frame();
    }

    engine::Engine engine_;
    engine::UiModule* ui_ = nullptr;
    engine::Scene* scene_ = nullptr;
    engine::SceneObject* canvas_ = nullptr;
};
