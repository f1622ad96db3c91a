/*
 * Takes the player's consent from an information update, through a form, to a stored answer. A
 * successful update sets the status to Required or Obtained according to answer_, and only
 * Required raises the form. The form's callback then waits in formDone_ until acceptConsent or
 * declineConsent reaches answerForm, which saves the answer and posts the callback to the worker.
 * mutex_ guards the state shared by callers and worker, and is released before callbacks run or
 * the file is written.
 */
#include "engine/services/consent_sdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

const char* consentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "unknown";
        case ConsentStatus::NotRequired:
            return "not required";
        case ConsentStatus::Required:
            return "required";
        case ConsentStatus::Obtained:
            return "obtained";
    }
    return "";
}

namespace {
// The two words must match those readFile looks for; None gives an empty text, which readFile
// would not accept as an answer.
const char* answerText(ConsentAnswer a) {
    return a == ConsentAnswer::Granted ? "granted" : a == ConsentAnswer::Denied ? "denied" : "";
}

// Opens the path anew just to flush it to disk, which lets the same helper serve a regular file
// and, with O_DIRECTORY, a directory.
bool syncFd(const fs::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

ConsentSdk::ConsentSdk(Engine& engine, const ServiceSettings& settings, Network& network,
                       fs::path file)
    : engine_(engine),
      settings_(settings),
      network_(network),
      file_(std::move(file)),
      dice_(settings.seed ^ 0xc025e, settings.adsLatency, settings.latencyJitter) {
    // A forced mode skips the file, so a remembered answer does not override it. Error mode still
    // reads the file, and canRequestAds can then be true although updates fail.
    if (settings_.consent == ConsentMode::Granted)
        answer_ = ConsentAnswer::Granted;
    else if (settings_.consent == ConsentMode::Denied)
        answer_ = ConsentAnswer::Denied;
    else
        readFile();
    worker_ = std::make_unique<SdkWorker>("consent", settings.timing);
}

ConsentSdk::~ConsentSdk() {
    worker_.reset();
}

void ConsentSdk::readFile() {
    if (file_.empty()) return;
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::ifstream in(file_);
    // Parsing without exceptions turns an empty or broken file into a discarded value. That is not
    // an object, so it ends in the log line below with answer_ still None.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::string a = j.is_object() && j.contains("answer") && j["answer"].is_string()
                        ? j["answer"].get<std::string>()
                        : "";
    if (a == "granted")
        answer_ = ConsentAnswer::Granted;
    else if (a == "denied")
        answer_ = ConsentAnswer::Denied;
    else
        logLine("consent: " + file_.string() + " is not a consent answer; the form asks again");
}

// Writes a temporary file beside the target and renames it over, so a failure before the rename
// leaves the previous answer intact. With no file set there is nothing to store, and that counts
// as success.
bool ConsentSdk::writeFile(ConsentAnswer answer, std::string& error) {
    if (file_.empty()) return true;
    nlohmann::json j = {{"answer", answerText(answer)}, {"time", engine_.now().iso()}};
    fs::path tmp = file_;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(2) << "\n";
        out.flush();
        if (!out) {
            error = "cannot write " + tmp.string();
            return false;
        }
    }
    // The contents have to reach the disk before the rename; otherwise a power loss could leave
    // the final name on an incomplete file.
    if (!syncFd(tmp, O_RDONLY)) {
        error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, file_, ec);
    if (ec) {
        error = "cannot replace " + file_.string() + ": " + ec.message();
        // The message is built first because this call overwrites ec.
        fs::remove(tmp, ec);
        return false;
    }
    // Syncing the directory makes the rename itself durable. The result is ignored because the new
    // file is already in place. A bare file name has an empty parent path, hence the ".".
    syncFd(file_.parent_path().empty() ? fs::path(".") : file_.parent_path(),
           O_RDONLY | O_DIRECTORY);
    return true;
}

void ConsentSdk::requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          std::function<void(std::optional<FormError>)> done) {
    {
        std::lock_guard lock(mutex_);
        lastParameters_ = parameters;
    }
    worker_->post(dice_.latency(), [this, done = std::move(done)] {
        std::optional<FormError> error;
        // A failed update leaves updated_ and status_ as they were, so an earlier success still
        // counts.
        if (settings_.consent == ConsentMode::Error)
            error = FormError{1, "The consent information could not be updated."};
        else if (!network_.online())
            error = FormError{2, "No network connection."};
        else {
            std::lock_guard lock(mutex_);
            updated_ = true;
            // Obtained means that the player has answered, not agreed: Denied gives it too.
            // Whether ads may be requested is decided by canRequestAds, which looks for Granted.
            status_ =
                answer_ == ConsentAnswer::None ? ConsentStatus::Required : ConsentStatus::Obtained;
        }
        if (done) done(error);
    });
}

// Depends on the answer alone, so a remembered Granted counts even before the first update.
bool ConsentSdk::canRequestAds() const {
    std::lock_guard lock(mutex_);
    return answer_ == ConsentAnswer::Granted;
}

ConsentStatus ConsentSdk::consentStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

ConsentAnswer ConsentSdk::answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

void ConsentSdk::loadAndShowConsentFormIfRequired(
    std::function<void(std::optional<FormError>)> done) {
    worker_->post(dice_.latency(), [this, done = std::move(done)] {
        std::optional<FormError> error;
        {
            std::lock_guard lock(mutex_);
            if (!updated_)
                error = FormError{3, "The consent information has not been updated."};
            else if (status_ != ConsentStatus::Required) {
                // Nothing to ask: done at once.
            } else if (formShowing_)
                error = FormError{4, "A consent form is already showing."};
            else if (!network_.online())
                error = FormError{2, "No network connection."};
            else {
                // The form is now up and done is deliberately not called here: it is parked in
                // formDone_ for answerForm to send on.
                formShowing_ = true;
                formDone_ = done;
                return;
            }
        }
        if (done) done(error);
    });
}

bool ConsentSdk::formShowing() const {
    std::lock_guard lock(mutex_);
    return formShowing_;
}

bool ConsentSdk::acceptConsent() {
    return answerForm(ConsentAnswer::Granted);
}

bool ConsentSdk::declineConsent() {
    return answerForm(ConsentAnswer::Denied);
}

bool ConsentSdk::answerForm(ConsentAnswer answer) {
    std::function<void(std::optional<FormError>)> done;
    {
        std::lock_guard lock(mutex_);
        // The flag is tested and cleared under one lock, so of two answers arriving together only
        // the first is taken and the other gets false.
        if (!formShowing_) return false;
        formShowing_ = false;
        answer_ = answer;
        status_ = ConsentStatus::Obtained;
        done = std::move(formDone_);
    }
    std::string why;
    std::optional<FormError> error;
    if (!writeFile(answer, why)) {
        // The answer holds for this run; the form will ask again next time.
        logLine("consent: " + why);
        error = FormError{5, "The answer could not be stored: " + why};
    }
    // Posted, not called directly, so the callback runs on the SDK thread whichever thread gave
    // the answer.
    worker_->post(dice_.latency(), [done = std::move(done), error] {
        if (done) done(error);
    });
    return true;
}

// Clearing updated_ means that the form needs a new successful update before it can show again.
void ConsentSdk::reset() {
    {
        std::lock_guard lock(mutex_);
        answer_ = ConsentAnswer::None;
        status_ = ConsentStatus::Unknown;
        updated_ = false;
    }
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing.
    if (!file_.empty()) fs::remove(file_, ec);
}

std::optional<ConsentRequestParameters> ConsentSdk::lastRequestParameters() const {
    std::lock_guard lock(mutex_);
    return lastParameters_;
}

}  // namespace engine
