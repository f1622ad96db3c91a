// The cabinet shows exactly the floor variant that the stage names.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/StageBoxManager.h"
#include "game/StageInfoManager.h"

namespace {

using game::StageBoxManager;
using Floor = game::StageInfoManager::FLOOR_TYPE;

TEST(StageFloor, OnlyTheEntryWithTheExactNameIsActive) {
    engine::Engine e;
    auto& s = e.resetScene("Floors");
    auto* box = s.createObject("StageBox")->addComponent<StageBoxManager>();
    box->floors.clear();
    // A name that matches no floor type and an empty slot as well.
    for (const char* n : {"normal", "forGrip", "nothing", "normal_add_ball", "nothing_2", "Cube"})
        box->floors.push_back(s.createObject(n, &box->object()));
    box->floors.push_back(nullptr);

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

TEST(StageFloor, NoEntryOfTheRightNameShowsNoFloor) {
    engine::Engine e;
    auto& s = e.resetScene("Floors");
    auto* box = s.createObject("StageBox")->addComponent<StageBoxManager>();
    box->floors = {s.createObject("normal"), s.createObject("nothing")};
    box->SetFloor(Floor::NOTHING_2);
    EXPECT_FALSE(box->floors[0]->activeSelf());
    EXPECT_FALSE(box->floors[1]->activeSelf());
}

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
