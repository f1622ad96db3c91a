#pragma once
// The app store's in-app review simulator: an asynchronous request for a review flow and its
// launch, which shows a small rating prompt the player can rate or dismiss. The store never
// tells the game what the player did; the simulator keeps a log of requests and outcomes (and
// writes one log line each).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/datetime.h"
#include "engine/services/services.h"

namespace engine {

struct ReviewInfo {
    std::uint64_t id = 0;
};
struct ReviewError {
    std::string message;
};

struct ReviewRecord {
    DateTime time;
    std::string what;  // "requested", "request failed: ...", "shown", "rated 4", "dismissed"
};

class ReviewSdk {
  public:
    static ReviewSdk& of(Engine& engine);
    ReviewSdk(Engine& engine, const ServiceSettings& settings, Network& network);
    ~ReviewSdk();
    ReviewSdk(const ReviewSdk&) = delete;
    ReviewSdk& operator=(const ReviewSdk&) = delete;

    // done gets the review information or an error (offline) on the SDK thread.
    void requestReviewFlow(
        std::function<void(std::optional<ReviewInfo>, std::optional<ReviewError>)> done);
    // Shows the prompt; done is called on the SDK thread once the player has rated or
    // dismissed it. A review information is good for one launch.
    void launchReviewFlow(const ReviewInfo& info,
                          std::function<void(std::optional<ReviewError>)> done);

    // The prompt on screen and the player's answers (false when none shows).
    bool promptShowing() const;
    bool ratePrompt(int stars);  // 1..5
    bool dismissPrompt();

    std::vector<ReviewRecord> records() const;
    int requestCount() const;
    SdkWorker& worker() { return *worker_; }

  private:
    bool closePrompt(const std::string& what);
    void note(const std::string& what);

    Engine& engine_;
    Network& network_;
    SdkDice dice_;
    mutable std::mutex mutex_;
    std::uint64_t nextInfo_ = 1;
    std::vector<std::uint64_t> issued_;  // review informations not launched yet
    bool promptShowing_ = false;
    std::function<void(std::optional<ReviewError>)> promptDone_;
    std::vector<ReviewRecord> records_;
    int requests_ = 0;
    std::unique_ptr<SdkWorker> worker_;  // last: stops first
};

}  // namespace engine
