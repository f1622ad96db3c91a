/*
 * Follows the in-app review flow from request to launch to the end of the prompt. A successful
 * request yields a ReviewInfo, which the launch consumes, and the flow then waits until the prompt
 * is rated or dismissed. Callbacks come from another thread and report through atomics, while the
 * tests advance time with seconds() and compare the service's records.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "services_fixture.h"

using namespace engine;
using services_test::ServicesTest;

namespace {

class Review : public ServicesTest {
  protected:
    // The game's flow: request, then launch with the information; true once the launch ended.
    struct Flow {
        // The callbacks hold a reference to this object, so it has to outlive the flow. offMain
        // starts true and is cleared by any callback that arrives on the main thread.
        std::atomic<bool> requested = false, ended = false, failed = false, offMain = true;
    };
    // Returns at once; the launch is made from inside the request's callback. After a failed
    // request ended stays false, since no launch took place.
    void run(Flow& f) {
        review().requestReviewFlow(
            [&](std::optional<ReviewInfo> info, std::optional<ReviewError> e) {
                if (onMain()) f.offMain = false;
                f.requested = true;
                if (e || !info) {
                    f.failed = true;
                    return;
                }
                review().launchReviewFlow(*info, [&](std::optional<ReviewError> le) {
                    if (onMain()) f.offMain = false;
                    if (le) f.failed = true;
                    f.ended = true;
                });
            });
    }
};

// A way to answer the prompt and the text of the record it should leave.
struct PromptCase {
    const char* name;
    int stars;  // 0: dismissed
    const char* outcome;
};

class ReviewPrompt : public Review, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(ReviewPrompt, ShowsUntilThePlayerAnswersAndTheFlowEndsEitherWay) {
    const PromptCase& c = GetParam();
    start();
    Flow f;
    run(f);
    seconds(2);
    EXPECT_TRUE(f.requested);
    ASSERT_TRUE(review().promptShowing());
    EXPECT_FALSE(f.ended);  // waits for the player
    // Six stars are out of range: the call is refused and the prompt stays up, so the real answer
    // below still finds it.
    EXPECT_FALSE(review().ratePrompt(6));
    // Zero stands for dismissing, so the rated case calls ratePrompt(4) and expects the record
    // "rated 4".
    EXPECT_TRUE(c.stars ? review().ratePrompt(c.stars) : review().dismissPrompt());
    EXPECT_FALSE(review().promptShowing());
    seconds(1);
    EXPECT_TRUE(f.ended);
    EXPECT_FALSE(f.failed);
    EXPECT_TRUE(f.offMain);
    auto log = review().records();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].what, "requested");
    EXPECT_EQ(log[1].what, "shown");
    EXPECT_EQ(log[2].what, c.outcome);
    EXPECT_EQ(review().requestCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReviewPrompt,
                         ::testing::Values(PromptCase{"dismissed", 0, "dismissed"},
                                           PromptCase{"rated", 4, "rated 4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Review, OfflineTheRequestFailsAndNoPromptShows) {
    ServiceSettings s;
    s.offline = true;
    start(s);
    EXPECT_FALSE(Network::of(engine()).online());
    Flow f;
    run(f);
    seconds(2);
    EXPECT_TRUE(f.failed);
    EXPECT_FALSE(review().promptShowing());
    // A single record: the flow stopped at the request, so there is no "shown" entry.
    ASSERT_EQ(review().records().size(), 1u);
    EXPECT_EQ(review().records()[0].what, "request failed: no network connection");
}

TEST_F(Review, AReviewInformationIsGoodForOneLaunch) {
    start();
    std::optional<ReviewInfo> info;
    std::atomic<int> errors = 0;
    review().requestReviewFlow([&](auto i, auto) { info = i; });
    seconds(1);
    ASSERT_TRUE(info);
    // Adds 1 for a launch that ends with an error and 0 otherwise. The first launch should add 0
    // and the second 1, which gives the total of 1 below.
    review().launchReviewFlow(*info, [&](auto e) { errors += e.has_value(); });
    seconds(1);
    // Closes the first prompt, so the second launch cannot be turned away merely because one is
    // still up.
    EXPECT_TRUE(review().dismissPrompt());
    review().launchReviewFlow(*info, [&](auto e) { errors += e.has_value(); });
    seconds(1);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(review().promptShowing());
}

}  // namespace
