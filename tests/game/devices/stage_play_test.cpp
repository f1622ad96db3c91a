// Real plays on the device stages: the game scene with its stage, the claw aimed by the
// scenario runner's play_at step, and the prize got through the chute afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../stage_run.h"

namespace devtest {
namespace {

struct Play {
    int stage;
    std::string steps;  // scenario steps after the prizes settled
    std::string prize;  // the stage root's child that should be in the chute
    bool got;
};

class StagePlay : public ::testing::TestWithParam<Play> {};

TEST_P(StagePlay, ThePrizeIsGotThroughTheChute) {
    const Play& play = GetParam();
    gametest::StageRun s;
    ASSERT_NO_FATAL_FAILURE(s.start(play.stage, play.prize));
    ASSERT_NO_FATAL_FAILURE(
        s.steps(R"([{"seconds": 1.5}, )" + play.steps + R"(, {"seconds": 3}])"));
    EXPECT_EQ(s.got(), play.got) << "free " << play.stage << ": " << play.prize << " at "
                                 << s.where();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StagePlay,
    ::testing::Values(
        // Each sea toy lying on the ball pit.
        Play{6, R"({"play_at": [27.8, 1.0]})", "Octopus", true},
        Play{6, R"({"play_at": [33.0, 4.5]})", "Turtle", true},
        // Each toy, carried round by the turntable to where the claw comes down.
        Play{7, R"({"play_at": [30.0, 2.5]})", "Bear", true},
        Play{7, R"({"play_at": [32.5, 7.0]})", "Cat", true},
        Play{7, R"({"play_at": [36.5, 2.0]})", "Rabbit", true},
        // Beside the elevator, which goes on with its cycle.
        Play{8, R"({"play_at": [28.5, 1.5]})", "Shark", true},
        // The button first: the cannon fires; then the prize.
        Play{9, R"({"play_at": [38.5, 5.5]}, {"seconds": 2}, {"play_at": [27.5, 1.0]})",
             "Tyrannosaurus", true},
        // The chick beside it, without the cannon.
        Play{9, R"({"play_at": [31.5, 4.0]})", "Chick", true},
        // The box carried to the chute sets the dinosaur free, which falls on in.
        Play{10, R"({"play_at": [32.0, 5.0]})", "DinoBox/Free", true},
        // The case's lid holds the claw out until its button is hit.
        Play{11, R"({"play_at": [34.0, 6.6]})", "Stegosaurus", false},
        Play{11, R"({"play_at": [26.5, 6.0]}, {"seconds": 3}, {"play_at": [34.0, 6.5]})",
             "Stegosaurus", true},
        // The pusher on the prize's back while the poles stand: it leans on them, on the shelf.
        Play{12, R"({"play_at": [24.0, 1.5]})", "Velociraptor", false},
        // The poles pushed down first, then the prize pushed off the shelf into the chute.
        Play{12, R"({"play_at": [23.9, -1.9]}, {"play_at": [24.0, 1.5]})", "Velociraptor", true}),
    [](const ::testing::TestParamInfo<Play>& info) {
        return "free" + std::to_string(info.param.stage) + "_" + std::to_string(info.index);
    });

}  // namespace
}  // namespace devtest
