/*
 * Checks a queue that runs posted tasks on a thread of its own, under two kinds of timing. With
 * Frames timing the test moves the worker's clock through advance(), which returns once the due
 * tasks have run, so plain locals can be read right after it. With RealTime timing tasks start by
 * themselves, and the test waits on a condition variable instead. The last tests cover what
 * becomes of waiting tasks when the worker is stopped or destroyed.
 */
#include "engine/services/sdk_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using engine::SdkTiming;
using engine::SdkWorker;

namespace {

TEST(SdkWorker, FramesTimingRunsTasksOnItsThreadWhenTheirTimeHasCome) {
    SdkWorker w("test", SdkTiming::Frames);
    std::vector<std::string> ran;  // written by the worker, read once advance() has returned
    std::thread::id where;
    // Posted first but due after the next task, so the order in ran shows sorting by due time, not
    // by posting.
    w.post(1.0, [&] { ran.push_back("b at 1.0"); });
    w.post(0.5, [&] {
        ran.push_back("a at 0.5");
        where = std::this_thread::get_id();
    });
    w.post(1.0, [&] { ran.push_back("c at 1.0, posted after b"); });

    w.advance(0.4);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(w.pending(), 3u);
    w.advance(0.1);
    ASSERT_EQ(ran, std::vector<std::string>{"a at 0.5"});
    EXPECT_NE(where, std::this_thread::get_id());
    // The clock reaches 1.0, where b and c are both due; the order of posting breaks the tie.
    w.advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"a at 0.5", "b at 1.0", "c at 1.0, posted after b"}));
    EXPECT_EQ(w.pending(), 0u);
}

TEST(SdkWorker, TasksPostedWithoutDelayFromATaskRunInTheSameAdvance) {
    SdkWorker w("test", SdkTiming::Frames);
    std::vector<int> ran;
    w.post(0.2, [&] {
        ran.push_back(1);
        // Due at 0.2, where the clock already stands, so it runs before advance() returns. The
        // next delay counts from 0.2 as well, which makes that task due at 0.7: not yet at 0.69,
        // but at 0.70.
        w.post(0, [&] { ran.push_back(2); });
        w.post(0.5, [&] { ran.push_back(3); });
    });
    w.advance(0.2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    w.advance(0.49);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    w.advance(0.01);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(SdkWorker, DeliverAllRunsEveryTaskNowInTheOrderTheyWereDue) {
    SdkWorker w("test", SdkTiming::Frames);
    std::vector<int> ran;
    w.post(30, [&] { ran.push_back(3); });
    w.post(10, [&] { ran.push_back(1); });
    w.post(20, [&] { ran.push_back(2); });
    w.deliverAll();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // The tasks were due at 10, 20 and 30, yet running them early leaves the clock where it was.
    EXPECT_EQ(w.now(), 0.0);
}

TEST(SdkWorker, RealTimeTasksRunByThemselvesAndATaskThatThrowsDoesNotStopTheThread) {
    SdkWorker w("test", SdkTiming::RealTime);
    std::mutex m;
    std::condition_variable cv;
    int done = 0;
    // The counting tasks are due at 0, 2 and 4 ms, so two of them come after this throw at 1 ms;
    // done reaches 3 only if the thread outlives it.
    w.post(0.001, [] { throw std::runtime_error("bad callback"); });
    for (int i = 0; i < 3; ++i)
        w.post(0.002 * i, [&] {
            std::lock_guard lock(m);
            ++done;
            cv.notify_all();
        });
    std::unique_lock lock(m);
    // The 30 seconds are only an upper limit: the wait ends as soon as done is 3, and gives false
    // if that never happens.
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done == 3; }));
}

TEST(SdkWorker, StoppingDropsTasksNotYetDue) {
    // Tasks capture the pointer by copy, so its use count tells whether their closures still
    // exist.
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        SdkWorker w("test", SdkTiming::Frames);
        w.post(5, [ran] { ++*ran; });
        w.post(0, [ran] { ++*ran; });
        // Runs the task with no delay and leaves the one due at 5 for the destructor to drop.
        w.advance(0);
    }
    EXPECT_EQ(ran->load(), 1);
    EXPECT_EQ(ran.use_count(), 1);  // the dropped task's captures are gone too
}

}  // namespace

namespace {

TEST(SdkWorker, AfterStopNothingRunsAndPostsAreDropped) {
    SdkWorker w("test", SdkTiming::Frames);
    std::atomic<int> ran = 0;
    w.post(1, [&] { ++ran; });
    w.stop();
    // Posted after the stop, it must be dropped at once; the task posted before it must be gone as
    // well, however far the clock moves.
    w.post(0, [&] { ++ran; });
    w.advance(5);
    w.deliverAll();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(w.pending(), 0u);
}

}  // namespace
