#pragma once
namespace game {
// Registers every game component class, enum and static with the engine's registry.
void registerGameTypes();
}  // namespace game
