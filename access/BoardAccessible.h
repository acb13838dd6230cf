// The board as assistive technology sees it: a table of four rows of four cells in reading order.
#pragma once

class QAccessibleInterface;

namespace divavadi {

class BoardArea;

// A cell is a place, not a tile: it is named by the tile that stands on it and described by its row and
// column, and pressing it is a click on that tile. A move renames two fixed cells; the table's order stays.
QAccessibleInterface* makeBoardAccessible(BoardArea* board);

}  // namespace divavadi
