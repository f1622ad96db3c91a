// The picture exporter build (DEBUG_STAGE_IMAGE_OUT on): entering the stage selection first
// photographs every stage into the data directory, and only then shows the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform_module.h"
#include "engine/render/render_module.h"
#include "engine/ui/ui_module.h"
#include "game/DebugManager.h"
#include "game/GameManager.h"
#include "game/StageSelectManager.h"

namespace {

namespace fs = std::filesystem;

// 19 free and 13 challenge stages of one template, a 64 x 48 capture target, the list layers.
const char* const kScene = R"({
  "objects": [
    { "name": "Select", "components": [
      { "class": "StageSelectManager", "itemRoot": "/ItemRoot", "listObj": "menu/StagePanel",
        "listRoot": "/UI/SelectMenu/Content", "stageBoxRoot": "/Box",
        "stageFreeData": ["test/S", "test/S", "test/S", "test/S", "test/S", "test/S", "test/S",
          "test/S", "test/S", "test/S", "test/S", "test/S", "test/S", "test/S", "test/S",
          "test/S", "test/S", "test/S", "test/S"],
        "stageChallengeStageData": ["test/S", "test/S", "test/S", "test/S", "test/S", "test/S",
          "test/S", "test/S", "test/S", "test/S", "test/S", "test/S", "test/S"] },
      { "class": "LayerManager", "layers": ["/UI/SelectMenu", "/UI/ViewStage", "/UI/BlackFeed"] },
      { "class": "ImageCopy", "renderTexture": "/Capture", "eyeCam": "/Capture" } ] },
    { "name": "Capture", "position": [0, 2, -8], "components": [
      { "class": "RenderTexture", "width": 64, "height": 48 },
      { "class": "Camera", "targetTexture": "/Capture" } ] },
    { "name": "Box", "components": [ { "class": "StageBoxManager" } ] },
    { "name": "ItemRoot" },
    { "name": "UI", "components": [ { "class": "Canvas" } ], "children": [
      { "name": "SelectMenu", "active": false, "components": [ { "class": "RectTransform" },
        { "class": "CanvasGroup" }, { "class": "LayerFadeManager" } ],
        "children": [ { "name": "Content", "components": [ { "class": "RectTransform" } ] } ] },
      { "name": "ViewStage", "active": false, "components": [
        { "class": "CanvasGroup" }, { "class": "LayerFadeManager" } ] },
      { "name": "BlackFeed", "active": false, "components": [
        { "class": "CanvasGroup" }, { "class": "LayerFadeManager" } ] } ] }
  ]
})";

// The one template behind all 32 entries of the scene. The test hands it over as
// templates/test/S.json, the file that the name "test/S" leads to.
const char* const kStage = R"({
  "name": "S",
  "components": [ { "class": "StageInfoManager", "stageName": "s" } ],
  "children": [ { "template": "prizes/Bear", "position": [0, 0, 0] } ]
})";

// Width and height from a PNG file's header (0, 0 when it is not one).
std::pair<int, int> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20. A missing or shorter file fails the read and gives 0, 0
    // as well.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), 24) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return {0, 0};
    auto be = [&](int at) {
        // PNG stores numbers with the highest byte first: 0, 0, 1, 0 is 256. The bytes are
        // unsigned, so values above 127 do not turn negative when shifted.
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return {be(16), be(20)};
}

TEST(StageImageExport, EveryStageIsWrittenBeforeTheListShows) {
    // Even a hidden window needs a display to get its GL context. Its absence fails the test
    // instead of skipping it, so a run without pictures cannot look like a success.
    if (!std::getenv("DISPLAY")) GTEST_FAIL() << "no display: run under xvfb-run or scripts/test";
    ASSERT_TRUE(game::DebugManager::DEBUG_STAGE_IMAGE_OUT);
    // The process id keeps runs side by side apart; what an earlier run with the same id left is
    // removed, or old pictures could satisfy the checks below.
    const fs::path data =
        fs::temp_directory_path() / ("claw-stage-images-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    engine::EngineConfig config;
    config.headless = false;
    config.dataDir = data;
    // Decides which list is shown at the end. The export does not depend on it: the challenge
    // pictures are expected in free mode too.
    game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    gametest::JsonScene scene(kScene, {{"templates/test/S.json", kStage}}, config);
    engine::PlatformConfig pc;
    pc.window = true;
    pc.hidden = true;
    pc.width = 160;
    pc.height = 120;
    // The platform module comes first because rendering needs its GL context, and all modules are
    // in place before the scene is loaded.
    auto* platform = scene.e.addModule(std::make_unique<engine::PlatformModule>(pc));
    ASSERT_TRUE(platform->hasGl());
    scene.e.addModule(std::make_unique<engine::RenderModule>());
    scene.e.addModule(std::make_unique<engine::UiModule>());
    scene.load();
    auto* mgr = scene.get<game::StageSelectManager>("/Select");
    engine::SceneObject* list = scene.object("/UI/SelectMenu");
    std::vector<std::string> names;
    // These counts repeat the lengths of the two lists in kScene, 19 and 13; a change to one must
    // be made in the other, and in the frame and child counts below.
    for (int i = 0; i < 19; ++i) names.push_back("free_" + std::to_string(i));
    for (int i = 0; i < 13; ++i) names.push_back("cha_" + std::to_string(i));
    int frames = 0;
    // The export runs inside the frames, so the test drives them until the manager sets initwork.
    // The limit of 200, well above the 32 stages, ends a run that never finishes.
    while (!mgr->initwork && frames < 200) {
        // Looked at before each frame, so the state left by the previous one is checked while
        // initwork is still false.
        EXPECT_FALSE(list->activeSelf()) << "the list shows while exporting, frame " << frames;
        scene.e.runFrame(1.0 / 60.0);
        ++frames;
    }
    ASSERT_TRUE(mgr->initwork) << "the list never showed";
    EXPECT_TRUE(list->activeSelf());
    // 19 + 13 stages; fewer frames would mean that some frame handled more than one stage.
    EXPECT_GE(frames, 32) << "one frame per stage";
    for (const auto& n : names) {
        const fs::path file = data / (n + ".png");
        EXPECT_TRUE(fs::exists(file)) << n;
        // The size is that of the RenderTexture, not of the 160 x 120 window, which shows that the
        // picture comes from the capture target.
        EXPECT_EQ(pngSize(file), std::make_pair(64, 48)) << n;
    }
    // One entry for each free stage; nothing made during the export may remain in the list.
    EXPECT_EQ(scene.object("/UI/SelectMenu/Content")->childCount(), 19);
    fs::remove_all(data);
}

}  // namespace
