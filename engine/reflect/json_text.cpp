/*
 * Turns JSON text, comments allowed, into a document, and turns the parser's exceptions into an
 * AssetError with a file and a line. A failure is placed by the byte offset the parser reports or,
 * for its other exceptions, by searching the text for the token quoted in the message. Text that
 * parses is then scanned again for nesting depth, a scan that relies on the text being valid.
 */
#include "engine/reflect/json_text.h"

#include <algorithm>

#include "engine/reflect/asset_error.h"

namespace engine {

namespace {

int lineOfOffset(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// The offset where valid JSON text first nests deeper than the limit, or npos.
std::size_t tooDeepAt(const std::string& t) {
    int depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '"') {
            // Brackets inside a string must not count, and an escaped quote must not end it.
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i < t.size() && t[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            i += 2;
            while (i + 1 < t.size() && !(t[i] == '*' && t[i + 1] == '/')) ++i;
            ++i;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::string::npos;
}

// The line of a token the parser named in its message ('1e999'), or 0.
int lineOfQuotedToken(const std::string& text, const std::string& what) {
    auto open = what.find('\'');
    auto close = open == std::string::npos ? open : what.find('\'', open + 1);
    if (close == std::string::npos || close == open + 1) return 0;
    auto at = text.find(what.substr(open + 1, close - open - 1));
    return at == std::string::npos ? 0 : lineOfOffset(text, at);
}

std::string withoutPrefix(const std::string& what) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> the reason.
    auto p = what.find("]: ");
    if (p != std::string::npos) return what.substr(p + 3);
    p = what.find("] ");
    return p == std::string::npos ? what : what.substr(p + 2);
}

}  // namespace

nlohmann::json parseJsonText(const std::string& text, const std::string& file) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1, so the offset is one less; 0 stays 0.
        throw AssetError({{file, lineOfOffset(text, e.byte > 0 ? e.byte - 1 : 0), "",
                           "malformed JSON: " + withoutPrefix(e.what())}});
    } catch (const nlohmann::json::exception& e) {
        std::string what = withoutPrefix(e.what());
        if (what.rfind("number overflow", 0) == 0) what += " (a number beyond what JSON holds)";
        throw AssetError(
            {{file, lineOfQuotedToken(text, e.what()), "", "malformed JSON: " + what}});
    }
    if (auto at = tooDeepAt(text); at != std::string::npos)
        throw AssetError({{file, lineOfOffset(text, at), "",
                           "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"}});
    return j;
}

}  // namespace engine
