// Printing and parsing boards as text.
#include "BoardText.h"

#include <sstream>

namespace divavadi {

// Converts between a layout and its one-line text. Both directions walk the cells row by row from
// the top left and write the blank, 0 in the layout, as a dot, so parsing a formatted valid board
// gives the same layout back.
std::string formatBoard(const Layout& tileAtCell)
{
    std::string text;
    for (int cell = 0; cell < CellCount; ++cell) {
        if (cell > 0) {
            text += columnOf(cell) == 0 ? " / " : " ";
        }
        const int tile = tileAtCell[static_cast<std::size_t>(cell)];
        text += tile == 0 ? "." : std::to_string(tile);
    }
    return text;
}

std::optional<Layout> parseBoard(std::string_view text)
{
    Layout tileAtCell {};
    std::array<bool, PanelCount> seen {};
    std::istringstream words {std::string(text)};
    std::string word;
    int cell = 0;
    while (words >> word) {
        if (word == "/") {
            continue;
        }
        if (cell == CellCount) {
            return std::nullopt;
        }
        int tile = 0;
        if (word != ".") {
            std::size_t used = 0;
            try {
                tile = std::stoi(word, &used);
            } catch (const std::exception&) {
                return std::nullopt;
            }
            // Rejects trailing characters: "7x" converts to 7 but uses one of its two characters.
            if (used != word.size() || tile < 1 || tile > TileCount) {
                return std::nullopt;
            }
        }
        // The blank counts as 0 here, so a second dot is refused like a repeated tile.
        if (seen[static_cast<std::size_t>(tile)]) {
            return std::nullopt;
        }
        seen[static_cast<std::size_t>(tile)] = true;
        tileAtCell[static_cast<std::size_t>(cell++)] = tile;
    }
    // Sixteen distinct entries from 0..15 leave none missing, so the count completes the check.
    if (cell != CellCount) {
        return std::nullopt;
    }
    return tileAtCell;
}

}  // namespace divavadi
