#pragma once

// What a level may hold. Loading refuses anything beyond these with the file, path and value:
// they are far beyond any machine worth playing, and well inside what the grid, the reel
// strips and the 64-bit coin arithmetic can hold. The README's level section lists them.
namespace level_limits {

inline constexpr int MAX_REELS = 64;
inline constexpr int MAX_ROWS_PER_REEL = 64;
inline constexpr int MAX_WINLINES = 100000;
// Free spins a mode property or a trigger row may grant at once.
inline constexpr int MAX_FREE_SPIN_COUNT = 10000;
// Rows of one stack ("Stacked", "StackedSingle").
inline constexpr int MAX_STACK_HEIGHT = 1000;
inline constexpr int MIN_MULTIPLIER_VALUE = 1;
inline constexpr int MAX_MULTIPLIER_VALUE = 1000;
// A pay-table reward, in tenths of the bet: a million bets.
inline constexpr int MAX_REWARD = 10000000;
// Tile weights are held as float: a weight must stay a normal float, so scaling every weight
// alike keeps their ratios.
inline constexpr double MIN_WEIGHT = 1.0e-30;
inline constexpr double MAX_WEIGHT = 1.0e30;

}  // namespace level_limits
