#pragma once
// The user-consent SDK simulator: a consent-information update answered on the SDK's thread,
// whether ads may be requested, and a consent form the engine shows on first run.
//
// The player's answer is kept in the SDK's own file, consent.json in the data directory
// (written to a temporary file and renamed over), never in the game's stored settings.
// --consent ask (default): the form asks once and the answer is remembered; granted/denied: a
// device that already answered; error: every update fails (a remembered answer still counts,
// as the phone SDK keeps its last status). Declining means ads may not be requested.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/datetime.h"
#include "engine/services/services.h"

namespace engine {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
enum class ConsentAnswer { None, Granted, Denied };
const char* consentStatusName(ConsentStatus status);

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

struct FormError {
    int code = 0;
    std::string message;
};

class ConsentSdk {
  public:
    static ConsentSdk& of(Engine& engine);
    // file: where the answer lives (empty: kept in memory only).
    ConsentSdk(Engine& engine, const ServiceSettings& settings, Network& network,
               std::filesystem::path file);
    ~ConsentSdk();
    ConsentSdk(const ConsentSdk&) = delete;
    ConsentSdk& operator=(const ConsentSdk&) = delete;

    // done is called on the SDK thread after the latency, with an error or none.
    void requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  std::function<void(std::optional<FormError>)> done);
    // Any thread.
    bool canRequestAds() const;
    ConsentStatus consentStatus() const;
    ConsentAnswer answer() const;
    // Shows the form if the last update said one is required; done is called on the SDK
    // thread once the player has answered (or at once when no form is needed).
    void loadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> done);

    // The form on screen and the player's answers to it (false when no form shows).
    bool formShowing() const;
    bool acceptConsent();
    bool declineConsent();

    // Forgets the answer and removes the file (the next run asks again).
    void reset();
    // The parameters of the last update (none before the first).
    std::optional<ConsentRequestParameters> lastRequestParameters() const;
    const std::filesystem::path& file() const { return file_; }
    SdkWorker& worker() { return *worker_; }

  private:
    bool answerForm(ConsentAnswer answer);
    bool writeFile(ConsentAnswer answer, std::string& error);
    void readFile();

    Engine& engine_;
    const ServiceSettings settings_;
    Network& network_;
    const std::filesystem::path file_;
    SdkDice dice_;
    mutable std::mutex mutex_;
    ConsentAnswer answer_ = ConsentAnswer::None;
    ConsentStatus status_ = ConsentStatus::Unknown;
    bool updated_ = false;
    std::optional<ConsentRequestParameters> lastParameters_;
    bool formShowing_ = false;
    std::function<void(std::optional<FormError>)> formDone_;
    std::unique_ptr<SdkWorker> worker_;  // last: stops first
};

}  // namespace engine
