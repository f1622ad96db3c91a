/*
 * Runs a two-step review flow: a request issues a numbered ReviewInfo, and launching with that
 * number shows a prompt. The launch callback is held in promptDone_ until ratePrompt or
 * dismissPrompt closes the prompt, and the worker then calls it. mutex_ guards the issued ids, the
 * prompt state and the records.
 */
#include "engine/services/review_sdk.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

ReviewSdk::ReviewSdk(Engine& engine, const ServiceSettings& settings, Network& network)
    : engine_(engine),
      network_(network),
      dice_(settings.seed ^ 0x4e71e3, settings.adsLatency, settings.latencyJitter) {
    worker_ = std::make_unique<SdkWorker>("review", settings.timing);
}

ReviewSdk::~ReviewSdk() {
    worker_.reset();
}

// Takes mutex_ itself, so the methods that use it call it only after leaving their own locked
// block.
void ReviewSdk::note(const std::string& what) {
    {
        std::lock_guard lock(mutex_);
        records_.push_back({engine_.now(), what});
    }
    logLine("in-app review: " + what);
}

void ReviewSdk::requestReviewFlow(
    std::function<void(std::optional<ReviewInfo>, std::optional<ReviewError>)> done) {
    {
        std::lock_guard lock(mutex_);
        // Counted when the call is made, so requests that later fail for lack of a network are
        // included.
        ++requests_;
    }
    worker_->post(dice_.latency(), [this, done = std::move(done)] {
        if (!network_.online()) {
            note("request failed: no network connection");
            if (done) done(std::nullopt, ReviewError{"No network connection."});
            return;
        }
        ReviewInfo info;
        {
            std::lock_guard lock(mutex_);
            info.id = nextInfo_++;
            // Remembered so that launchReviewFlow can tell an issued id from an unknown or spent
            // one.
            issued_.push_back(info.id);
        }
        note("requested");
        if (done) done(info, std::nullopt);
    });
}

void ReviewSdk::launchReviewFlow(const ReviewInfo& info,
                                 std::function<void(std::optional<ReviewError>)> done) {
    worker_->post(dice_.latency(), [this, id = info.id, done = std::move(done)] {
        std::optional<ReviewError> error;
        {
            std::lock_guard lock(mutex_);
            auto it = std::find(issued_.begin(), issued_.end(), id);
            if (it == issued_.end())
                error = ReviewError{"The review information is not valid (each is used once)."};
            else if (promptShowing_)
                error = ReviewError{"A review prompt is already showing."};
            else {
                // The id is spent only when the prompt really shows. A launch refused because
                // another prompt is up leaves it valid for a later try.
                issued_.erase(it);
                promptShowing_ = true;
                promptDone_ = done;
            }
        }
        if (error) {
            if (done) done(error);
            return;
        }
        note("shown");
    });
}

bool ReviewSdk::promptShowing() const {
    std::lock_guard lock(mutex_);
    return promptShowing_;
}

// Clears the flag and takes the callback under one lock, so a prompt closes once and its callback
// is posted once; a second close gets false.
bool ReviewSdk::closePrompt(const std::string& what) {
    std::function<void(std::optional<ReviewError>)> done;
    {
        std::lock_guard lock(mutex_);
        if (!promptShowing_) return false;
        promptShowing_ = false;
        done = std::move(promptDone_);
    }
    note(what);
    // The flow ends the same way whatever the player did.
    worker_->post(dice_.latency(), [done = std::move(done)] {
        if (done) done(std::nullopt);
    });
    return true;
}

bool ReviewSdk::ratePrompt(int stars) {
    // A rating outside 1 to 5, such as 0 or 6, is refused before anything changes, so the prompt
    // stays open.
    if (stars < 1 || stars > 5) return false;
    return closePrompt("rated " + std::to_string(stars));
}

bool ReviewSdk::dismissPrompt() {
    return closePrompt("dismissed");
}

std::vector<ReviewRecord> ReviewSdk::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

int ReviewSdk::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace engine
