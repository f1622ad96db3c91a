#pragma once
// Local civil date-times (no time zone, like a phone's local clock) and the injectable wall clock.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class DateTime {
  public:
    using Micros = std::chrono::microseconds;
    DateTime() = default;
    static DateTime fromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
    static DateTime fromMicros(std::int64_t us) { return DateTime(us); }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    std::int64_t micros() const { return us_; }

    DateTime addSeconds(double s) const { return DateTime(us_ + std::int64_t(s * 1e6)); }
    // Signed seconds from other to this.
    double secondsSince(const DateTime& other) const { return double(us_ - other.us_) / 1e6; }

    // "YYYY-MM-DDTHH:MM:SS", the form scenario scripts and dumps use.
    std::string iso() const;
    static std::optional<DateTime> parseIso(const std::string& s);

    auto operator<=>(const DateTime&) const = default;

  private:
    explicit DateTime(std::int64_t us) : us_(us) {}
    std::int64_t us_ = 0;  // microseconds since 1970-01-01 00:00:00 local civil time
};

// The local wall clock. The real one reads the system clock; tests and the scenario runner use
// a manual one that starts at a given moment and advances with game time.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual DateTime now() const = 0;
};

class SystemClock : public WallClock {
  public:
    DateTime now() const override;
};

// SDK threads read it while the main thread moves it.
class ManualClock : public WallClock {
  public:
    explicit ManualClock(DateTime start) : us_(start.micros()) {}
    DateTime now() const override { return DateTime::fromMicros(us_.load()); }
    void set(DateTime t) { us_.store(t.micros()); }
    void advance(double seconds) { us_.fetch_add(std::int64_t(seconds * 1e6)); }

  private:
    std::atomic<std::int64_t> us_;
};

}  // namespace engine
