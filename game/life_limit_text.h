#pragma once
// The refill moment as stored text: "yyyy/MM/dd HH:mm:ss", local time, whatever the locale.
#include <optional>
#include <string>

#include "engine/core/datetime.h"

namespace game {

// Zero-padded; fractions of a second are dropped.
std::string formatLifeLimit(const engine::DateTime& t);
// Accepts the written pattern and shorter fields ("1980/1/1", time optional). Nothing else.
std::optional<engine::DateTime> parseLifeLimit(const std::string& text);

}  // namespace game
