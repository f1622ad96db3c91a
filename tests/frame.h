// The step most tests advance the game by: one frame at 60 Hz. Shared, so that test files built
// together in one unit do not each define it.
#pragma once

inline constexpr double kFrame = 1.0 / 60.0;
