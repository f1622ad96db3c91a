/*
 * Stores accepted analytics events as SQLite rows and passes push messages and the registration
 * token to subscribers. The dependency check has to run first: its worker task sets status_ and,
 * on success, creates token_, and logEvent stores nothing until that status is Available. Checks
 * and notifications run on worker_, while logEvent, events and unsubscribe do their work on the
 * caller's thread. mutex_ covers the status, token and database, handlersMutex_ covers the map of
 * subscriptions, and each Handler has its own mutex, so callbacks run with neither of the first
 * two held.
 */
#include "engine/services/analytics_sdk.h"

#include <sqlite3.h>

#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Every enumerator returns above, so only a value cast from outside the enum gets here; it
    // yields an empty name, not a null pointer.
    return "";
}

namespace {
// Names as the phone SDK takes them: a letter, then letters, digits and underscores, at most
// 40 characters, no reserved prefix.
bool validName(std::string_view name, std::size_t max) {
    // The empty test comes first so that name[0] exists. The casts matter because the ctype
    // functions are undefined for negative char values, which non-ASCII bytes can be.
    if (name.empty() || name.size() > max || !std::isalpha((unsigned char)name[0])) return false;
    for (char c : name)
        if (!std::isalnum((unsigned char)c) && c != '_') return false;
    // substr clamps to the length of the name, so a short one is compared whole: "ga" and "game"
    // pass, "ga_x" is refused. The comparison is case-sensitive.
    for (std::string_view reserved : {"firebase_", "google_", "ga_"})
        if (name.substr(0, reserved.size()) == reserved) return false;
    return true;
}
constexpr std::size_t kMaxEventName = 40;
constexpr std::size_t kMaxParamName = 40;
constexpr std::size_t kMaxParams = 25;
constexpr std::size_t kMaxStringValue = 100;
}  // namespace

// The callbacks of one subscription and the lock held while one of them runs. The mutex is
// recursive because a callback may unsubscribe itself, which locks it again on the same thread.
struct AnalyticsSdk::Handler {
    std::recursive_mutex mutex;
    std::function<void(const PushMessage&)> onMessage;
    std::function<void(const std::string&)> onToken;
};

// The seed is mixed with a constant that differs from those of the other SDK simulators, so one
// configured seed does not start them all from the same dice seed.
AnalyticsSdk::AnalyticsSdk(Engine& engine, const ServiceSettings& settings,
                           std::filesystem::path file)
    : engine_(engine),
      settings_(settings),
      file_(std::move(file)),
      dice_(settings.seed ^ 0xa7a1, settings.adsLatency, settings.latencyJitter) {
    std::string error;
    // A database that cannot be opened is not fatal: db_ stays null, logEvent then returns false
    // and events() returns an empty list, while messaging works as usual.
    if (!openDb(error)) {
        logLine("analytics: " + error);
        dbFailed_ = true;
    }
    worker_ = std::make_unique<SdkWorker>("analytics", settings.timing);
}

AnalyticsSdk::~AnalyticsSdk() {
    // Posted tasks capture this, so the worker goes before the connection is closed and the other
    // members are destroyed.
    worker_.reset();
    if (db_) sqlite3_close(db_);
}

bool AnalyticsSdk::openDb(std::string& error) {
    std::string path = file_.empty() ? ":memory:" : file_.string();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite normally hands back a connection even when opening fails; it carries the error
        // text and still has to be closed. It is null only when memory ran out.
        error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection, such as a sqlite3 tool reading
    // the file, before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // IF NOT EXISTS keeps the rows of earlier runs. The id column is an INTEGER PRIMARY KEY, so
    // SQLite assigns it when the insert leaves it out.
    const char* schema =
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, time TEXT NOT NULL, "
        "name TEXT NOT NULL, params TEXT NOT NULL);";
    char* msg = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = "cannot prepare " + path + ": " + (msg ? msg : "");
        sqlite3_free(msg);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

// Posts the check to the worker. The result is published in status_ before done runs, so a
// callback that sees Available can log events straight away.
void AnalyticsSdk::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    worker_->post(dice_.latency(), [this, done = std::move(done)] {
        DependencyStatus status = settings_.analyticsAvailable
                                      ? DependencyStatus::Available
                                      : DependencyStatus::UnavailableMissing;
        bool newToken = false;
        std::string token;
        {
            std::lock_guard lock(mutex_);
            status_ = status;
            // The token is made by the first successful check and kept, so repeating the check
            // neither changes it nor announces it again.
            if (status == DependencyStatus::Available && token_.empty()) {
                // The text needs 10 characters for the prefix, 16 zero-padded hex digits and a
                // terminator, 27 bytes in all, which fits the 32 here.
                char buf[32];
                std::snprintf(buf, sizeof buf, "sim-token-%016llx",
                              (unsigned long long)dice_.next());
                token_ = buf;
                newToken = true;
            }
            token = token_;
        }
        // Runs after mutex_ is released, since the callback may call token() or logEvent(), which
        // lock that non-recursive mutex.
        if (done) done(status);
        // The messaging service registers once the SDK is ready.
        if (newToken)
            worker_->post(dice_.latency(), [this, token] {
                notify([&](Handler& h) {
                    auto fn = h.onToken;  // it may unsubscribe itself
                    if (fn) fn(token);
                });
            });
    });
}

DependencyStatus AnalyticsSdk::dependencyStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::string AnalyticsSdk::token() const {
    std::lock_guard lock(mutex_);
    return token_;
}

// Names are checked and the JSON is built before the lock is taken, so mutex_ is held only for the
// status test and the insert. One refused parameter name drops the whole event, not just that
// parameter.
bool AnalyticsSdk::logEvent(std::string_view name, const std::vector<AnalyticsParameter>& params) {
    if (!validName(name, kMaxEventName)) {
        logLine("analytics: event name \"" + std::string(name) + "\" is not allowed; dropped");
        return false;
    }
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // Parameters past the limit are left out without failing the event: of 30, indexes 0 to 24 are
    // stored and 25 to 29 are not even checked. A repeated name overwrites the earlier value and
    // keeps its first position.
    for (std::size_t i = 0; i < params.size() && i < kMaxParams; ++i) {
        const auto& param = params[i];
        if (!validName(param.name, kMaxParamName)) {
            logLine("analytics: parameter name \"" + param.name + "\" is not allowed; dropped");
            return false;
        }
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // Only strings are cut, to 100 bytes; integers and doubles keep their JSON number
                // type.
                if constexpr (std::is_same_v<V, std::string>)
                    p[param.name] = v.substr(0, kMaxStringValue);
                else
                    p[param.name] = v;
            },
            param.value);
    }
    std::string time = engine_.now().iso();
    std::string json = p.dump();
    std::lock_guard lock(mutex_);
    if (status_ != DependencyStatus::Available || !db_) return false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "INSERT INTO events(time, name, params) VALUES(?, ?, ?)", -1,
                                &stmt, nullptr);
    if (rc == SQLITE_OK) {
        // SQLITE_TRANSIENT makes SQLite take its own copy. The name is bound with an explicit
        // length because a string_view need not end in a null character.
        sqlite3_bind_text(stmt, 1, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, json.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
    }
    // Finalizing a null statement does nothing, so this also covers a failed prepare.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        logLine("analytics: cannot store event " + std::string(name) + ": " + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

std::vector<AnalyticsEvent> AnalyticsSdk::events() const {
    std::vector<AnalyticsEvent> out;
    std::lock_guard lock(mutex_);
    if (!db_) return out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, time, name, params FROM events ORDER BY id", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        AnalyticsEvent e;
        e.id = sqlite3_column_int64(stmt, 0);
        auto text = [&](int col) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            return std::string(t ? t : "");
        };
        e.time = text(1);
        e.name = text(2);
        // Exceptions are turned off: text that is not JSON gives a discarded value, and the event
        // is still returned with its other fields.
        e.params = nlohmann::ordered_json::parse(text(3), nullptr, false);
        out.push_back(std::move(e));
    }
    sqlite3_finalize(stmt);
    return out;
}

// Both public forms come through here and leave the other callback empty, which the notifying
// lambdas skip. Ids count up from 1 and are not reused after an unsubscribe.
AnalyticsSdk::Subscription AnalyticsSdk::subscribe(
    std::function<void(const PushMessage&)> onMessage,
    std::function<void(const std::string&)> onToken) {
    auto h = std::make_shared<Handler>();
    h->onMessage = std::move(onMessage);
    h->onToken = std::move(onToken);
    std::lock_guard lock(handlersMutex_);
    Subscription id = nextSubscription_++;
    handlers_[id] = std::move(h);
    return id;
}

AnalyticsSdk::Subscription AnalyticsSdk::subscribeMessageReceived(
    std::function<void(const PushMessage&)> handler) {
    return subscribe(std::move(handler), nullptr);
}

AnalyticsSdk::Subscription AnalyticsSdk::subscribeTokenReceived(
    std::function<void(const std::string&)> handler) {
    return subscribe(nullptr, std::move(handler));
}

// An unknown or already removed id is ignored. The map lock is released before waiting on the
// handler's mutex; otherwise a running callback that calls subscribe would wait for the map while
// this thread waits for the callback.
void AnalyticsSdk::unsubscribe(Subscription id) {
    std::shared_ptr<Handler> h;
    {
        std::lock_guard lock(handlersMutex_);
        auto it = handlers_.find(id);
        if (it == handlers_.end()) return;
        h = std::move(it->second);
        handlers_.erase(it);
    }
    // Waits for a call in flight.
    std::lock_guard lock(h->mutex);
    // A notify in progress may still hold this handler in its list, so the callbacks are cleared
    // as well; when it gets there it finds them empty and skips them.
    h->onMessage = nullptr;
    h->onToken = nullptr;
}

std::size_t AnalyticsSdk::subscriptions() const {
    std::lock_guard lock(handlersMutex_);
    return handlers_.size();
}

// Works on a snapshot, so callbacks can change the subscriptions during the loop, and the shared
// pointers keep removed handlers alive until it ends. Handlers run in order of id; one added
// meanwhile waits for the next notification.
template <class F>
void AnalyticsSdk::notify(F&& call) {
    std::vector<std::shared_ptr<Handler>> list;
    {
        std::lock_guard lock(handlersMutex_);
        for (auto& [id, h] : handlers_) list.push_back(h);
    }
    for (auto& h : list) {
        std::lock_guard lock(h->mutex);
        call(*h);
    }
}

// The task holds its own copy of the message, so the caller's may be gone by the time it is
// delivered.
void AnalyticsSdk::deliverMessage(const PushMessage& message) {
    worker_->post(dice_.latency(), [this, message] {
        notify([&](Handler& h) {
            auto fn = h.onMessage;  // it may unsubscribe itself
            if (fn) fn(message);
        });
    });
}

}  // namespace engine
