// The board: cells, panel indices, Tags and layouts.
#pragma once

#include <array>

namespace divavadi {

constexpr int CellCount = 16;
constexpr int BoardSide = 4;
// Panels 0..14 are tiles 1..15; panel 15 is the blank.
constexpr int PanelCount = 16;
constexpr int BlankIndex = 15;
constexpr int TileCount = 15;

constexpr int rowOf(int cell) { return cell / BoardSide; }
constexpr int columnOf(int cell) { return cell % BoardSide; }

// A panel's Tag: home cell * 100 + current cell for a tile, the current cell for the blank.
constexpr int tagOf(int homeCell, int cell) { return homeCell * 100 + cell; }
constexpr int cellOfTag(int tag) { return tag % 100; }
constexpr int homePartOfTag(int tag) { return tag - tag % 100; }
constexpr int homeCellOfTile(int panelIndex) { return panelIndex; }

// tileAtCell[cell] is the tile number 1..15 on that cell, 0 for the blank.
using Layout = std::array<int, CellCount>;

}  // namespace divavadi
