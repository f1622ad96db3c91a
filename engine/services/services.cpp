/*
 * Turns the simulator's command-line flags into settings, creates the simulated phone services
 * from them and drives their clocks. installServices puts the settings and the network in place
 * before the SDKs, then adds the module; the accessors go through installed(), which sets
 * everything up with defaults on first use. Once a frame the module advances each SDK's worker,
 * and at the engine's end it stops them.
 */
#include "engine/services/services.h"

#include <charconv>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_sdk.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/review_sdk.h"

namespace engine {

namespace {
// The whole text is one finite number.
std::optional<double> number(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars takes neither leading spaces nor a plus sign, and a stop before the end means
    // trailing text, so "0.8x" fails here. It does read "inf" and "nan", hence the finite check.
    if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}
}  // namespace

// Settings change flag by flag: with a good ads-fill and a bad consent the result is false, yet
// s.adsFill already holds the new value.
bool parseServiceFlags(const std::map<std::string, std::string>& flags, ServiceSettings& s,
                       std::string& error) {
    auto flag = [&](const char* name) -> const std::string* {
        auto it = flags.find(name);
        return it == flags.end() ? nullptr : &it->second;
    };
    if (auto* v = flag("ads-fill")) {
        auto p = number(*v);
        if (!p || *p < 0 || *p > 1) {
            error = "--ads-fill takes a share from 0 to 1 (e.g. 0.8), not \"" + *v + "\"";
            return false;
        }
        s.adsFill = *p;
    }
    if (auto* v = flag("ads-latency")) {
        auto p = number(*v);
        if (!p || *p < 0) {
            error = "--ads-latency takes seconds, 0 or more (e.g. 1.5), not \"" + *v + "\"";
            return false;
        }
        s.adsLatency = *p;
    }
    if (flag("offline")) s.offline = true;
    if (auto* v = flag("consent")) {
        static const std::map<std::string, ConsentMode> modes = {{"ask", ConsentMode::Ask},
                                                                 {"granted", ConsentMode::Granted},
                                                                 {"denied", ConsentMode::Denied},
                                                                 {"error", ConsentMode::Error}};
        auto it = modes.find(*v);
        if (it == modes.end()) {
            error = "--consent takes ask|granted|denied|error, not \"" + *v + "\"";
            return false;
        }
        s.consent = it->second;
    }
    if (auto* v = flag("analytics")) {
        if (*v != "available" && *v != "unavailable") {
            error = "--analytics takes available|unavailable, not \"" + *v + "\"";
            return false;
        }
        s.analyticsAvailable = *v == "available";
    }
    return true;
}

void installServices(Engine& engine, const ServiceSettings& settings) {
    engine.setService(std::make_unique<ServiceSettings>(settings));
    // One network for the engine's life, installed before the SDKs that use it (services go
    // newest first).
    Network* network = engine.service<Network>();
    // A repeated install changes the existing network in place, because SDKs keep a reference to
    // it.
    if (network)
        network->setOnline(!settings.offline);
    else
        network = &engine.setService(std::make_unique<Network>(!settings.offline));
    // Without a data folder the path stays empty; joining would give a bare file name, which means
    // the current folder.
    auto file = [&](const char* name) {
        return engine.dataDir().empty() ? std::filesystem::path() : engine.dataDir() / name;
    };
    engine.setService(std::make_unique<AdsSdk>(engine, settings, *network));
    engine.setService(
        std::make_unique<ConsentSdk>(engine, settings, *network, file("consent.json")));
    engine.setService(std::make_unique<AnalyticsSdk>(engine, settings, file("analytics.sqlite3")));
    engine.setService(std::make_unique<ReviewSdk>(engine, settings, *network));
    // A second module would advance every clock twice a frame.
    if (!engine.module<ServicesModule>()) engine.addModule(std::make_unique<ServicesModule>());
}

namespace {
// T must be a type that installServices installs, since the second lookup relies on it. One
// missing service is enough to install the whole set again.
template <class T>
T& installed(Engine& engine) {
    if (T* t = engine.service<T>()) return *t;
    ServiceSettings defaults;
    defaults.seed = engine.config().seed;
    installServices(engine, defaults);
    return *engine.service<T>();
}
}  // namespace

const ServiceSettings& serviceSettings(Engine& engine) {
    return installed<ServiceSettings>(engine);
}
Network& Network::of(Engine& engine) {
    return installed<Network>(engine);
}
AdsSdk& AdsSdk::of(Engine& engine) {
    return installed<AdsSdk>(engine);
}
ConsentSdk& ConsentSdk::of(Engine& engine) {
    return installed<ConsentSdk>(engine);
}
AnalyticsSdk& AnalyticsSdk::of(Engine& engine) {
    return installed<AnalyticsSdk>(engine);
}
ReviewSdk& ReviewSdk::of(Engine& engine) {
    return installed<ReviewSdk>(engine);
}

// With Frames timing each advance() waits for its due tasks, so callbacks finish within this
// frame, one SDK after the other in this order.
void ServicesModule::lateUpdate(double dt) {
    if (!engine_) return;
    // The countdown first: a reward it earns this frame is delivered in this frame's advance.
    if (auto* ads = engine_->service<AdsSdk>()) {
        ads->tick(dt);
        ads->worker().advance(dt);
    }
    if (auto* c = engine_->service<ConsentSdk>()) c->worker().advance(dt);
    if (auto* a = engine_->service<AnalyticsSdk>()) a->worker().advance(dt);
    if (auto* r = engine_->service<ReviewSdk>()) r->worker().advance(dt);
}

// Ordinary scene changes return at the first line. A stopped worker drops later posts and has no
// restart, so stopping there would silence the SDKs for the rest of the run.
void ServicesModule::sceneUnloading(Scene& scene) {
    if (!engine_ || (!engine_->quitRequested() && &scene != &engine_->persistentScene())) return;
    if (auto* ads = engine_->service<AdsSdk>()) ads->worker().stop();
    if (auto* c = engine_->service<ConsentSdk>()) c->worker().stop();
    if (auto* a = engine_->service<AnalyticsSdk>()) a->worker().stop();
    if (auto* r = engine_->service<ReviewSdk>()) r->worker().stop();
}

// ---- dice ------------------------------------------------------------------------------------

SdkDice::SdkDice(std::uint64_t seed, double latency, double jitter)
    : state_(seed), latency_(latency), jitter_(jitter) {}

std::uint64_t SdkDice::next() {
    std::lock_guard lock(mutex_);
    // splitmix64: small, seedable, the same on every platform.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly, so the result runs from 0 to just under 1.
double SdkDice::uniform() {
    return double(next() >> 11) * 0x1.0p-53;
}

// With latency 0.5 and jitter 0.2 answers take from 0.5 to just under 0.7 seconds. Without jitter
// no number is drawn.
double SdkDice::latency() {
    return latency_ + (jitter_ > 0 ? uniform() * jitter_ : 0.0);
}

bool SdkDice::chance(double p) {
    if (p >= 1) return true;
    if (p <= 0) return false;
    return uniform() < p;
}

}  // namespace engine
