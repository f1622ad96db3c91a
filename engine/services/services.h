#pragma once
// Desktop stand-ins for a phone's services: ads, user consent, analytics with push messaging,
// in-app review and network reachability. Each is an engine service with the shape and the
// threading of its phone SDK (answers come on an SDK thread after a latency); what a phone
// would draw over the game (ads, the consent form, the review prompt, the ad inspector) is
// exposed as state with the player's actions, for a layer above to draw.
//
// The simulator settings are platform settings from the command line, not game configuration.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/module.h"
#include "engine/services/sdk_worker.h"

namespace engine {

class Engine;

enum class ConsentMode { Ask, Granted, Denied, Error };

struct ServiceSettings {
    double adsFill = 1.0;                    // --ads-fill P: share of ad loads that succeed, 0..1
    double adsLatency = 0.5;                 // --ads-latency S: seconds every SDK answer takes
    double latencyJitter = 0;                // up to this many seconds more, drawn per answer
    bool offline = false;                    // --offline
    ConsentMode consent = ConsentMode::Ask;  // --consent ask|granted|denied|error
    bool analyticsAvailable = true;          // --analytics available|unavailable
    SdkTiming timing = SdkTiming::Frames;
    std::uint64_t seed = 1;
    // Countdowns of the full-screen test ads, in seconds.
    double interstitialSeconds = 5;
    double rewardedSeconds = 10;
    double appOpenSeconds = 3;
    // The reward notice comes after the closed notice instead of before it (both happen).
    bool rewardAfterClose = false;
};

// Reads the simulator flags (names without dashes: "ads-fill", "ads-latency", "offline",
// "consent", "analytics") over `settings`. False with one line in `error` on a bad value.
bool parseServiceFlags(const std::map<std::string, std::string>& flags, ServiceSettings& settings,
                       std::string& error);

// Makes every service with these settings (replacing any) and the module that moves their
// clocks and the full-screen ad's countdown once per frame.
void installServices(Engine& engine, const ServiceSettings& settings);
// The settings the services were installed with (installing the defaults if none were).
const ServiceSettings& serviceSettings(Engine& engine);

// Internet reachability, as a phone reports it. Any thread.
class Network {
  public:
    enum class Reachability { NotReachable, ReachableViaLocalAreaNetwork };
    static Network& of(Engine& engine);
    explicit Network(bool online = true) : online_(online) {}
    bool online() const { return online_.load(); }
    Reachability reachability() const {
        return online() ? Reachability::ReachableViaLocalAreaNetwork : Reachability::NotReachable;
    }
    void setOnline(bool online) { online_.store(online); }

  private:
    std::atomic<bool> online_;
};

// One handler slot that an SDK thread calls and the game may set or clear from any thread.
// Setting waits for a call in flight, so once set() returns the old handler never runs again
// (a game object clears its handlers when it goes). A handler may replace itself.
template <class... Args>
class SdkEvent {
  public:
    void set(std::function<void(Args...)> fn) {
        std::lock_guard lock(mutex_);
        fn_ = std::move(fn);
    }
    void clear() { set(nullptr); }
    bool isSet() const {
        std::lock_guard lock(mutex_);
        return bool(fn_);
    }
    void operator()(Args... args) const {
        std::lock_guard lock(mutex_);
        if (!fn_) return;
        auto fn = fn_;  // the handler may replace itself while it runs
        fn(args...);
    }

  private:
    mutable std::recursive_mutex mutex_;
    std::function<void(Args...)> fn_;
};

// Latency and chance of one SDK, thread-safe and seeded.
class SdkDice {
  public:
    SdkDice(std::uint64_t seed, double latency, double jitter);
    double latency();
    // True with probability p.
    bool chance(double p);
    std::uint64_t next();

  private:
    std::mutex mutex_;
    std::uint64_t state_;
    double latency_, jitter_;
    double uniform();
};

class ServicesModule : public EngineModule {
  public:
    void attach(Engine& engine) override { engine_ = &engine; }
    // SDK clocks move on by the frame's time; the full-screen ad counts down.
    void lateUpdate(double dt) override;
    // At the engine's end (quit, or the persistent scene going) the SDK threads stop before
    // the game's objects are destroyed.
    void sceneUnloading(Scene& scene) override;

  private:
    Engine* engine_ = nullptr;
};

}  // namespace engine
