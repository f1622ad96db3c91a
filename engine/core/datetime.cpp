/*
 * Maps calendar fields to a single count of microseconds and back. The getters split the count
 * into whole days and the time within the day by floor division, so moments before 1970 work too;
 * fromCivil does the reverse, and parseIso validates its fields before calling it. SystemClock
 * passes local broken-down time through fromCivil, so its counts follow local civil time rather
 * than UTC.
 */
#include "engine/core/datetime.h"

#include <cstdio>
#include <ctime>

namespace engine {
namespace {
using namespace std::chrono;
constexpr std::int64_t kDayUs = 86400LL * 1000000LL;

// C++ division truncates towards zero, so an inexact quotient of mixed signs is lowered by one: -1
// over a day gives -1, which is 1969-12-31.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

year_month_day ymdOf(std::int64_t us) {
    return year_month_day(sys_days(days(floorDiv(us, kDayUs))));
}
// The result lies in 0 to kDayUs - 1, even for negative input: -1 gives the last microsecond of a
// day.
std::int64_t usOfDay(std::int64_t us) {
    return us - floorDiv(us, kDayUs) * kDayUs;
}
}  // namespace

DateTime DateTime::fromCivil(int y, int mo, int d, int h, int mi, int s) {
    auto date = sys_days(std::chrono::year(y) / std::chrono::month(unsigned(mo)) /
                         std::chrono::day(unsigned(d)));
    // The time fields are added without a range check, so hour 24 rolls over into the next day.
    std::int64_t us = std::int64_t(date.time_since_epoch().count()) * kDayUs +
                      (std::int64_t(h) * 3600 + std::int64_t(mi) * 60 + s) * 1000000LL;
    return DateTime(us);
}

int DateTime::year() const {
    return int(ymdOf(us_).year());
}
int DateTime::month() const {
    return int(unsigned(ymdOf(us_).month()));
}
int DateTime::day() const {
    return int(unsigned(ymdOf(us_).day()));
}
int DateTime::hour() const {
    return int(usOfDay(us_) / 3600000000LL);
}
int DateTime::minute() const {
    return int(usOfDay(us_) / 60000000LL % 60);
}
int DateTime::second() const {
    return int(usOfDay(us_) / 1000000LL % 60);
}

std::string DateTime::iso() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year(), month(), day(), hour(),
                  minute(), second());
    return buf;
}

std::optional<DateTime> DateTime::parseIso(const std::string& s) {
    int y, mo, d, h, mi, sec;
    char tail;
    // The extra %c detects trailing text: a final "Z" makes seven matches and a missing field
    // fewer than six, and both are rejected.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6)
        return std::nullopt;
    auto ymd =
        std::chrono::year(y) / std::chrono::month(unsigned(mo)) / std::chrono::day(unsigned(d));
    if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
        return std::nullopt;
    return fromCivil(y, mo, d, h, mi, sec);
}

DateTime SystemClock::now() const {
    auto t = system_clock::now();
    std::time_t secs = system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    // std::tm holds whole seconds only, so the microseconds are added back separately.
    auto frac = duration_cast<microseconds>(t.time_since_epoch()).count() % 1000000;
    return DateTime::fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec)
        .addSeconds(double(frac) / 1e6);
}

}  // namespace engine
