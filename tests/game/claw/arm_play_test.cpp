#include <gtest/gtest.h>

#include <algorithm>

#include "claw_rig.h"

namespace clawtest {
namespace {

struct Sample {
    Status status;
    double time;
    glm::vec3 local;
    std::vector<HandStatus> hands;
};

// Plays once and records the state at the end of every frame.
struct TracedPlay : ::testing::Test {
    ClawRig rig;
    std::vector<Sample> trace;

    void record() {
        Sample s{rig.arm->status, rig.now(), rig.body()->localPosition(), {}};
        for (auto* h : rig.hands()) s.hands.push_back(h->status);
        trace.push_back(s);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            rig.frame();
            record();
        }
    }
    // Index of the first sample in status st.
    std::size_t first(Status st) const {
        for (std::size_t i = 0; i < trace.size(); ++i)
            if (trace[i].status == st) return i;
        return trace.size();
    }
    void SetUp() override {
        rig.frame();
        record();
        rig.arm->OnLeftButtonDown();
        run(64);
        rig.arm->OnLeftButtonUp();
        run(2);
        rig.arm->OnBackButtonDown();
        run(64);
        rig.arm->OnBackButtonUp();
        for (int i = 0; i < 64 * 40 && rig.arm->status != Status::HOME_POSION; ++i) run(1);
        run(1);
    }
};

TEST_F(TracedPlay, PassesTheNineStatesInOrder) {
    std::vector<Status> order;
    for (auto& s : trace)
        if (order.empty() || order.back() != s.status) order.push_back(s.status);
    const std::vector<Status> expected = {
        Status::HOME_POSION, Status::MOVE_LEFT,   Status::MOVE_LEFT_STOP,
        Status::MOVE_BACK,   Status::DOWN,        Status::DOWN_CLOSE,
        Status::UP,          Status::RETURN_HOME, Status::RETURN_HOME_OPEN,
        Status::HOME_POSION};
    EXPECT_EQ(order, expected);
}

TEST_F(TracedPlay, MovesAtConstantSpeedsAndStopsAtTheDepth) {
    const std::size_t left = first(Status::MOVE_LEFT_STOP);
    const std::size_t down = first(Status::DOWN);
    const std::size_t closing = first(Status::DOWN_CLOSE);
    ASSERT_LT(closing, trace.size());
    // One second of each button at 8 units per second.
    EXPECT_NEAR(trace[left].local.x - trace[0].local.x, 8.0f, 0.2f);
    EXPECT_NEAR(trace[down].local.z - trace[0].local.z, 8.0f, 0.2f);
    // The drop ends in the first frame below -13, at 3 units per second.
    EXPECT_LT(trace[closing].local.y, armManager::ARM_DOWN_LIMIT);
    EXPECT_GE(trace[closing - 1].local.y, armManager::ARM_DOWN_LIMIT);
    const double dropTime = trace[closing].time - trace[down].time;
    EXPECT_NEAR(dropTime, 13.0 / 3.0, 0.05);
    // The claw rises back to where it started and comes home to its corner.
    const std::size_t back = first(Status::RETURN_HOME);
    EXPECT_GE(trace[back].local.y, rig.arm->yLimit);
    EXPECT_LT(trace[back - 1].local.y, rig.arm->yLimit);
    const std::size_t home = first(Status::RETURN_HOME_OPEN);
    EXPECT_LE(trace[home].local.x, rig.arm->homePos.x);
    EXPECT_LE(trace[home].local.z, rig.arm->homePos.z);
    EXPECT_NEAR(trace.back().local.x, rig.arm->homePos.x, 0.2f);
    EXPECT_NEAR(trace.back().local.z, rig.arm->homePos.z, 0.2f);
}

// The frame in which a hand's 4 s have passed: the first one more than 4 s after the start.
std::size_t firstFrameAfter(const std::vector<Sample>& trace, double start, double limit) {
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i].time - start > limit) return i;
    return trace.size();
}

TEST_F(TracedPlay, HandsCloseAndOpenInFourSecondsToTheFrame) {
    const std::size_t closing = first(Status::DOWN_CLOSE);
    const double closeStart = trace[closing].time;
    const std::size_t stop =
        firstFrameAfter(trace, closeStart, armHandManager::ARM_CLOSE_OPEN_TIME);
    ASSERT_LT(stop, trace.size());
    for (std::size_t h = 0; h < 2; ++h) {
        EXPECT_EQ(trace[stop - 1].hands[h], HandStatus::CLOSE);
        EXPECT_EQ(trace[stop].hands[h], HandStatus::STOP);
    }
    // The hands step before the controller: it rises in the frame they report closed.
    EXPECT_EQ(first(Status::UP), stop);

    const std::size_t opening = first(Status::RETURN_HOME_OPEN);
    // The way home passed no sensor: the hands opened on arrival.
    const double openStart = trace[opening].time;
    EXPECT_EQ(trace[opening].hands[0], HandStatus::OPEN);
    const std::size_t open = firstFrameAfter(trace, openStart, armHandManager::ARM_CLOSE_OPEN_TIME);
    ASSERT_LT(open, trace.size());
    EXPECT_EQ(trace[open - 1].hands[0], HandStatus::OPEN);
    EXPECT_EQ(trace[open].hands[0], HandStatus::HOME);
    std::size_t rest = opening;
    while (rest < trace.size() && trace[rest].status != Status::HOME_POSION) ++rest;
    EXPECT_EQ(rest, open);
}

}  // namespace
}  // namespace clawtest
