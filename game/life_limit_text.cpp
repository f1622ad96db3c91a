/*
 * Turns a date and time into fixed-width text and back. The parser walks the string with one
 * shared position: readNumber and expect move it forward on success and leave it where it was on
 * failure, so a chain of calls joined by || stops at the first mismatch.
 */
#include "game/life_limit_text.h"

#include <chrono>
#include <cstdio>

namespace game {

namespace {

// Reads 1 to maxDigits decimal digits at text[pos].
bool readNumber(const std::string& text, std::size_t& pos, int maxDigits, int& out) {
    int n = 0, digits = 0;
    // The digit limit ends the field, not the parse: "19800/1/1" reads 1980, then fails because a
    // 0 stands where the slash should be.
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        n = n * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    out = n;
    return digits > 0;
}

bool expect(const std::string& text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::string formatLifeLimit(const engine::DateTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year(), t.month(), t.day(),
                  t.hour(), t.minute(), t.second());
    return buf;
}

std::optional<engine::DateTime> parseLifeLimit(const std::string& text) {
    std::size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readNumber(text, pos, 4, y) || !expect(text, pos, '/') || !readNumber(text, pos, 2, mo) ||
        !expect(text, pos, '/') || !readNumber(text, pos, 2, d))
        return std::nullopt;
    // A bare date keeps the zeros set above and means midnight.
    if (pos < text.size()) {
        if (!expect(text, pos, ' ') || !readNumber(text, pos, 2, h) || !expect(text, pos, ':') ||
            !readNumber(text, pos, 2, mi) || !expect(text, pos, ':') ||
            !readNumber(text, pos, 2, s) || pos != text.size())
            return std::nullopt;
    }
    // The calendar check knows month lengths and leap years, so 2023/2/30 is refused.
    auto ymd =
        std::chrono::year(y) / std::chrono::month(unsigned(mo)) / std::chrono::day(unsigned(d));
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return engine::DateTime::fromCivil(y, mo, d, h, mi, s);
}

}  // namespace game
