/*
 * Reduces a locale string to its language part and maps that to the game's language values. The
 * engine's configured language is tried first, then the environment, and the first source that is
 * not empty decides, even if it yields Unknown.
 */
#include "game/system_language.h"

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"

namespace game {

SystemLanguage languageFromCode(std::string_view code) {
    // LANGUAGE is a colon-separated preference list; the first entry decides.
    code = code.substr(0, code.find(':'));
    // The language part, before territory, codeset and modifier.
    code = code.substr(0, code.find_first_of("_.@-"));
    std::string lower;
    for (char c : code) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "C.UTF-8" has been cut to "c" by now and counts as no language named.
    if (lower.empty() || lower == "c" || lower == "posix") return SystemLanguage::Unknown;
    if (lower == "ja") return SystemLanguage::Japanese;
    if (lower == "en") return SystemLanguage::English;
    if (lower == "fr") return SystemLanguage::French;
    if (lower == "de") return SystemLanguage::German;
    if (lower == "zh") return SystemLanguage::Chinese;
    if (lower == "ko") return SystemLanguage::Korean;
    // A language was named but is not in the list above, unlike Unknown.
    return SystemLanguage::Other;
}

SystemLanguage systemLanguage() {
    if (const engine::Engine* e = engine::Engine::current(); e && !e->config().lang.empty())
        return languageFromCode(e->config().lang);
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // With LANGUAGE unset, LC_ALL=C and LANG=ja_JP give Unknown, since LANG is not reached.
        if (v && *v) return languageFromCode(v);
    }
    return SystemLanguage::Unknown;
}

}  // namespace game
