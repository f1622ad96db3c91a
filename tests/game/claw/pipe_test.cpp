#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/ArmPipeManager.h"

namespace {

struct PipeFixture : ::testing::Test {
    engine::Engine e;
    engine::SceneObject* carriage = nullptr;
    engine::SceneObject* body = nullptr;
    engine::SceneObject* top = nullptr;
    engine::SceneObject* middle = nullptr;
    engine::SceneObject* bottom = nullptr;
    game::ArmPipeManager* pipe = nullptr;

    void SetUp() override {
        auto& s = e.resetScene("Pipe");
        carriage = s.createObject("Claw");
        carriage->setLocalPosition({2, 10, 1});
        body = s.createObject("Body", carriage);
        auto* par = s.createObject("Pipe", body);
        top = s.createObject("Top", par);
        middle = s.createObject("Middle", par);
        bottom = s.createObject("Bottom", par);
        top->setLocalPosition({0, 2, 0});
        middle->setLocalPosition({0.25f, 1, -0.5f});
        bottom->setLocalPosition({0, 1, 0});
        pipe = par->addComponent<game::ArmPipeManager>();
        pipe->pipes = {top, middle, bottom};
        pipe->armBody = body;
        e.runFrame(1.0 / 60);
    }
};

TEST_F(PipeFixture, FirstFrameRemembersTheCeilingAndTheBottomOffset) {
    EXPECT_FLOAT_EQ(pipe->homePos.y, 12.0f);
    EXPECT_FLOAT_EQ(pipe->homePos.x, 2.0f);
    EXPECT_FLOAT_EQ(pipe->pipeBottomPos_y, -1.0f);
}

TEST_F(PipeFixture, TopStaysAtTheCeilingAndMiddleSitsHalfway) {
    // The body drops 6 units and moves sideways; the top segment travels sideways only.
    body->setLocalPosition({3, -5, 2});
    pipe->SetPosition();
    EXPECT_FLOAT_EQ(top->position().y, 12.0f);
    EXPECT_FLOAT_EQ(top->position().x, 5.0f);
    EXPECT_FLOAT_EQ(top->position().z, 3.0f);
    // Bottom segment 6 units below the top one: the middle one sits 3 below the top.
    EXPECT_FLOAT_EQ(top->localPosition().y - bottom->localPosition().y, 6.0f);
    EXPECT_FLOAT_EQ(top->localPosition().y - middle->localPosition().y, 3.0f);
    EXPECT_FLOAT_EQ(middle->localPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(middle->localPosition().z, -0.5f);
}

}  // namespace
