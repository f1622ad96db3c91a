// The game scene and the stage list name the same stages, and the list has a picture of each
// (tools/export_stage_images makes them): a stage added to one list only would be unplayable or
// missing from the menu.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

nlohmann::json componentOf(const std::string& scene, const std::string& cls) {
    std::ifstream in(std::string(CLAW_SOURCE_DIR "/assets/scenes/") + scene);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, true, true);
    for (const auto& o : doc.at("objects"))
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("class", "") == cls) return c;
    ADD_FAILURE() << scene << " has no " << cls;
    return {};
}

TEST(StageLists, TheGameAndTheStageListAgreeAndEveryStageHasItsPicture) {
    const nlohmann::json game = componentOf("GameScene.json", "GameManager");
    const nlohmann::json list = componentOf("SelectStage.json", "StageSelectManager");
    EXPECT_EQ(game.at("stageData"), list.at("stageFreeData"));
    EXPECT_EQ(game.at("stageChallengeStageData"), list.at("stageChallengeStageData"));
    for (const auto& [mode, pictures] :
         {std::pair{"stageFreeData", "stageImage_free"},
          std::pair{"stageChallengeStageData", "stageImage_challenge"}}) {
        for (const auto& [number, stage] : list.at(mode).items()) {
            SCOPED_TRACE(stage.get<std::string>());
            EXPECT_TRUE(list.at(pictures).contains(number)) << "run tools/export_stage_images";
        }
    }
}

}  // namespace
