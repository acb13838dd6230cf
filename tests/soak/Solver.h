// A fifteen-puzzle solver for the soaks, written apart from the game's rules so that it can check them.
#pragma once

#include "Game.h"

#include <optional>
#include <vector>

namespace soak {

// The solved board: tiles 1..15 in reading order, the blank last.
inline constexpr divavadi::Layout Solved = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

// Whether the tiles on cells `a` and `b` can trade places in one slide (one of them the blank).
bool neighbours(int a, int b);

// The cells to click, in order, each holding the tile that then slides into the blank, that take
// `tileAtCell` to Solved; nothing when no sequence of slides can. Not the shortest sequence: it
// places tiles 1-2, 3-4, 5-6, 7-8, 9-13, 10-14 and then 11, 12, 15, each group by a
// breadth-first search over the places of its tiles and the blank, the placed ones left alone.
std::optional<std::vector<int>> solve(divavadi::Layout tileAtCell);

}  // namespace soak
