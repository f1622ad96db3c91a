// The glow rings over the play screen's operation buttons, as the shipped scene draws them:
// whole circles, not cut straight where they meet the edge of their picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../json_scene.h"
#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"
#include "game/game_setup.h"

namespace {

int alphaAt(const engine::Sprite& s, int x, int y) {
    return s.pixels()[(std::size_t(y) * std::size_t(s.width) + std::size_t(x)) * 4 + 3];
}

TEST(ButtonGlow, EveryOperationButtonsRingIsWhole) {
    gametest::registerTypesOnce();
    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.lang = "en";
    options.config.assetsDir = CLAW_SOURCE_DIR "/assets";
    engine::Engine e(options.config);
    engine::installModules(e, options, game::makeGameSetup());
    game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    game::GameManager::stageNo = 0;
    e.loadSceneNow("GameScene");
    const char* buttons[] = {"Bottom/RightButton", "Bottom/BackButton", "Bottom/ResetButton",
                             "Top/AutoViewButton", "Top/SoundButton"};
    for (const char* b : buttons) {
        SCOPED_TRACE(b);
        auto* glow = e.scene().find(std::string("/UI/Main/SafeArea/") + b + "/Glow");
        ASSERT_NE(glow, nullptr);
        auto* image = glow->getComponent<engine::Image>();
        ASSERT_TRUE(image && image->sprite);
        const engine::Sprite& s = *image->sprite;
        // Nothing on the picture's border rows and columns: the ring ends inside it.
        int edgeInk = 0;
        for (int x = 0; x < s.width; ++x) edgeInk += alphaAt(s, x, 0) + alphaAt(s, x, s.height - 1);
        for (int y = 0; y < s.height; ++y) edgeInk += alphaAt(s, 0, y) + alphaAt(s, s.width - 1, y);
        EXPECT_EQ(edgeInk, 0);
        // As tall as it is wide, so no side is flattened.
        int top = s.height, bottom = -1, left = s.width, right = -1;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (alphaAt(s, x, y) > 64) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(bottom, top);
        EXPECT_NEAR(bottom - top, right - left, 1);
        // The ring's middle is empty: the button shows through.
        EXPECT_EQ(alphaAt(s, (left + right) / 2, (top + bottom) / 2), 0);
    }
}

}  // namespace
