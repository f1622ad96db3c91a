// The cabinet shows exactly the floor variant that the stage names.
#include <gtest/gtest.h>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/StageBoxManager.h"
#include "game/StageInfoManager.h"

namespace {

using game::StageBoxManager;
using Floor = game::StageInfoManager::FLOOR_TYPE;

// One box goes through all five types in a row, so each SetFloor must also switch off the floor
// that the call before it showed. Two pairs of names share a beginning, normal with
// normal_add_ball and nothing with nothing_2; a match by prefix would show both of a pair.
TEST(StageFloor, OnlyTheEntryWithTheExactNameIsActive) {
    // A name that matches no floor type and an empty slot as well.
    gametest::JsonScene scene(R"({"objects": [{"name": "StageBox",
      "components": [{"class": "StageBoxManager", "floors": ["/StageBox/normal",
        "/StageBox/forGrip", "/StageBox/nothing", "/StageBox/normal_add_ball",
        "/StageBox/nothing_2", "/StageBox/Cube", null]}],
      "children": [{"name": "normal"}, {"name": "forGrip"}, {"name": "nothing"},
        {"name": "normal_add_ball"}, {"name": "nothing_2"}, {"name": "Cube"}]}]})");
    scene.load();
    auto* box = scene.get<StageBoxManager>("/StageBox");
    ASSERT_EQ(box->floors.size(), 7u);
    // The null of the JSON list keeps its place as a null entry instead of being dropped, which is
    // why the count is 7 and SetFloor has to step over it.
    EXPECT_EQ(box->floors.back(), nullptr);

    const struct {
        Floor type;
        const char* shown;
    } cases[] = {{Floor::NORMAL, "normal"},
                 {Floor::FOR_GRIP, "forGrip"},
                 {Floor::NOTHING, "nothing"},
                 {Floor::NORMAL_ADD_BALL, "normal_add_ball"},
                 {Floor::NOTHING_2, "nothing_2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        box->SetFloor(c.type);
        for (auto& f : box->floors) {
            if (f) {
                EXPECT_EQ(f->activeSelf(), f->name() == c.shown) << f->name();
            }
        }
    }
}

// The nearest name, nothing, is only the beginning of nothing_2 and must not stand in for it:
// without an exact match both floors go off, with no fallback to normal.
TEST(StageFloor, NoEntryOfTheRightNameShowsNoFloor) {
    gametest::JsonScene scene(R"({"objects": [
      {"name": "StageBox", "components": [{"class": "StageBoxManager",
        "floors": ["/normal", "/nothing"]}]},
      {"name": "normal"}, {"name": "nothing"}]})");
    scene.load();
    auto* box = scene.get<StageBoxManager>("/StageBox");
    ASSERT_EQ(box->floors.size(), 2u);
    box->SetFloor(Floor::NOTHING_2);
    EXPECT_FALSE(box->floors[0]->activeSelf());
    EXPECT_FALSE(box->floors[1]->activeSelf());
}

// Built directly, with no scene or JSON, so the values checked are those that construction alone
// leaves.
TEST(StageFloor, DescriptionDefaults) {
    game::StageInfoManager info;
    EXPECT_EQ(info.floorType, Floor::NORMAL);
    EXPECT_EQ(info.armDownLimitType, game::StageInfoManager::ARM_DOWN_LIMIT_TYPE::DEF_VAL);
    EXPECT_FLOAT_EQ(info.armDownLimit, -1.0f);
    EXPECT_EQ(info.armType, game::armManager::ARM_TYPE::NORMAL);
    EXPECT_EQ(info.gameMng, nullptr);
    EXPECT_TRUE(info.initStage.empty());
}

}  // namespace
