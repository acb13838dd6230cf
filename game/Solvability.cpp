// Whether a position of the fifteen puzzle can be slid back to the solved one.
#include "Solvability.h"

#include <cstddef>

namespace divavadi {

// A horizontal slide changes neither the tile order nor the blank's row; a vertical
// slide passes the tile over three others (an odd change of inversions) and moves
// the blank one row. So the parity of inversions + blank row is invariant, and in
// the solved position (no inversions, blank on row 3) it is odd.
bool isSolvable(const Layout& tileAtCell)
{
    int inversions = 0;
    int blankRow = 0;
    for (int i = 0; i < CellCount; ++i) {
        const int tile = tileAtCell[static_cast<std::size_t>(i)];
        if (tile == 0) {
            blankRow = rowOf(i);
            continue;
        }
        for (int j = i + 1; j < CellCount; ++j) {
            const int later = tileAtCell[static_cast<std::size_t>(j)];
            if (later != 0 && later < tile) {
                ++inversions;
            }
        }
    }
    return (inversions + blankRow) % 2 == 1;
}

}  // namespace divavadi
