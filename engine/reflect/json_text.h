#pragma once
// Reading JSON text the way asset files and scripts are written (with comments), with the
// limits that keep a hostile file from exhausting the stack later on.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Deeper nesting than this is refused: code that walks a document recurses per level.
constexpr int kMaxJsonDepth = 200;

// Parses text; throws AssetError naming file and line for malformed JSON, a number JSON
// cannot hold (1e999) and nesting deeper than kMaxJsonDepth.
nlohmann::json parseJsonText(const std::string& text, const std::string& file);

}  // namespace engine
