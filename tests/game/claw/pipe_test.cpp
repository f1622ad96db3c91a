/*
 * Checks how ArmPipeManager places a three-segment pipe when the body carrying it moves. The
 * fixture loads a small JSON scene, looks up the body and the segments by path and runs one frame.
 * One test reads what the pipe recorded in that frame; the other moves the body, calls SetPosition
 * directly and compares the segments' heights and sideways offsets.
 */
#include <gtest/gtest.h>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "game/ArmPipeManager.h"

namespace {

// The carriage, the body below it and the pipe's three segments.
const char* const kPipeScene = R"({
  "objects": [
    { "name": "Claw", "position": [2, 10, 1], "children": [
      { "name": "Body", "children": [
        { "name": "Pipe",
          "components": [ { "class": "ArmPipeManager", "armBody": "/Claw/Body",
            "pipes": ["/Claw/Body/Pipe/Top", "/Claw/Body/Pipe/Middle", "/Claw/Body/Pipe/Bottom"] } ],
          "children": [
            { "name": "Top", "position": [0, 2, 0] },
            { "name": "Middle", "position": [0.25, 1, -0.5] },
            { "name": "Bottom", "position": [0, 1, 0] } ] } ] } ] }
  ]
})";

struct PipeFixture : ::testing::Test {
    gametest::JsonScene scene{kPipeScene};
    engine::SceneObject* body = nullptr;
    engine::SceneObject* top = nullptr;
    engine::SceneObject* middle = nullptr;
    engine::SceneObject* bottom = nullptr;
    game::ArmPipeManager* pipe = nullptr;

    void SetUp() override {
        scene.load();
        body = scene.object("/Claw/Body");
        top = scene.object("/Claw/Body/Pipe/Top");
        middle = scene.object("/Claw/Body/Pipe/Middle");
        bottom = scene.object("/Claw/Body/Pipe/Bottom");
        pipe = scene.get<game::ArmPipeManager>("/Claw/Body/Pipe");
        // The pipe records its home values during this frame, so it has to run before a test moves
        // the body.
        scene.e.runFrame(1.0 / 60);
    }
};

TEST_F(PipeFixture, FirstFrameRemembersTheCeilingAndTheBottomOffset) {
    // World height: the claw's 10 plus the top segment's local 2.
    EXPECT_FLOAT_EQ(pipe->homePos.y, 12.0f);
    EXPECT_FLOAT_EQ(pipe->homePos.x, 2.0f);
    // Bottom's local y 1 minus top's 2, so the offset is negative.
    EXPECT_FLOAT_EQ(pipe->pipeBottomPos_y, -1.0f);
}

TEST_F(PipeFixture, TopStaysAtTheCeilingAndMiddleSitsHalfway) {
    // The body drops 6 units and moves sideways; the top segment travels sideways only.
    body->setLocalPosition({3, -5, 2});
    // The body now stands at (5, 5, 3) in the world: the top needs local y 7 to stay at 12, while
    // the bottom keeps 1.
    pipe->SetPosition();
    EXPECT_FLOAT_EQ(top->position().y, 12.0f);
    EXPECT_FLOAT_EQ(top->position().x, 5.0f);
    EXPECT_FLOAT_EQ(top->position().z, 3.0f);
    // Bottom segment 6 units below the top one: the middle one sits 3 below the top.
    EXPECT_FLOAT_EQ(top->localPosition().y - bottom->localPosition().y, 6.0f);
    // The middle's local y is (7 + 1) / 2 = 4.
    EXPECT_FLOAT_EQ(top->localPosition().y - middle->localPosition().y, 3.0f);
    EXPECT_FLOAT_EQ(middle->localPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(middle->localPosition().z, -0.5f);
}

}  // namespace
