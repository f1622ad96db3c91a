/*
 * Follows the screen's size and insets from command line text to the safe area. The first two
 * tests take the arithmetic and the parser alone; the last sends AppOptions through
 * platformConfigFrom() into a PlatformModule and reads the result from its screen.
 */
#include "engine/core/screen.h"

#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/platform/platform_module.h"

namespace {

// The rectangle is measured from the bottom edge: y is the bottom inset and the height is 2400 -
// 120 - 90 = 2190. Insets larger than the screen are clamped, so the height stops at 0 and y at
// 2400.
TEST(Screen, SafeAreaIsTheScreenLessTheInsets) {
    struct Case {
        int top, bottom;
        engine::ScreenRect want;
    } cases[] = {{0, 0, {0, 0, 1080, 2400}},
                 {120, 90, {0, 90, 1080, 2190}},
                 {3000, 0, {0, 0, 1080, 0}},
                 {0, 5000, {0, 2400, 1080, 0}}};
    for (auto& c : cases) {
        engine::Screen s;
        s.setSize(1080, 2400);
        s.setInsets(c.top, c.bottom);
        EXPECT_EQ(s.safeArea(), c.want) << c.top << "," << c.bottom;
    }
}

// Exactly two numbers, neither negative, are accepted.
TEST(Screen, InsetsParseFromTopCommaBottom) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> want;
    } cases[] = {{"120,90", std::pair{120, 90}},
                 {"0,0", std::pair{0, 0}},
                 {"120", std::nullopt},
                 {"-1,5", std::nullopt},
                 {"1,2,3", std::nullopt},
                 {"a,b", std::nullopt},
                 {"", std::nullopt}};
    for (auto& c : cases) EXPECT_EQ(engine::Screen::parseInsets(c.text), c.want) << c.text;
}

TEST(Screen, CommandLineOptionsReachThePlatform) {
    engine::AppOptions o;
    o.headless = true;
    o.screen = std::pair{720, 1280};
    o.flags["safe-area"] = "100,50";
    o.screenshot = "x.png";
    o.frames = 12;
    engine::GameSetup game;
    game.title = "Title";
    auto c = engine::platformConfigFrom(o, game);
    EXPECT_EQ(c.title, "Title");
    EXPECT_FALSE(c.window);
    EXPECT_EQ(c.width, 720);
    EXPECT_EQ(c.height, 1280);
    EXPECT_EQ(c.insetTop, 100);
    EXPECT_EQ(c.insetBottom, 50);
    EXPECT_EQ(c.frames, 12);
    engine::PlatformModule m(c);
    // The height is 1280 - 100 - 50 = 1130, above a bottom inset of 50.
    EXPECT_EQ(m.screen().safeArea(), (engine::ScreenRect{0, 50, 720, 1130}));

    engine::AppOptions windowed;
    auto w = engine::platformConfigFrom(windowed, game);
    EXPECT_TRUE(w.window);
    EXPECT_EQ(w.width, 540);
    EXPECT_EQ(w.height, 1170);
}

}  // namespace
