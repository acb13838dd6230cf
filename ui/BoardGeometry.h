// The main window's client area and where the board stands in it: each cell's 40 x 40 rectangle.
#pragma once

#include "Board.h"

#include <QRect>

namespace divavadi {

// The client area below the menu bar.
constexpr int ClientWidth = 264;
constexpr int ClientHeight = 269;

constexpr int CellSize = 40;
constexpr int BoardOrigin = 56;

// Where a panel standing on `cell` is drawn: left 56 + 40 * column, top 56 + 40 * row.
constexpr QRect cellRect(int cell)
{
    return {
        BoardOrigin + CellSize * columnOf(cell), BoardOrigin + CellSize * rowOf(cell), CellSize, CellSize};
}

}  // namespace divavadi
