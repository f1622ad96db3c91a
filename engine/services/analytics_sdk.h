#pragma once
// The analytics and push-messaging SDK simulator: an asynchronous dependency check, events of
// predefined kinds with predefined parameters, and the messaging notifications.
//
// Events go to analytics.sqlite3 in the data directory, table
//   events(id INTEGER PRIMARY KEY, time TEXT, name TEXT, params TEXT)   -- params: a JSON object
// one committed row per accepted event, readable with the sqlite3 tool. Events are accepted
// only once the dependency check has answered "available"; before that (or when it failed)
// they are dropped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/services/services.h"

struct sqlite3;

namespace engine {

// The predefined event kinds and parameter names.
namespace analytics {
inline constexpr const char* kEventSelectContent = "select_content";
inline constexpr const char* kEventUnlockAchievement = "unlock_achievement";
inline constexpr const char* kEventLevelStart = "level_start";
inline constexpr const char* kEventEarnVirtualCurrency = "earn_virtual_currency";
inline constexpr const char* kParameterContentType = "content_type";
inline constexpr const char* kParameterItemId = "item_id";
inline constexpr const char* kParameterAchievementId = "achievement_id";
inline constexpr const char* kParameterLevelName = "level_name";
inline constexpr const char* kParameterVirtualCurrencyName = "virtual_currency_name";
inline constexpr const char* kParameterValue = "value";
}  // namespace analytics

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus status);  // "Available", "UnavailableMissing"...

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

struct AnalyticsEvent {
    std::int64_t id = 0;
    std::string time;  // the engine's local clock, YYYY-MM-DDTHH:MM:SS
    std::string name;
    nlohmann::ordered_json params;  // in the order they were given
};

struct PushMessage {
    std::string from;
    std::string messageId;
    std::string title, body;
    std::map<std::string, std::string> data;
};

class AnalyticsSdk {
  public:
    static AnalyticsSdk& of(Engine& engine);
    // file: the events database (empty: an in-memory one).
    AnalyticsSdk(Engine& engine, const ServiceSettings& settings, std::filesystem::path file);
    ~AnalyticsSdk();
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

    // done gets the answer on the SDK thread after the latency (--analytics decides it).
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done);
    // The last answer; UnavailableOther before the first.
    DependencyStatus dependencyStatus() const;
    bool available() const { return dependencyStatus() == DependencyStatus::Available; }

    // Any thread. True when the event was stored; false when it was dropped (logging not yet
    // enabled, a name the SDK refuses) or could not be written (one log line).
    bool logEvent(std::string_view name, const std::vector<AnalyticsParameter>& params = {});
    // Every stored event, oldest first.
    std::vector<AnalyticsEvent> events() const;
    const std::filesystem::path& file() const { return file_; }

    // Messaging. Handlers are called on the SDK thread; after unsubscribe() returns the handler
    // never runs again.
    using Subscription = std::uint64_t;
    Subscription subscribeMessageReceived(std::function<void(const PushMessage&)> handler);
    Subscription subscribeTokenReceived(std::function<void(const std::string& token)> handler);
    void unsubscribe(Subscription id);
    std::size_t subscriptions() const;
    // The registration token, once the check has answered "available" (empty before).
    std::string token() const;
    // A push message arrives (tests, the scenario runner).
    void deliverMessage(const PushMessage& message);

    SdkWorker& worker() { return *worker_; }

  private:
    struct Handler;
    Subscription subscribe(std::function<void(const PushMessage&)> onMessage,
                           std::function<void(const std::string&)> onToken);
    template <class F>
    void notify(F&& call);
    bool openDb(std::string& error);

    Engine& engine_;
    const ServiceSettings settings_;
    const std::filesystem::path file_;
    SdkDice dice_;
    mutable std::mutex mutex_;  // the status, the token and the database
    DependencyStatus status_ = DependencyStatus::UnavailableOther;
    std::string token_;
    sqlite3* db_ = nullptr;
    bool dbFailed_ = false;
    mutable std::mutex handlersMutex_;
    std::map<Subscription, std::shared_ptr<Handler>> handlers_;
    Subscription nextSubscription_ = 1;
    std::unique_ptr<SdkWorker> worker_;  // last: stops first
};

}  // namespace engine
