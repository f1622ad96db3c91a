/*
 * Gives the scenario runner a quit step and an ads section for its dump. The section merges two
 * sources: the ad SDK's inspector, and the game's AdManager, whose per-instance values are left
 * out while no instance exists. The quit step reports a wrong argument or a second quit by
 * throwing ScenarioFailure.
 */
#include "game/app_scenario_steps.h"

#include "engine/core/engine.h"
#include "engine/harness/scenario.h"
#include "engine/services/ads_sdk.h"
#include "game/AdManager.h"

namespace game {

namespace {

using nlohmann::json;

// The same strings serve as keys under formats and as values in shown and onScreen, so a reader of
// the dump can match them; change one and all three places change.
const char* formatKey(engine::AdFormat format) {
    switch (format) {
        case engine::AdFormat::Banner:
            return "banner";
        case engine::AdFormat::Interstitial:
            return "interstitial";
        case engine::AdFormat::Rewarded:
            return "rewarded";
        case engine::AdFormat::AppOpen:
            return "appOpen";
    }
    return "";
}

const char* childDirectedName(engine::TagForChildDirectedTreatment tag) {
    switch (tag) {
        case engine::TagForChildDirectedTreatment::Unspecified:
            return "unspecified";
        case engine::TagForChildDirectedTreatment::False:
            return "false";
        case engine::TagForChildDirectedTreatment::True:
            return "true";
    }
    return "";
}

// The app quits as the player closing it would: the quit hooks run (the end-of-run report).
void quitStep(engine::ScenarioRunner& run, const json& step) {
    // Compared with the JSON boolean itself, so 1 or the string "true" is refused as well as
    // false.
    if (step["quit"] != true)
        throw engine::ScenarioFailure("quit expects true, found " + step["quit"].dump());
    engine::Engine& e = run.engine();
    if (e.quitRequested()) throw engine::ScenarioFailure("quit: the app has already quit");
    e.requestQuit();
    // With a quit requested, run() only delivers the quit hooks.
    e.run();
}

}  // namespace

json adsDump(engine::Engine& engine) {
    engine::AdsSdk& sdk = engine::AdsSdk::of(engine);
    const engine::AdInspectorState state = sdk.inspector();
    AdManager* ad = AdManager::instance.get();

    json out = json::object();
    // The call status is a static atomic, so it can be reported without an AdManager instance.
    out["initialization"] = std::string(engine::enumName(AdManager::mobileAdInitCallStatus.load()));
    out["sdkStarted"] = state.initialized;
    out["requestConfiguration"] = {
        {"maxAdContentRating", engine::contentRatingName(state.configuration.maxAdContentRating)},
        {"tagForChildDirectedTreatment",
         childDirectedName(state.configuration.tagForChildDirectedTreatment)}};
    json formats = json::object();
    for (const auto& row : state.rows) {
        json f = {{"unitId", row.unitId},
                  {"state", engine::adStateName(row.state)},
                  {"loads", sdk.loadCount(row.format)}};
        // Optional values are left out instead of written empty, so a key's presence in the dump
        // carries meaning.
        if (!row.detail.empty()) f["detail"] = row.detail;
        if (ad) {
            switch (row.format) {
                case engine::AdFormat::Banner:
                    f["loaded"] = ad->bannerLoadFlag.load();
                    f["height"] = ad->bannerHeight.load();
                    break;
                case engine::AdFormat::Interstitial:
                    f["ready"] = ad->EnableInterstitialAd();
                    break;
                case engine::AdFormat::Rewarded:
                    f["ready"] = ad->EnableRewardAd();
                    break;
                case engine::AdFormat::AppOpen:
                    f["ready"] = ad->IsAppOpenAdAvailable();
                    // Written whenever an expiry is known, whatever ready says.
                    if (auto expiry = ad->appOpenExpiry()) f["expires"] = expiry->iso();
                    break;
            }
        }
        // Keyed by format: a second row of the same format would replace the first.
        formats[formatKey(row.format)] = f;
    }
    out["formats"] = formats;
    // Starts as an array, so shown is an empty list and not null when nothing was shown or there
    // is no AdManager.
    json shown = json::array();
    if (ad)
        for (const auto& s : ad->shownAds()) {
            json entry = {{"format", formatKey(s.format)}, {"unitId", s.unitId}};
            if (!s.error.empty()) entry["error"] = s.error;
            shown.push_back(entry);
        }
    out["shown"] = shown;
    // Present only while the SDK reports a full-screen ad.
    if (auto screen = sdk.fullScreen()) out["onScreen"] = formatKey(screen->format);
    return out;
}

void addAppScenarioSteps(engine::ScenarioRunner& runner) {
    runner.addStep("quit", quitStep);
    runner.addDumpSection("ads", adsDump);
}

}  // namespace game
