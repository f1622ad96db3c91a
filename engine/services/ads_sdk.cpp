/*
 * Simulates a mobile ads SDK: loads are answered from settings, a seeded dice and the network
 * state, and the notices arrive as delayed tasks on a worker. AdsCore holds the shared state under
 * one mutex; banners and full-screen ads point to it weakly, so their calls do nothing much once
 * the SDK is gone. A full-screen ad is loaded, shown once, counted down by tick(), then closed or
 * skipped, and endShowing() sends the last notices. Callbacks run with the mutex released, so they
 * may call back into the SDK.
 */
#include "engine/services/ads_sdk.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"

namespace engine {

const char* adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded";
        case AdFormat::AppOpen:
            return "App open";
    }
    // Reached by a value outside the enum. Leaving out a default label lets the compiler warn when
    // a new format has no case.
    return "";
}

const char* adStateName(AdState state) {
    switch (state) {
        case AdState::None:
            // Also the state of a banner that was created but not yet asked to load.
            return "not requested";
        case AdState::Loading:
            return "loading";
        case AdState::Loaded:
            return "loaded";
        case AdState::FailedToLoad:
            return "failed to load";
        case AdState::Showing:
            return "showing";
        case AdState::Closed:
            return "closed";
        case AdState::Destroyed:
            return "destroyed";
    }
    return "";
}

const char* contentRatingName(MaxAdContentRating rating) {
    switch (rating) {
        case MaxAdContentRating::Unspecified:
            // No rating set gives an empty text, the same as a value outside the enum.
            return "";
        case MaxAdContentRating::G:
            return "G";
        case MaxAdContentRating::PG:
            return "PG";
        case MaxAdContentRating::T:
            return "T";
        case MaxAdContentRating::MA:
            return "MA";
    }
    return "";
}

std::string AdError::toString() const {
    return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

// Scales the 320 x 50 banner shape to the width, then limits it to 15% of the screen height and to
// 90. Width 411 on a screen 891 high gives 64; turned on its side, width 891 and height 411, it
// gives 139, cut to 61. The minimum of 50 is applied last, so it wins on a low screen: at height
// 300 the cap is 45 and the result 50.
int anchoredAdaptiveHeightDp(int widthDp, int screenHeightDp) {
    int h = int(std::lround(double(std::max(widthDp, 0)) * 50.0 / 320.0));
    int cap = std::min(90, int(std::floor(double(screenHeightDp) * 0.15)));
    return std::max(50, std::min(h, cap));
}

// Pixels per dp, guessed from the shape: a screen at least 1.6 times as long as wide counts as a
// phone 360 dp across, others as a tablet of 768. 1080 x 2400 gives 3 and 1536 x 2048 gives 2.
// Turning the screen changes nothing, and the result is at least 1, even for a size of zero.
double screenDensity(int widthPx, int heightPx) {
    int shortSide = std::max(1, std::min(widthPx, heightPx));
    int longSide = std::max(widthPx, heightPx);
    bool phone = double(longSide) >= 1.6 * double(shortSide);
    return std::max(1.0, double(shortSide) / (phone ? 360.0 : 768.0));
}

// ---- the shared state ------------------------------------------------------------------------

struct AdsCore : std::enable_shared_from_this<AdsCore> {
    // The settings are copied, while the engine and the network are held by reference and must
    // outlive the core. The worker is not made here: the AdsSdk constructor adds it, and post()
    // needs it.
    AdsCore(Engine& e, const ServiceSettings& s, Network& n)
        : engine(e), settings(s), network(n), dice(s.seed ^ 0xad5, s.adsLatency, s.latencyJitter) {}

    Engine& engine;
    const ServiceSettings settings;
    Network& network;
    SdkDice dice;

    // Guards the changing fields below and also the flags inside banners and ads, such as loaded_,
    // shown_ and destroyed_. It is not recursive: the functions named Locked, and endShowing,
    // expect it held and must not take it again.
    mutable std::mutex mutex;
    RequestConfiguration configuration;
    bool initialized = false;
    bool pauseOnBackground = false;
    // Starts at 1, so the id 0 of a fresh Record belongs to no ad.
    std::uint64_t nextId = 1;
    // How many coming shows are still to fail on purpose.
    int failShows = 0;
    std::map<AdFormat, int> loads;
    // Answers chosen for a format's next loads (true: filled), ahead of the fill rate.
    std::map<AdFormat, std::deque<bool>> forcedLoads;
    // Set: the reward notice comes this many seconds after the closed notice (before it when
    // negative) instead of at the end of the countdown.
    std::optional<double> rewardOffset;
    // The row the inspector shows for a format. Its id says which ad may change it.
    struct Record {
        std::uint64_t id = 0;
        std::string unitId;
        AdState state = AdState::None;
        std::string detail;
    };
    std::map<AdFormat, Record> records;
    // Weak, so being listed does not keep a banner alive. createBannerView drops the dead entries.
    std::vector<std::weak_ptr<BannerView>> bannerViews;
    // Holds the ad strongly, so it lives through its showing and its closing notice even if the
    // game lets go of it.
    struct Showing {
        std::shared_ptr<FullScreenAd> ad;
        FullScreenAdState state;
    };
    // At most one full-screen ad is up at a time; while this is set, another show is refused.
    std::optional<Showing> showing;
    bool inspectorOpen = false;
    // Kept from the opening of the inspector until it is closed, which is when it is called.
    std::function<void(std::optional<AdError>)> inspectorDone;
    // Last: stopped first, while everything its tasks use still exists.
    std::unique_ptr<SdkWorker> worker;

    // Draws a new latency for each task. It takes no lock itself, so it can be called with the
    // mutex held or not.
    void post(std::function<void()> task) { worker->post(dice.latency(), std::move(task)); }

    // Locked. What a load will answer, decided when it is asked for.
    std::optional<AdError> loadOutcomeLocked(AdFormat format, const std::string& unitId) {
        // Being offline or having no unit id is checked first and uses up neither a forced answer
        // nor a throw of the dice, so a forced answer waits for the next load that gets this far.
        if (!network.online())
            return AdError{AdError::kNetworkError, "sim.ads", "Network error: no connection."};
        if (unitId.empty())
            return AdError{AdError::kInvalidRequest, "sim.ads", "Invalid request: no ad unit id."};
        // Forced answers are used in the order they were given, and the dice is left alone for
        // them.
        if (auto& forced = forcedLoads[format]; !forced.empty()) {
            bool fills = forced.front();
            forced.pop_front();
            if (!fills) return AdError{AdError::kNoFill, "sim.ads", "No fill."};
            return std::nullopt;
        }
        if (!dice.chance(settings.adsFill)) return AdError{AdError::kNoFill, "sim.ads", "No fill."};
        return std::nullopt;
    }

    // A newer ad of the format owns its row.
    void recordLocked(AdFormat format, std::uint64_t id, AdState state, std::string detail = {}) {
        auto& r = records[format];
        // With banner 3 replaced by banner 5, a late report from 3 must not overwrite the row of
        // 5. A format with no row yet gets an empty one with id 0, which matches nobody.
        if (r.id != id) return;
        r.state = state;
        r.detail = std::move(detail);
    }
    void record(AdFormat format, std::uint64_t id, AdState state, std::string detail = {}) {
        std::lock_guard lock(mutex);
        recordLocked(format, id, state, std::move(detail));
    }
    // Counts the request whatever its outcome and gives the format's row to this ad, so reports
    // from an earlier ad are ignored from here on. An older banner that loads again takes the row
    // back.
    void startLocked(AdFormat format, std::uint64_t id, const std::string& unitId) {
        ++loads[format];
        records[format] = {id, unitId, AdState::Loading, {}};
    }

    // Uses the configured size while there is no screen or it has no size yet, so that density and
    // banner sizes can be worked out early.
    void screenSize(int& w, int& h) const {
        if (Screen* s = Screen::of(engine); s && s->width() > 0 && s->height() > 0) {
            w = s->width();
            h = s->height();
        } else {
            w = engine.config().screenWidth;
            h = engine.config().screenHeight;
        }
    }

    template <class Ad>
    void loadFullScreen(AdFormat format, const std::string& unitId, AdLoadCallback<Ad> done) {
        // The answer and the configuration are settled now, under one lock, and only delivered
        // later: losing the network or changing the configuration during the wait does not alter
        // this load.
        std::optional<AdError> error;
        std::uint64_t id;
        RequestConfiguration config;
        {
            std::lock_guard lock(mutex);
            id = nextId++;
            startLocked(format, id, unitId);
            error = loadOutcomeLocked(format, unitId);
            config = configuration;
        }
        // The plain this pointer holds because the worker is stopped before the core goes. A
        // shared pointer would make a circle, with the core owning the worker, the worker the task
        // and the task the core.
        post([this, format, unitId, id, error, config, done = std::move(done)] {
            if (error) {
                record(format, id, AdState::FailedToLoad, error->message);
                if (done) done(nullptr, error);
                return;
            }
            // The ad comes into being when the answer arrives, so its load time is the arrival and
            // not the request.
            auto ad =
                std::make_shared<Ad>(weak_from_this(), id, format, unitId, engine.now(), config);
            // Recorded before the callback, so the inspector already agrees with what the callback
            // is told. With two loads of a format under way both callbacks run, but only the newer
            // one changes the row.
            record(format, id, AdState::Loaded);
            if (done) done(std::move(ad), std::nullopt);
        });
    }

    void showFullScreen(FullScreenAd& ad, std::function<void(const Reward&)> onReward);
    void endShowing(bool earned);
};

// ---- banner ----------------------------------------------------------------------------------

BannerView::BannerView(std::weak_ptr<AdsCore> core, std::uint64_t id, std::string unitId,
                       AdSize size, AdPosition position, float widthPx, float heightPx)
    : core_(std::move(core)),
      id_(id),
      unitId_(std::move(unitId)),
      size_(size),
      position_(position),
      widthPx_(widthPx),
      heightPx_(heightPx) {}

// May be called again on the same banner. The request's contents are not used.
void BannerView::loadAd(const AdRequest&) {
    auto core = core_.lock();
    if (!core) return;
    std::optional<AdError> error;
    {
        std::lock_guard lock(core->mutex);
        if (destroyed_) return;
        core->startLocked(AdFormat::Banner, id_, unitId_);
        error = core->loadOutcomeLocked(AdFormat::Banner, unitId_);
    }
    AdsCore* c = core.get();
    // Holding self keeps the banner alive until its answer comes, even if the game has dropped it.
    core->post([c, self = shared_from_this(), error] {
        if (error) {
            // loaded_ is left as it was, so a failed reload keeps the ad that was there before.
            c->record(AdFormat::Banner, self->id_, AdState::FailedToLoad, error->message);
            self->onBannerAdLoadFailed(*error);
            return;
        }
        bool impression = false;
        {
            std::lock_guard lock(c->mutex);
            // Destroyed while the answer was on its way: a success then goes unannounced.
            if (self->destroyed_) return;
            self->loaded_ = true;
            // The impression counts once in a banner's life, when it is first both loaded and
            // visible. Either can come last, so show() has the same test; setting the flag under
            // the lock stops both from announcing it.
            impression = self->visible_ && !self->impression_;
            self->impression_ = self->impression_ || impression;
            c->recordLocked(AdFormat::Banner, self->id_,
                            self->visible_ ? AdState::Showing : AdState::Loaded,
                            self->visible_ ? "" : "hidden");
        }
        self->onBannerAdLoaded();
        if (impression)
            c->post([self] {
                self->onAdImpressionRecorded();
                self->onAdPaid(AdValue{"USD", 1000, AdValue::Precision::Estimated});
            });
    });
}

// May come before the ad has loaded: visible_ is remembered and the load's answer then records the
// impression. Until then the row keeps saying that it is loading.
void BannerView::show() {
    auto core = core_.lock();
    if (!core) return;
    bool impression = false;
    {
        std::lock_guard lock(core->mutex);
        if (destroyed_) return;
        visible_ = true;
        impression = loaded_ && !impression_;
        impression_ = impression_ || impression;
        if (loaded_) core->recordLocked(AdFormat::Banner, id_, AdState::Showing);
    }
    if (impression)
        core->post([self = shared_from_this()] {
            self->onAdImpressionRecorded();
            self->onAdPaid(AdValue{"USD", 1000, AdValue::Precision::Estimated});
        });
}

// Keeps the ad loaded and the impression counted, so a later show() brings the banner back without
// a second impression notice.
void BannerView::hide() {
    auto core = core_.lock();
    if (!core) return;
    std::lock_guard lock(core->mutex);
    if (destroyed_) return;
    visible_ = false;
    if (loaded_) core->recordLocked(AdFormat::Banner, id_, AdState::Loaded, "hidden");
}

// Final: loading, showing and hiding return early from here on. The handlers are cleared even when
// the SDK is already gone.
void BannerView::destroy() {
    if (auto core = core_.lock()) {
        std::lock_guard lock(core->mutex);
        destroyed_ = true;
        visible_ = false;
        core->recordLocked(AdFormat::Banner, id_, AdState::Destroyed);
    }
    clearEvents();
}

// Handlers may hold on to objects of the game, so letting them go also frees whatever they
// captured.
void BannerView::clearEvents() {
    onBannerAdLoaded.clear();
    onBannerAdLoadFailed.clear();
    onAdImpressionRecorded.clear();
    onAdClicked.clear();
    onAdFullScreenContentOpened.clear();
    onAdFullScreenContentClosed.clear();
    onAdPaid.clear();
}

bool BannerView::loaded() const {
    auto core = core_.lock();
    if (!core) return false;
    std::lock_guard lock(core->mutex);
    return loaded_ && !destroyed_;
}
bool BannerView::visible() const {
    auto core = core_.lock();
    if (!core) return false;
    std::lock_guard lock(core->mutex);
    return visible_ && !destroyed_;
}
bool BannerView::destroyed() const {
    auto core = core_.lock();
    // With no SDK left the banner is as good as destroyed, whatever its own flag says.
    if (!core) return true;
    std::lock_guard lock(core->mutex);
    return destroyed_;
}

// ---- full-screen ads -------------------------------------------------------------------------

FullScreenAd::FullScreenAd(std::weak_ptr<AdsCore> core, std::uint64_t id, AdFormat format,
                           std::string unitId, DateTime loadedAt,
                           RequestConfiguration configuration)
    : core_(std::move(core)),
      id_(id),
      format_(format),
      unitId_(std::move(unitId)),
      loadedAt_(loadedAt),
      configuration_(configuration) {}

// Tells whether this ad is still unused, not whether a show would succeed: another ad on screen or
// a forced failure can still refuse it.
bool FullScreenAd::canShowAd() const {
    auto core = core_.lock();
    if (!core) return false;
    std::lock_guard lock(core->mutex);
    return !shown_ && !destroyed_;
}

void FullScreenAd::destroy() {
    if (auto core = core_.lock()) {
        std::lock_guard lock(core->mutex);
        destroyed_ = true;
        // One on screen stays there until the player closes it.
        bool onScreen = core->showing && core->showing->ad.get() == this;
        // For an ad on screen the row is left to endShowing, which sets it to closed.
        if (!onScreen) core->recordLocked(format_, id_, AdState::Destroyed);
    }
    clearEvents();
}

void FullScreenAd::clearEvents() {
    onAdFullScreenContentOpened.clear();
    onAdFullScreenContentClosed.clear();
    onAdFullScreenContentFailed.clear();
    onAdImpressionRecorded.clear();
    onAdClicked.clear();
    onAdPaid.clear();
    // The reward handler goes too, so destroying an ad before its reward notice has arrived loses
    // that notice.
    onReward_.clear();
}

void FullScreenAd::showAd(std::function<void(const Reward&)> onReward) {
    // Without the SDK nothing happens and the reward callback is dropped unused.
    if (auto core = core_.lock()) core->showFullScreen(*this, std::move(onReward));
}

void AdsCore::showFullScreen(FullScreenAd& ad, std::function<void(const Reward&)> onReward) {
    std::optional<AdError> failure;
    // Needs an ad owned by a shared pointer, as loadFullScreen makes it. The posted notices and
    // the showing share that ownership.
    auto self = ad.shared_from_this();
    {
        std::lock_guard lock(mutex);
        if (ad.destroyed_) return;
        if (ad.shown_) {
            failure = AdError{AdError::kAdReused, "sim.ads", "The ad has already been shown."};
        } else if (showing) {
            // shown_ stays false here, so an ad refused because another was up can be tried again
            // later.
            failure = AdError{AdError::kAppNotForeground, "sim.ads",
                              "Another full-screen ad is showing."};
        } else if (failShows > 0) {
            --failShows;
            // A forced failure uses the ad up, as a real showing would.
            ad.shown_ = true;
            failure = AdError{AdError::kInternalError, "sim.ads", "The ad could not be shown."};
        } else {
            ad.shown_ = true;
            FullScreenAdState st;
            st.format = ad.format_;
            st.unitId = ad.unitId_;
            st.label = std::string("Test Ad: ") + adFormatName(ad.format_);
            st.seconds = ad.format_ == AdFormat::Rewarded  ? settings.rewardedSeconds
                         : ad.format_ == AdFormat::AppOpen ? settings.appOpenSeconds
                                                           : settings.interstitialSeconds;
            st.secondsLeft = st.seconds;
            // Only a rewarded ad can be left before its countdown ends, at the price of the
            // reward.
            st.canSkip = ad.format_ == AdFormat::Rewarded;
            showing = Showing{self, st};
            recordLocked(ad.format_, ad.id_, AdState::Showing);
        }
        if (failure) recordLocked(ad.format_, ad.id_, AdState::Closed, failure->message);
    }
    if (failure) {
        // Sent as a task, so the handler runs without the mutex held.
        post([self, e = *failure] { self->onAdFullScreenContentFailed(e); });
        return;
    }
    // Before any frame can end the countdown: shows come from the main thread, like its ticks.
    self->onReward_.set(std::move(onReward));
    post([self] { self->onAdFullScreenContentOpened(); });
    post([self] {
        self->onAdImpressionRecorded();
        self->onAdPaid(AdValue{"USD", 5000, AdValue::Precision::Estimated});
    });
}

// Locked. The ad on screen goes; its closed notice (and a held-back reward) follow.
void AdsCore::endShowing(bool earned) {
    // Taken before the reset, which may drop the last other owner of the ad.
    auto ad = showing->ad;
    showing.reset();
    recordLocked(ad->format_, ad->id_, AdState::Closed);
    if (earned && rewardOffset) {
        // The two notices keep their order and their distance.
        double closed = dice.latency() + std::max(0.0, -*rewardOffset);
        double reward = dice.latency() + std::max(0.0, *rewardOffset);
        worker->post(closed, [ad] { ad->onAdFullScreenContentClosed(); });
        worker->post(reward, [ad] { ad->onReward_(Reward{}); });
        return;
    }
    post([ad] { ad->onAdFullScreenContentClosed(); });
    // Without the setting the reward was already sent by tick() when the countdown ended.
    if (earned && settings.rewardAfterClose) post([ad] { ad->onReward_(Reward{}); });
}

// Calls add up per format: false and then true makes the next load fail with no fill and the one
// after it succeed.
void AdsSdk::forceNextLoad(AdFormat format, bool fills) {
    std::lock_guard lock(core_->mutex);
    core_->forcedLoads[format].push_back(fills);
}

// Set it before the countdown ends. tick() and endShowing() each read it, and both must see the
// same choice for the reward to be sent exactly once.
void AdsSdk::setRewardNoticeOffset(std::optional<double> seconds) {
    std::lock_guard lock(core_->mutex);
    core_->rewardOffset = seconds;
}

// ---- the SDK ---------------------------------------------------------------------------------

AdsSdk::AdsSdk(Engine& engine, const ServiceSettings& settings, Network& network)
    : core_(std::make_shared<AdsCore>(engine, settings, network)) {
    core_->worker = std::make_unique<SdkWorker>("ads", settings.timing);
}

AdsSdk::~AdsSdk() {
    // The thread stops before the state its tasks use goes.
    core_->worker.reset();
}

SdkWorker& AdsSdk::worker() {
    return *core_->worker;
}

// Counts for loads asked for from now on. A load under way, or an ad already loaded, keeps the
// copy taken when it was requested.
void AdsSdk::setRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard lock(core_->mutex);
    core_->configuration = configuration;
}

RequestConfiguration AdsSdk::requestConfiguration() const {
    std::lock_guard lock(core_->mutex);
    return core_->configuration;
}

// The callback gets a status even when offline: the adapter is then marked not ready, but the SDK
// still counts as initialised.
void AdsSdk::initialize(std::function<void(std::optional<InitializationStatus>)> done) {
    AdsCore* c = core_.get();
    c->post([c, done = std::move(done)] {
        InitializationStatus status;
        bool online = c->network.online();
        status.adapters["sim.ads.TestAdapter"] = {
            online ? AdapterStatus::State::Ready : AdapterStatus::State::NotReady,
            online ? "Ready" : "No network connection", 0};
        {
            // The lock covers the flag alone, so the callback can use the SDK and already finds it
            // initialised.
            std::lock_guard lock(c->mutex);
            c->initialized = true;
        }
        if (done) done(status);
    });
}

bool AdsSdk::initialized() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialized;
}

void AdsSdk::setAppPauseOnBackground(bool pause) {
    std::lock_guard lock(core_->mutex);
    core_->pauseOnBackground = pause;
}

bool AdsSdk::appPauseOnBackground() const {
    std::lock_guard lock(core_->mutex);
    return core_->pauseOnBackground;
}

// Lets an ad callback, which runs as a worker task, hand its work to the engine's main thread. An
// empty function is ignored.
void AdsSdk::runOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    // A failing action must not take the rest of the frame's actions with it.
    core_->engine.runOnMainThread([fn = std::move(fn)] {
        try {
            fn();
        } catch (const std::exception& e) {
            logLine(std::string("ads: a main-thread action failed: ") + e.what());
        } catch (...) {
            logLine("ads: a main-thread action failed");
        }
    });
}

void AdsSdk::runOnMainThread(const Referable& owner, std::function<void()> fn) {
    if (fn) runOnMainThread(boundTo(owner, std::move(fn)));
}

double AdsSdk::density() const {
    int w = 0, h = 0;
    core_->screenSize(w, h);
    return screenDensity(w, h);
}

// On 1080 x 2400 the density is 3, so the screen is 360 x 800 dp. Full width then means 360 and
// the height comes to 56. A width beyond the screen is cut to it.
AdSize AdsSdk::currentOrientationAnchoredAdaptiveBannerSize(int widthDp) const {
    int w = 0, h = 0;
    core_->screenSize(w, h);
    double d = screenDensity(w, h);
    int screenWidthDp = int(std::lround(double(w) / d));
    int screenHeightDp = int(std::lround(double(h) / d));
    if (widthDp == AdSize::kFullWidth || widthDp > screenWidthDp) widthDp = screenWidthDp;
    return AdSize{widthDp, anchoredAdaptiveHeightDp(widthDp, screenHeightDp), true};
}

// The size in pixels is fixed now from the present screen, so a later change of size needs a new
// banner. 320 x 50 at density 3 becomes 960 x 150.
std::shared_ptr<BannerView> AdsSdk::createBannerView(const std::string& unitId, AdSize size,
                                                     AdPosition position) {
    double d = density();
    // Full width also replaces the height given, by the adaptive one.
    if (size.width == AdSize::kFullWidth)
        size = currentOrientationAnchoredAdaptiveBannerSize(size.width);
    float widthPx = float(std::lround(double(size.width) * d));
    float heightPx = float(std::lround(double(size.height) * d));
    std::lock_guard lock(core_->mutex);
    std::uint64_t id = core_->nextId++;
    auto view = std::make_shared<BannerView>(core_, id, unitId, size, position, widthPx, heightPx);
    std::erase_if(core_->bannerViews, [](auto& w) { return w.expired(); });
    core_->bannerViews.push_back(view);
    // The new banner takes the row at once, before any load, so an older banner still alive no
    // longer reports there.
    core_->records[AdFormat::Banner] = {id, unitId, AdState::None, {}};
    return view;
}

// The load functions of the three formats differ only in the ad class and the format they pass on.
// The request is not used.
void InterstitialAd::load(AdsSdk& sdk, const std::string& unitId, const AdRequest&,
                          AdLoadCallback<InterstitialAd> done) {
    sdk.core_->loadFullScreen<InterstitialAd>(AdFormat::Interstitial, unitId, std::move(done));
}
void RewardedAd::load(AdsSdk& sdk, const std::string& unitId, const AdRequest&,
                      AdLoadCallback<RewardedAd> done) {
    sdk.core_->loadFullScreen<RewardedAd>(AdFormat::Rewarded, unitId, std::move(done));
}
void AppOpenAd::load(AdsSdk& sdk, const std::string& unitId, const AdRequest&,
                     AdLoadCallback<AppOpenAd> done) {
    sdk.core_->loadFullScreen<AppOpenAd>(AdFormat::AppOpen, unitId, std::move(done));
}

void AdsSdk::openAdInspector(std::function<void(std::optional<AdError>)> done) {
    AdsCore* c = core_.get();
    // The checks are made when the task runs, so what counts is the state at that moment and not
    // at the call.
    c->post([c, done = std::move(done)] {
        std::optional<AdError> error;
        {
            std::lock_guard lock(c->mutex);
            if (!c->network.online())
                error = AdError{AdError::kNetworkError, "sim.ads",
                                "The ad inspector needs a network connection."};
            else if (!c->initialized)
                error = AdError{AdError::kInternalError, "sim.ads",
                                "The ads SDK has not been started."};
            else if (c->inspectorOpen)
                error = AdError{AdError::kInternalError, "sim.ads",
                                "The ad inspector is already open."};
            else {
                c->inspectorOpen = true;
                // On success the callback is not called now but kept until the inspector closes.
                // The call below is for failures.
                c->inspectorDone = done;
            }
        }
        if (error && done) done(error);
    });
}

bool AdsSdk::closeAdInspector() {
    std::function<void(std::optional<AdError>)> done;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->inspectorOpen) return false;
        core_->inspectorOpen = false;
        // Moved out under the lock, so that the callback can be called later without it. No error
        // tells it the inspector closed normally.
        done = std::move(core_->inspectorDone);
    }
    if (done) core_->post([done] { done(std::nullopt); });
    return true;
}

AdInspectorState AdsSdk::inspector() const {
    std::lock_guard lock(core_->mutex);
    AdInspectorState s;
    s.open = core_->inspectorOpen;
    s.initialized = core_->initialized;
    s.configuration = core_->configuration;
    for (AdFormat f :
         {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
        // The rows come in this fixed order. A format with no record yet gets empty texts and the
        // state None.
        AdInspectorState::Row row{f, {}, AdState::None, {}};
        if (auto it = core_->records.find(f); it != core_->records.end()) {
            row.unitId = it->second.unitId;
            row.state = it->second.state;
            row.detail = it->second.detail;
        }
        s.rows.push_back(row);
    }
    return s;
}

// Returns a copy, so the caller can read it while the countdown goes on.
std::optional<FullScreenAdState> AdsSdk::fullScreen() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return std::nullopt;
    return core_->showing->state;
}

std::vector<BannerState> AdsSdk::banners() const {
    int w = 0, h = 0;
    core_->screenSize(w, h);
    Screen* screen = Screen::of(core_->engine);
    float top = screen ? float(screen->insetTop()) : 0.f;
    float bottom = screen ? float(screen->insetBottom()) : 0.f;
    std::vector<BannerState> out;
    std::lock_guard lock(core_->mutex);
    for (auto& weak : core_->bannerViews) {
        auto b = weak.lock();
        // A banner takes up space only while loaded, shown and not destroyed.
        if (!b || !b->loaded_ || !b->visible_ || b->destroyed_) continue;
        BannerState s;
        s.unitId = b->unitId_;
        s.label = "Test Ad: Banner";
        s.width = b->widthPx_;
        s.height = b->heightPx_;
        // Centred: 960 wide on 1080 gives 60. One wider than the screen starts at its left edge.
        s.x = std::max(0.f, (float(w) - s.width) / 2);
        // The lower edge, measured up from the bottom of the screen. With height 2400, a top inset
        // of 100 and a banner 150 high, the top position gives 2150.
        s.y = b->position_ == AdPosition::Bottom ? bottom : float(h) - top - s.height;
        out.push_back(s);
    }
    return out;
}

// Called with the time passed since the last frame. Negative times count as zero, so the countdown
// cannot grow.
void AdsSdk::tick(double dt) {
    std::lock_guard lock(core_->mutex);
    auto& showing = core_->showing;
    if (!showing) return;
    auto& st = showing->state;
    st.secondsLeft -= std::max(0.0, dt);
    // Frame times do not add up exactly: a countdown within a microsecond of its end is over.
    if (st.secondsLeft < 1e-6) st.secondsLeft = 0;
    // The close button marks the end as already handled, so later frames do not send the reward
    // again.
    if (st.secondsLeft > 0 || st.closeButton) return;
    st.closeButton = true;
    // Skipping gives up the reward, so it is no longer offered once the reward is earned.
    st.canSkip = false;
    if (st.format == AdFormat::Rewarded && !st.rewardEarned) {
        st.rewardEarned = true;
        // Sent now only when neither the setting nor an offset holds the reward back for
        // endShowing.
        if (!core_->settings.rewardAfterClose && !core_->rewardOffset)
            core_->post([ad = showing->ad] { ad->onReward_(Reward{}); });
    }
}

// Takes the remaining time and ticks once by it, so the normal end of the countdown runs. Both
// calls lock for themselves, so the mutex must not be held here.
void AdsSdk::finishCountdown() {
    double left = 0;
    if (auto s = fullScreen()) left = s->secondsLeft;
    tick(left);
}

// Refused until the countdown has brought up the close button. An earned reward is passed on for
// endShowing to send if it was held back.
bool AdsSdk::closeFullScreen() {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing || !core_->showing->state.closeButton) return false;
    core_->endShowing(core_->showing->state.rewardEarned);
    return true;
}

// Works for a rewarded ad during its countdown alone, and ends it without a reward.
bool AdsSdk::skipFullScreen() {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing || !core_->showing->state.canSkip) return false;
    core_->endShowing(false);
    return true;
}

// The ad stays on screen, and each further click is announced too.
bool AdsSdk::clickFullScreen() {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return false;
    core_->post([ad = core_->showing->ad] { ad->onAdClicked(); });
    return true;
}

// Calls add up. One is used by a show that would otherwise have succeeded, not by one refused for
// another reason.
void AdsSdk::failNextShow() {
    std::lock_guard lock(core_->mutex);
    ++core_->failShows;
}

// Counts the loads asked for, failed ones included. A format not loaded yet gives 0.
int AdsSdk::loadCount(AdFormat format) const {
    std::lock_guard lock(core_->mutex);
    auto it = core_->loads.find(format);
    return it == core_->loads.end() ? 0 : it->second;
}

}  // namespace engine
