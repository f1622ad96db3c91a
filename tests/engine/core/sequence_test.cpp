/*
 * Checks how coroutine sequences advance with the engine's frames while they wait on time, on the
 * next frame, on a nested sequence and on an asynchronous result. One component's sequence goes
 * through each of these waits in turn and marks its stages with the frame count, and the tests
 * look up the frame of a mark by its label. A guard inside the coroutine reports when its frame is
 * destroyed, whether the sequence finished, was stopped or lost its owner.
 */
#include <gtest/gtest.h>

#include "test_components.h"
#include "tests/frame.h"

using engine::Engine;
using engine::NextFrame;
using engine::Sequence;
using engine::WaitSeconds;

namespace {

bool gFrameFreed = false;  // outlives the component
// Lives in the coroutine frame as a local of run(), so its destructor runs at the end of the body
// or when a suspended frame is destroyed. It writes through a pointer into the component, so the
// frame has to go while that memory is still valid.
struct Guard {
    bool* flag;
    ~Guard() {
        *flag = true;
        gFrameFreed = true;
    }
};

class Runner : public engine::Component {
  public:
    std::vector<std::pair<std::string, std::uint64_t>> marks;  // label, frame
    bool ended = false;
    bool frameFreed = false;
    engine::Async<int> result;

    void mark(const std::string& s) { marks.push_back({s, engine().time().frameCount()}); }

    Sequence inner() {
        mark("inner");
        co_await NextFrame{};
        mark("inner-done");
    }
    Sequence run() {
        Guard g{&frameFreed};
        mark("begin");
        co_await WaitSeconds{0.5};
        mark("half");
        co_await NextFrame{};
        mark("next");
        co_await inner();
        mark("after-inner");
        int v = co_await result;
        mark("async-" + std::to_string(v));
        ended = true;
    }
};

std::uint64_t frameOf(const Runner& r, const std::string& label) {
    for (auto& [l, f] : r.marks)
        if (l == label) return f;
    // Zero means the label was not marked, so a mark made at frame 0 looks the same as a missing
    // one.
    return 0;
}
}  // namespace

TEST(Sequences, WaitSecondsFramesNestedAndAsync) {
    Engine e;
    auto* r = e.resetScene("T").createObject("R")->addComponent<Runner>();
    e.runFrame(kFrame);  // frame 1
    r->startSequence(r->run());
    EXPECT_EQ(frameOf(*r, "begin"), 1u) << "a sequence runs at once up to its first wait";
    for (int i = 0; i < 40; ++i) e.runFrame(kFrame);
    // 0.5 s after game time 1/60 is game time 31/60: frame 31.
    EXPECT_EQ(frameOf(*r, "half"), 31u);
    EXPECT_EQ(frameOf(*r, "next"), 32u);
    // The nested sequence starts in frame 32 itself, its own wait costs one frame, and the outer
    // one goes on in that same frame 33.
    EXPECT_EQ(frameOf(*r, "inner"), 32u);
    EXPECT_EQ(frameOf(*r, "inner-done"), 33u);
    EXPECT_EQ(frameOf(*r, "after-inner"), 33u);
    EXPECT_FALSE(r->ended) << "waits for the asynchronous result";
    r->result.complete(7);
    e.runFrame(kFrame);
    EXPECT_TRUE(r->ended);
    EXPECT_EQ(r->marks.back().first, "async-7");
    EXPECT_TRUE(r->frameFreed);
}

TEST(Sequences, PauseWhileInactiveAndEndWithTheirOwner) {
    Engine e;
    auto* obj = e.resetScene("T").createObject("R");
    auto* r = obj->addComponent<Runner>();
    r->startSequence(r->run());
    obj->setActive(false);
    for (int i = 0; i < 60; ++i) e.runFrame(kFrame);
    EXPECT_EQ(frameOf(*r, "half"), 0u) << "an inactive owner's sequence does not advance";
    obj->setActive(true);
    e.runFrame(kFrame);
    // The 60 inactive frames used up the half second, so the wait is over and the first active
    // frame, 61, resumes the sequence.
    EXPECT_EQ(frameOf(*r, "half"), 61u);

    // The global is read here because the component, and its own flag with it, goes with the
    // object.
    gFrameFreed = false;
    obj->destroy();
    e.runFrame(kFrame);
    EXPECT_TRUE(gFrameFreed) << "the sequence's frame is freed with its owner";
    EXPECT_EQ(e.scene().rootCount(), 0);
}

TEST(Sequences, StopAllEndsThemAtOnce) {
    Engine e;
    auto* r = e.resetScene("T").createObject("R")->addComponent<Runner>();
    r->startSequence(r->run());
    r->stopAllSequences();
    EXPECT_TRUE(r->frameFreed) << "the coroutine frame is freed";
    for (int i = 0; i < 40; ++i) e.runFrame(kFrame);
    EXPECT_EQ(frameOf(*r, "half"), 0u);
}
