// Whether a position of the fifteen puzzle can be slid back to the solved one.
#pragma once

#include "Board.h"

namespace divavadi {

// Whether the tiles can be slid back to 1..15 with the blank last.
bool isSolvable(const Layout& tileAtCell);

}  // namespace divavadi
