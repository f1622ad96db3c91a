#pragma once
// The platform's system language: --lang wins, else the first of LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG that is set and not empty.
#include <string_view>

#include "game/GameManager.h"

namespace game {

// "ja", "ja_JP.UTF-8", "en_US:en", "fr", "C" ... to the language they name.
SystemLanguage languageFromCode(std::string_view code);
SystemLanguage systemLanguage();

}  // namespace game
