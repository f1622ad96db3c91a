/*
 * Plays the user's part towards the simulated ad, consent, review and network services, and lets a
 * scenario read their state. A step that answers something first checks its word, then runs frames
 * until the thing is on screen, acts on it and runs one more frame. The next_load, reward_notice
 * and offline steps change a setting and run no frame themselves. References read the current
 * state without running a frame and give nullopt for a name they do not know. Bad values, waits
 * that run out and actions that are not possible end in ScenarioFailure.
 */
#include "engine/platform/services_scenario.h"

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/harness/scenario.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_sdk.h"
#include "engine/services/browser.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/review_sdk.h"

namespace engine {

namespace {

using nlohmann::json;

// Frames until ready() holds, at most `timeout` seconds (the step's "timeout", else 10 s).
void waitFor(ScenarioRunner& r, const json& step, const std::function<bool()>& ready,
             const std::string& what) {
    double timeout = step.contains("timeout")
                         ? ScenarioRunner::secondsValue(step["timeout"], "timeout", "expects")
                         : 10.0;
    // The deadline is counted in the engine's game time. With the default, a wait that starts at 3
    // s gives up once gameTime() reaches 13 s.
    double end = r.engine().time().gameTime() + timeout;
    // ready() is tested before the deadline: something already on screen costs no frame, and what
    // appears in the very last frame still counts.
    while (!ready()) {
        if (r.engine().time().gameTime() >= end)
            throw ScenarioFailure(what + " did not show within " +
                                  (step.contains("timeout") ? step["timeout"].dump() : "10") +
                                  " s");
        r.frame();
    }
}

// Returns the step's word if it is in `allowed`, otherwise throws with the choices joined by '|',
// as in "accept|decline". The match is exact, case included, and a value that is not a string
// matches nothing. The key must be in the step, since operator[] on a const json does not check
// for a missing one.
std::string word(const json& step, const char* key, std::initializer_list<const char*> allowed) {
    const json& v = step[key];
    std::string list;
    for (const char* a : allowed) {
        if (v.is_string() && v.get<std::string>() == a) return a;
        if (!list.empty()) list += '|';
        list += a;
    }
    throw ScenarioFailure(std::string(key) + " expects " + list + ", found " + v.dump());
}

void consentStep(ScenarioRunner& r, const json& step) {
    // Checked before the wait, so a misspelt answer fails at once and not after the timeout.
    std::string answer = word(step, "consent", {"accept", "decline"});
    ConsentSdk& c = ConsentSdk::of(r.engine());
    waitFor(
        r, step, [&] { return c.formShowing(); }, "the consent form");
    answer == "accept" ? c.acceptConsent() : c.declineConsent();
    r.frame();
}

// Waits for a full-screen ad of whichever format, then tries the action on it.
void adStep(ScenarioRunner& r, const json& step) {
    std::string action = word(step, "ad", {"finish", "skip", "close", "click"});
    AdsSdk& ads = AdsSdk::of(r.engine());
    waitFor(
        r, step, [&] { return ads.fullScreen().has_value(); }, "a full-screen ad");
    bool done = true;
    // Finishing takes two calls in this order, the countdown first and then the close; the close
    // alone decides whether the step succeeded. A plain "close" leaves the countdown as it is.
    if (action == "finish") {
        ads.finishCountdown();
        done = ads.closeFullScreen();
    } else if (action == "skip") {
        done = ads.skipFullScreen();
    } else if (action == "close") {
        done = ads.closeFullScreen();
    } else {
        done = ads.clickFullScreen();
    }
    // A refused action fails the scenario here, before the closing frame runs.
    if (!done) throw ScenarioFailure("the " + action + " of the ad on screen is not possible now");
    r.frame();
}

void reviewStep(ScenarioRunner& r, const json& step) {
    const json& v = step["review"];
    bool dismiss = v.is_string() && v.get<std::string>() == "dismiss";
    // Whole numbers only: 5 passes, while 0, 6 and 4.0 fail, the last because it parses as
    // floating point. The range is tested as long long, so a huge number is refused before
    // get<int>() could narrow it.
    if (!dismiss && !(v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= 5))
        throw ScenarioFailure("review expects \"dismiss\" or stars 1..5, found " + v.dump());
    ReviewSdk& review = ReviewSdk::of(r.engine());
    waitFor(
        r, step, [&] { return review.promptShowing(); }, "the review prompt");
    dismiss ? review.dismissPrompt() : review.ratePrompt(v.get<int>());
    r.frame();
}

void inspectorStep(ScenarioRunner& r, const json& step) {
    // Called for its check alone; with one allowed word the result tells nothing new.
    word(step, "inspector", {"close"});
    AdsSdk& ads = AdsSdk::of(r.engine());
    waitFor(
        r, step, [&] { return ads.inspector().open; }, "the ad inspector");
    ads.closeAdInspector();
    r.frame();
}

// What the "show" step keeps alive: the banner views it made.
struct Shown {
    // The runner's "show" step owns this list through a shared_ptr, so a view outlives the call
    // that made it. Nothing takes views out: showing a banner twice holds two.
    std::vector<std::shared_ptr<BannerView>> banners;
};

// Loads a test ad and shows it once it has loaded. The result comes through a callback, so a
// failed load is only logged and does not fail the step. `ads` is captured by reference and has to
// outlive the load.
template <class Ad>
void loadAndShow(AdsSdk& ads, const char* unit, std::function<void(Ad&)> show) {
    Ad::load(ads, unit, {}, [&ads, show](std::shared_ptr<Ad> ad, std::optional<AdError> error) {
        if (!ad) {
            logLine("show: the test ad did not load: " + (error ? error->toString() : ""));
            return;
        }
        // The task holds its own shared_ptr, which keeps the ad alive until the main thread gets
        // to it, after this callback has returned.
        ads.runOnMainThread([ad, show] { show(*ad); });
    });
}

// Starts the request and runs one frame. A later "ad", "consent", "review" or "inspector" step
// does the waiting.
void showStep(ScenarioRunner& r, Shown& shown, const json& step) {
    std::string what =
        word(step, "show",
             {"interstitial", "rewarded", "app open", "banner", "consent", "review", "inspector"});
    Engine& e = r.engine();
    AdsSdk& ads = AdsSdk::of(e);
    if (what == "interstitial") {
        loadAndShow<InterstitialAd>(ads, "test-interstitial",
                                    [](InterstitialAd& ad) { ad.show(); });
    } else if (what == "rewarded") {
        loadAndShow<RewardedAd>(ads, "test-rewarded",
                                [](RewardedAd& ad) { ad.show([](const Reward&) {}); });
    } else if (what == "app open") {
        loadAndShow<AppOpenAd>(ads, "test-app-open", [](AppOpenAd& ad) { ad.show(); });
    } else if (what == "banner") {
        auto view = ads.createBannerView("test-banner", AdSize{AdSize::kFullWidth, 0, true},
                                         AdPosition::Bottom);
        view->loadAd();
        shown.banners.push_back(std::move(view));
    } else if (what == "consent") {
        ConsentSdk& c = ConsentSdk::of(e);
        // The form is asked for inside the update's callback, because it must follow a successful
        // update. An error of the form itself is ignored.
        c.requestConsentInfoUpdate({}, [&c](std::optional<FormError> error) {
            if (error) {
                logLine("show: the consent update failed: " + error->message);
                return;
            }
            c.loadAndShowConsentFormIfRequired([](std::optional<FormError>) {});
        });
    } else if (what == "review") {
        ReviewSdk& rv = ReviewSdk::of(e);
        // Launching needs the ReviewInfo that the request hands over, so it happens in the
        // request's callback.
        rv.requestReviewFlow(
            [&rv](std::optional<ReviewInfo> info, std::optional<ReviewError> error) {
                if (!info) {
                    logLine("show: the review request failed: " + (error ? error->message : ""));
                    return;
                }
                rv.launchReviewFlow(*info, [](std::optional<ReviewError>) {});
            });
    } else {
        // The inspector is opened only after initialization, at once or from its callback. The
        // callback copies `open`, since this function may have returned by then.
        auto open = [&ads] { ads.openAdInspector([](std::optional<AdError>) {}); };
        if (ads.initialized())
            open();
        else
            ads.initialize([open](std::optional<InitializationStatus>) { open(); });
    }
    r.frame();
}

// A JSON null and nullopt differ: null means the name is known but no full-screen ad is showing,
// nullopt that there is no such reference.
std::optional<json> adsRef(Engine& e, const std::string& what) {
    AdsSdk& ads = AdsSdk::of(e);
    if (what == "showing") {
        auto s = ads.fullScreen();
        return s ? json(adFormatName(s->format)) : json(nullptr);
    }
    if (what == "countdown") {
        auto s = ads.fullScreen();
        return s ? json(s->secondsLeft) : json(nullptr);
    }
    if (what == "banner") {
        // The height of the first banner in the list, or 0 when there is none.
        auto b = ads.banners();
        return json(b.empty() ? 0.0f : b.front().height);
    }
    if (what == "inspector") return json(ads.inspector().open);
    return std::nullopt;
}

std::optional<json> consentRef(Engine& e, const std::string& what) {
    ConsentSdk& c = ConsentSdk::of(e);
    if (what == "form") return json(c.formShowing());
    // Null until the user has answered. The values read "granted" and "denied", not the step's
    // words "accept" and "decline".
    if (what == "answer") {
        ConsentAnswer a = c.answer();
        return a == ConsentAnswer::None      ? json(nullptr)
               : a == ConsentAnswer::Granted ? json("granted")
                                             : json("denied");
    }
    return std::nullopt;
}

std::optional<json> reviewRef(Engine& e, const std::string& what) {
    ReviewSdk& r = ReviewSdk::of(e);
    if (what == "prompt") return json(r.promptShowing());
    if (what == "requests") return json(r.requestCount());
    return std::nullopt;
}

// Lists the logged events in the order events() gives them. Their params pass through text, dump()
// and then parse(), to become plain nlohmann values.
json analyticsDump(Engine& e) {
    json out = json::array();
    for (auto& ev : AnalyticsSdk::of(e).events())
        out.push_back({{"event", ev.name}, {"params", json::parse(ev.params.dump())}});
    return out;
}

// {"next_load": {"rewarded": "fail", "banner": "fill"}}: the formats' next loads answer so.
void nextLoadStep(ScenarioRunner& r, const json& step) {
    const json& v = step["next_load"];
    static const std::pair<const char*, AdFormat> formats[] = {
        {"banner", AdFormat::Banner},
        {"interstitial", AdFormat::Interstitial},
        {"rewarded", AdFormat::Rewarded},
        {"app open", AdFormat::AppOpen}};
    if (!v.is_object() || v.empty())
        throw ScenarioFailure(
            "next_load expects {FORMAT: \"fill\"|\"fail\"} with banner, interstitial, "
            "rewarded or app open, found " +
            v.dump());
    // Everything is checked before anything is applied. With {"banner": "fill", "rewarded":
    // "maybe"} the step throws and the banner's next load is not forced either.
    std::vector<std::pair<AdFormat, bool>> asked;
    for (auto& [name, answer] : v.items()) {
        // Points into the static table, so it stays valid after the search loop; null afterwards
        // means the name is unknown.
        const AdFormat* format = nullptr;
        for (auto& [n, f] : formats)
            if (name == n) format = &f;
        if (!format) throw ScenarioFailure("next_load: no ad format \"" + name + "\"");
        if (!answer.is_string() || (answer != "fill" && answer != "fail"))
            throw ScenarioFailure("next_load: " + name + " expects \"fill\" or \"fail\", found " +
                                  answer.dump());
        asked.push_back({*format, answer == "fill"});
    }
    for (auto& [format, fills] : asked) AdsSdk::of(r.engine()).forceNextLoad(format, fills);
}

// {"reward_notice": S}: a rewarded ad's reward notice comes S seconds after its closed notice
// (before it when S is negative); null: at the end of the countdown again.
void rewardNoticeStep(ScenarioRunner& r, const json& step) {
    const json& v = step["reward_notice"];
    // Null is let through first because it is a valid value here. The limit applies to the size of
    // the number, so negative offsets down to -kMaxSeconds pass.
    if (!v.is_null() &&
        !(v.is_number() && std::abs(v.get<double>()) <= ScenarioRunner::kMaxSeconds))
        throw ScenarioFailure("reward_notice expects seconds or null, found " + v.dump());
    AdsSdk::of(r.engine())
        .setRewardNoticeOffset(v.is_null() ? std::nullopt : std::optional(v.get<double>()));
}

// {"pause": true|false}: the app goes to the background or comes back, as when the window
// loses or regains focus; one frame runs.
void pauseStep(ScenarioRunner& r, const json& step) {
    const json& v = step["pause"];
    if (!v.is_boolean()) throw ScenarioFailure("pause expects true or false, found " + v.dump());
    r.engine().setPaused(v.get<bool>());
    r.frame();
}

// {"offline": true|false}: the network goes away or comes back.
void offlineStep(ScenarioRunner& r, const json& step) {
    const json& v = step["offline"];
    if (!v.is_boolean()) throw ScenarioFailure("offline expects true or false, found " + v.dump());
    // The step speaks of offline and Network of online, hence the negation.
    Network::of(r.engine()).setOnline(!v.get<bool>());
}

}  // namespace

// Registers everything with the runner. The four steps that call waitFor() name "timeout" as an
// extra key.
void addServiceScenarioSteps(ScenarioRunner& runner) {
    runner.addStep("next_load", nextLoadStep);
    runner.addStep("reward_notice", rewardNoticeStep);
    runner.addStep("pause", pauseStep);
    runner.addStep("offline", offlineStep);
    runner.addStep("consent", consentStep, {"timeout"});
    runner.addStep("ad", adStep, {"timeout"});
    runner.addStep("review", reviewStep, {"timeout"});
    runner.addStep("inspector", inspectorStep, {"timeout"});
    // The step's function lives on in the runner after this call returns, so the list is shared
    // with it and not a local.
    auto shown = std::make_shared<Shown>();
    runner.addStep("show", [shown](ScenarioRunner& r, const json& s) { showStep(r, *shown, s); });
    runner.addRef("ads:", adsRef);
    runner.addRef("consent:", consentRef);
    runner.addRef("review:", reviewRef);
    runner.addRef("browser:", [](Engine& e, const std::string& what) -> std::optional<json> {
        if (what == "opened") return json(Browser::of(e).opened());
        return std::nullopt;
    });
    runner.addRef("network:", [](Engine& e, const std::string& what) -> std::optional<json> {
        if (what == "online") return json(Network::of(e).online());
        return std::nullopt;
    });
    runner.addDumpSection("analytics", analyticsDump);
}

}  // namespace engine
