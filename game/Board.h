// Board geometry: cells, panel indices, the pixel rectangle of each cell, Tags and layouts.
#pragma once

#include <array>

namespace divavadi {

constexpr int CellCount = 16;
constexpr int BoardSide = 4;
// Panels 0..14 are tiles 1..15; panel 15 is the blank.
constexpr int PanelCount = 16;
constexpr int BlankIndex = 15;
constexpr int TileCount = 15;

constexpr int CellSize = 40;
constexpr int BoardOrigin = 56;

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const Rect& a, const Rect& b)
    {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

constexpr int rowOf(int cell) { return cell / BoardSide; }
constexpr int columnOf(int cell) { return cell % BoardSide; }

// Where a panel standing on `cell` is drawn, in the main window's client area.
constexpr Rect cellRect(int cell)
{
    return Rect {
        BoardOrigin + CellSize * columnOf(cell), BoardOrigin + CellSize * rowOf(cell), CellSize, CellSize};
}

// A panel's Tag: home cell * 100 + current cell for a tile, the current cell for the blank.
constexpr int tagOf(int homeCell, int cell) { return homeCell * 100 + cell; }
constexpr int cellOfTag(int tag) { return tag % 100; }
constexpr int homePartOfTag(int tag) { return tag - tag % 100; }
constexpr int homeCellOfTile(int panelIndex) { return panelIndex; }

// tileAtCell[cell] is the tile number 1..15 on that cell, 0 for the blank.
using Layout = std::array<int, CellCount>;

}  // namespace divavadi
