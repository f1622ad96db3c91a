#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "services_fixture.h"

using namespace engine;
using services_test::ServicesTest;

namespace {

// Thousands of ad loads and consent updates, asked from several threads and answered on the
// SDK threads after random delays while the main loop runs. Each answer is handed to the
// main-thread executor the way the game's services do it; every hand-over must run once, on
// the main thread, with its log line.
TEST_F(ServicesTest, EveryHandOverRunsOnceOnTheMainThread) {
    ServiceSettings s;
    s.timing = SdkTiming::RealTime;
    s.adsLatency = 0;
    s.latencyJitter = 0.004;
    s.adsFill = 0.5;
    start(s);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;  // half ad loads, half consent updates
    constexpr int kTotal = kThreads * kPerThread;

    std::vector<int> runs(kTotal, 0);  // touched on the main thread only
    std::atomic<int> answered = 0, answeredOnMain = 0, handled = 0;
    int handledOffMain = 0;
    AdsSdk& sdk = ads();
    ConsentSdk& cmp = consent();
    auto handOver = [&](int id) {
        ++answered;
        if (onMain()) ++answeredOnMain;
        sdk.runOnMainThread([&, id] {
            if (!onMain()) ++handledOffMain;
            ++runs[std::size_t(id)];
            logLine("handled " + std::to_string(id));
            ++handled;
        });
    };

    testing::internal::CaptureStderr();
    std::vector<std::thread> askers;
    for (int t = 0; t < kThreads; ++t)
        askers.emplace_back([&, t] {
            std::mt19937 rng{unsigned(t)};
            for (int i = 0; i < kPerThread; ++i) {
                int id = t * kPerThread + i;
                if (i % 2 == 0)
                    InterstitialAd::load(sdk, "unit", {}, [&, id](auto ad, auto) {
                        if (ad && id % 4 == 0) ad->destroy();
                        handOver(id);
                    });
                else
                    cmp.requestConsentInfoUpdate({true}, [&, id](auto) { handOver(id); });
                if (rng() % 8 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
            }
        });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (handled < kTotal && std::chrono::steady_clock::now() < deadline) frames(1);
    for (auto& a : askers) a.join();
    frames(10);  // nothing more may come
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(answered, kTotal);
    EXPECT_EQ(answeredOnMain, 0);
    EXPECT_EQ(handled, kTotal);
    EXPECT_EQ(handledOffMain, 0);
    int wrong = 0;
    for (int r : runs) wrong += r != 1;
    EXPECT_EQ(wrong, 0);
    // One log line per hand-over, each once.
    std::vector<int> lines(kTotal, 0);
    std::istringstream in(err);
    std::string line;
    int other = 0;
    while (std::getline(in, line)) {
        if (line.rfind("handled ", 0) == 0)
            ++lines[std::size_t(std::stoi(line.substr(8)))];
        else
            ++other;
    }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), 1), kTotal);
    EXPECT_EQ(sdk.loadCount(AdFormat::Interstitial), kTotal / 2);
}

}  // namespace
