// Touches of the platform's Input (mouse and touch screen) drive the UI.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/platform_module.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"

namespace {

TEST(PlatformTouches, ReachButtonsAndTellTheGameWhenTheyAreOnTheUi) {
    engine::Engine e;
    engine::PlatformConfig pc;
    pc.width = 540;  // a half-density screen: two canvas units per pixel
    pc.height = 1170;
    auto* platform = e.addModule(std::make_unique<engine::PlatformModule>(pc));
    auto* ui = e.addModule(std::make_unique<engine::UiModule>());
    auto& s = e.resetScene("T");
    auto* canvas = s.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    auto* o = s.createObject("B", canvas);
    auto* rt = o->addComponent<engine::RectTransform>();
    rt->sizeDelta = {400, 200};  // centred
    o->addComponent<engine::Image>();
    auto* b = o->addComponent<engine::Button>();
    int presses = 0, clicks = 0;
    b->onPress.subscribe([&] { ++presses; });
    b->onClick.subscribe([&] { ++clicks; });

    engine::Input& in = platform->input();
    in.touchDown(1, {270, 585});  // the screen's centre, on the button
    in.touchDown(2, {20, 20});    // a corner, on nothing
    e.runFrame(1.0 / 60);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(ui->touchOverUi(1));
    EXPECT_FALSE(ui->touchOverUi(2));
    in.touchUp(1, {270, 585});
    in.touchUp(2, {20, 20});
    e.runFrame(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui->touchOverUi(1));
    // 100 pixels off centre is 200 canvas units: just on the button's right edge.
    EXPECT_TRUE(ui->overUi({370, 585}));
    EXPECT_FALSE(ui->overUi({372, 585}));
}

}  // namespace
