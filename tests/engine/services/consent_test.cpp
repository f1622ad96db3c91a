/*
 * Exercises the consent SDK through its callbacks and through the file it keeps, consent.json. The
 * helper step() plays one consent round and returns the error texts, while start() begins a new
 * run that picks up the earlier answer from the same directory. Tests that check memory therefore
 * call start(), step() and start() again. Others force an outcome through the settings, damage the
 * file beforehand, or call the form out of turn.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/storage/settings_store.h"
#include "services_fixture.h"

using namespace engine;
using services_test::ServicesTest;

namespace {

class Consent : public ServicesTest {
  protected:
    // Runs the consent step as the game does: update, then the form if ads cannot be requested.
    // Returns the error texts seen ("" for none), in order.
    std::vector<std::string> step(bool answerForm, bool accept) {
        // The length tells how far the round got. An update that fails, or that already allows
        // ads, leaves one entry; a round that goes on to the form leaves two, so a first run with
        // an accepted form gives two empty strings.
        std::vector<std::string> seen;
        std::atomic<bool> finished = false;
        std::atomic<bool> offMain = true;
        consent().requestConsentInfoUpdate({true}, [&](std::optional<FormError> e) {
            if (onMain()) offMain = false;
            seen.push_back(e ? e->message : "");
            if (e || consent().canRequestAds()) {
                finished = true;
                return;
            }
            consent().loadAndShowConsentFormIfRequired([&](std::optional<FormError> f) {
                if (onMain()) offMain = false;
                seen.push_back(f ? f->message : "");
                finished = true;
            });
        });
        // The cap of 600 frames turns a callback that never comes into a failed expectation below
        // instead of an endless loop.
        for (int i = 0; i < 600 && !finished; ++i) {
            frames(1);
            // With answerForm false an appearing form is left open, the round never finishes, and
            // the test fails. That is how callers prove that no form came up.
            if (consent().formShowing() && answerForm) {
                EXPECT_TRUE(accept ? consent().acceptConsent() : consent().declineConsent());
            }
        }
        EXPECT_TRUE(finished);
        EXPECT_TRUE(offMain);
        return seen;
    }
    nlohmann::json file() {
        std::ifstream in(dir() / "consent.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
};

TEST_F(Consent, TheFirstRunAsksOnceAndTheAnswerIsKeptInTheSdksOwnFile) {
    start();
    EXPECT_FALSE(consent().canRequestAds());
    EXPECT_EQ(step(true, true), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(consent().canRequestAds());
    EXPECT_EQ(consent().consentStatus(), ConsentStatus::Obtained);
    ASSERT_TRUE(consent().lastRequestParameters());
    EXPECT_TRUE(consent().lastRequestParameters()->tagForUnderAgeOfConsent);
    EXPECT_EQ(file()["answer"], "granted");
    EXPECT_EQ(file()["time"].get<std::string>().substr(0, 16), "2024-05-01T12:00");
    // No temporary file may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir() / "consent.json.tmp"));
    // Not a stored setting of the game.
    EXPECT_TRUE(SettingsStore::of(engine()).all().empty());

    // The next run: no form, ads at once.
    start();
    EXPECT_TRUE(consent().canRequestAds());  // the last status, before any update
    // Sums the frames on which a form was up. Looking after every frame catches even a form that
    // shows briefly.
    int formsSeen = 0;
    consent().requestConsentInfoUpdate(
        {true}, [&](auto) { consent().loadAndShowConsentFormIfRequired([](auto) {}); });
    for (int i = 0; i < 120; ++i) {
        frames(1);
        formsSeen += consent().formShowing();
    }
    EXPECT_EQ(formsSeen, 0);
    EXPECT_TRUE(consent().canRequestAds());
}

TEST_F(Consent, DecliningIsRememberedAndAdsMayNotBeRequested) {
    start();
    EXPECT_EQ(step(true, false), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(consent().canRequestAds());
    EXPECT_EQ(consent().answer(), ConsentAnswer::Denied);
    start();
    // Ads are still refused, so the round goes on to the form call, which ends without an error
    // because the question was already answered with no.
    EXPECT_EQ(step(false, false), (std::vector<std::string>{"", ""}));  // no form shows
    EXPECT_EQ(consent().answer(), ConsentAnswer::Denied);
    // Forgetting removes the file too, so the next start() finds no answer and is back at None.
    consent().reset();
    EXPECT_FALSE(std::filesystem::exists(dir() / "consent.json"));
    start();
    EXPECT_EQ(consent().answer(), ConsentAnswer::None);
}

// One forced setup and its expected result: update_fails says whether the first callback carries
// an error, can_request_ads what holds once the round is over.
struct ModeCase {
    const char* name;
    ConsentMode mode;
    bool offline;
    bool update_fails;
    bool can_request_ads;
};

class ConsentModes : public Consent, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ConsentModes, WhatTheUpdateAnswersAndWhetherAdsMayBeRequested) {
    const ModeCase& c = GetParam();
    ServiceSettings s;
    s.consent = c.mode;
    s.offline = c.offline;
    start(s);
    auto seen = step(false, false);
    ASSERT_FALSE(seen.empty());
    // An empty first entry means the update succeeded. For "denied" it is empty, matching
    // update_fails false, although ads stay refused.
    EXPECT_EQ(!seen[0].empty(), c.update_fails) << seen[0];
    EXPECT_EQ(consent().canRequestAds(), c.can_request_ads);
    EXPECT_FALSE(consent().formShowing());
    // Neither a forced answer nor a failed update may be written down as if the player had chosen
    // it.
    EXPECT_FALSE(std::filesystem::exists(dir() / "consent.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentModes,
    ::testing::Values(ModeCase{"granted", ConsentMode::Granted, false, false, true},
                      ModeCase{"denied", ConsentMode::Denied, false, false, false},
                      ModeCase{"error", ConsentMode::Error, false, true, false},
                      ModeCase{"offline", ConsentMode::Ask, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Consent, AnUpdateErrorKeepsTheAnswerOfAnEarlierRun) {
    start();
    step(true, true);
    ServiceSettings s;
    s.consent = ConsentMode::Error;
    start(s);
    auto seen = step(false, false);
    // One entry only: the update error ends the round before the form is tried.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].empty());
    // The permission comes from the first run's stored answer, which the failed update must not
    // clear.
    EXPECT_TRUE(consent().canRequestAds());
}

TEST_F(Consent, ADamagedFileAsksAgain) {
    {
        // The inner scope closes the stream, so the text is on disk before start() reads it. It is
        // damaged by lacking its closing brace.
        std::ofstream out(dir() / "consent.json");
        out << "{\"answer\": 7";
    }
    // Only start() is captured, so the complaint naming the file must come while the service
    // starts, not at the first update.
    testing::internal::CaptureStderr();
    start();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("consent.json"), std::string::npos);
    EXPECT_EQ(consent().answer(), ConsentAnswer::None);
    step(true, true);
    EXPECT_EQ(file()["answer"], "granted");
}

TEST_F(Consent, TheFormNeedsAnUpdateFirstAndAnswersOnlyWhileItShows) {
    start();
    EXPECT_FALSE(consent().acceptConsent());
    // Written by the callback before done is set, so it is read only after done has been asserted.
    std::optional<FormError> error;
    std::atomic<bool> done = false;
    consent().loadAndShowConsentFormIfRequired([&](std::optional<FormError> e) {
        error = e;
        done = true;
    });
    seconds(1);
    ASSERT_TRUE(done);
    ASSERT_TRUE(error);
    EXPECT_FALSE(consent().formShowing());
}

}  // namespace
