// The move operation, the win test and the shuffles.
#include "Game.h"

#include "GameObserver.h"
#include "Solvability.h"

#include <cassert>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace divavadi {

namespace {

// Row by row from the top left; 0 is the blank. The game starts here, unshuffled.
constexpr Layout StartLayout = {14, 11, 3, 15, 5, 8, 13, 6, 9, 12, 2, 10, 0, 4, 7, 1};

bool isAdjacent(int blank, int cell)
{
    const bool sameRow = rowOf(blank) == rowOf(cell) && std::abs(blank - cell) == 1;
    const bool sameColumn = std::abs(rowOf(blank) - rowOf(cell)) == 1 && std::abs(blank - cell) == 4;
    return sameRow || sameColumn;
}

}  // namespace

Game::Game(Clock clock) : Game(StartLayout, std::move(clock)) { }

Game Game::fromLayout(const Layout& tileAtCell, Clock clock)
{
    std::array<bool, PanelCount> seen {};
    for (const int tile : tileAtCell) {
        if (tile < 0 || tile > TileCount || seen[static_cast<std::size_t>(tile)]) {
            throw std::invalid_argument("a layout holds each of 0..15 exactly once");
        }
        seen[static_cast<std::size_t>(tile)] = true;
    }
    return Game(tileAtCell, std::move(clock));
}

Game::Game(const Layout& tileAtCell, Clock clock) : clock_(std::move(clock))
{
    for (int cell = 0; cell < CellCount; ++cell) {
        const int tile = tileAtCell[static_cast<std::size_t>(cell)];
        if (tile == 0) {
            panels_[BlankIndex] = Panel {cell};
        } else {
            const int index = tile - 1;
            const int home = homeCellOfTile(index);
            panels_[static_cast<std::size_t>(index)] = Panel {tagOf(home, cell)};
            PlacedCount += cell == home ? 1 : 0;
        }
    }
}

Layout Game::layout() const
{
    Layout tileAtCell {};
    for (int index = 0; index < PanelCount; ++index) {
        tileAtCell[static_cast<std::size_t>(cellOfPanel(index))] = index == BlankIndex ? 0 : index + 1;
    }
    return tileAtCell;
}

void Game::Panel101Click(int panelIndex)
{
    assert(panelIndex >= 0 && panelIndex < PanelCount);
    // Every click counts, refused ones too: the win prompt reports clicks, not moves.
    ++MoveCount;

    if (!isAdjacent(blankCell(), cellOfPanel(panelIndex)) && !Shuffling) {
        if (observer_ != nullptr) {
            observer_->beep();
        }
    } else if (panelIndex != BlankIndex) {
        tradeWithBlank(panelIndex);
    }

    runWinTest();
}

void Game::tradeWithBlank(int panelIndex)
{
    Panel& blank = panels_[BlankIndex];
    const int tileCell = cellOfTag(panels_[static_cast<std::size_t>(panelIndex)].Tag);
    setCell(panelIndex, blank.Tag);
    blank = Panel {tileCell};
    if (observer_ != nullptr) {
        observer_->panelsTraded(panelIndex, BlankIndex);
    }
}

void Game::runWinTest()
{
    if (Shuffling || !isSolved()) {
        return;
    }
    if (observer_ != nullptr) {
        observer_->solved(MoveCount);
    }
}

void Game::N3Click() { shuffle(); }

void Game::Button2Click()
{
    Shuffling = true;
    random_.SeedFromClock(clock_());
    shuffle();
}

void Game::shuffle()
{
    Shuffling = true;
    for (int pick = 0; pick < ShufflePicks; ++pick) {
        Panel101Click(static_cast<int>(random_.NextRandom(PanelCount)));
    }
    repairIfUnsolvable();
    MoveCount = 0;
    Shuffling = false;
    if (observer_ != nullptr) {
        observer_->shuffled();
    }
}

// The picks ignore adjacency, so about half of them deal a position that sliding
// cannot solve. Trading any two tiles flips the permutation's parity, which makes
// it solvable; the two lowest free cells keep the repair predictable.
void Game::repairIfUnsolvable()
{
    const Layout tiles = layout();
    if (isSolvable(tiles)) {
        return;
    }
    std::array<int, 2> traded {};
    std::size_t found = 0;
    for (int cell = 0; cell < CellCount && found < traded.size(); ++cell) {
        const int tile = tiles[static_cast<std::size_t>(cell)];
        if (tile != 0) {
            traded[found++] = tile - 1;
        }
    }
    tradeTiles(traded[0], traded[1]);
}

void Game::tradeTiles(int panelA, int panelB)
{
    assert(panelA != BlankIndex && panelB != BlankIndex && panelA != panelB);
    const int cellA = cellOfPanel(panelA);
    const int cellB = cellOfPanel(panelB);
    setCell(panelA, cellB);
    setCell(panelB, cellA);
    if (observer_ != nullptr) {
        observer_->panelsTraded(panelA, panelB);
    }
}

// Puts a tile on `cell`. PlacedCount is kept by the tile's own coming and going: one more when it
// comes home, one fewer when it leaves home. Moves and the shuffle's repair both place through here.
void Game::setCell(int panelIndex, int cell)
{
    Panel& tile = panels_[static_cast<std::size_t>(panelIndex)];
    const int home = homeCellOfTile(panelIndex);
    const int from = cellOfTag(tile.Tag);
    if (cell == home) {
        ++PlacedCount;
    } else if (from == home) {
        --PlacedCount;
    }
    tile.Tag = tagOf(home, cell);
}

}  // namespace divavadi
