#pragma once

namespace game {
// Registers the game's classes and the demo scenes' own.
void registerDemoTypes();
}  // namespace game
