// The fifteen puzzle: sixteen panels with their Tags, the moves, counts and shuffles.
#pragma once

#include "Board.h"
#include "RandomSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace divavadi {

class GameObserver;

// A shuffle trades the blank with this many panels picked at random, ignoring adjacency.
constexpr int ShufflePicks = 51;

// A board panel as the rules know it: its Tag says where it stands; the window draws it there.
struct Panel {
    int Tag = 0;
};

class Game {
public:
    using Clock = std::function<std::uint32_t()>;

    // The fixed start position; the clock gives milliseconds since midnight UTC.
    explicit Game(Clock clock = utcMillisecondsOfDay);
    // Any arrangement of the fifteen tiles and the blank, counts at zero.
    static Game fromLayout(const Layout& tileAtCell, Clock clock = utcMillisecondsOfDay);

    void setObserver(GameObserver* observer) { observer_ = observer; }

    // A click on board panel `panelIndex` (0..15): counts, moves or beeps, then runs the win test.
    void Panel101Click(int panelIndex);
    // New game: the shuffle from the generator's current state.
    void N3Click();
    // Play again: reseed from the clock, then shuffle.
    void Button2Click();

    const Panel& panel(int panelIndex) const { return panels_.at(static_cast<std::size_t>(panelIndex)); }
    int cellOfPanel(int panelIndex) const { return cellOfTag(panel(panelIndex).Tag); }
    int blankCell() const { return panels_[BlankIndex].Tag; }
    Layout layout() const;

    int moveCount() const { return MoveCount; }
    int placedCount() const { return PlacedCount; }
    // Every tile at home: what the win test asks, and the window with it.
    bool isSolved() const { return PlacedCount == TileCount; }
    bool shuffling() const { return Shuffling; }
    const RandomSource& random() const { return random_; }

private:
    Game(const Layout& tileAtCell, Clock clock);
    void shuffle();
    void tradeWithBlank(int panelIndex);
    void tradeTiles(int panelA, int panelB);
    void setCell(int panelIndex, int cell);
    void repairIfUnsolvable();
    void runWinTest();

    std::array<Panel, PanelCount> panels_;
    int MoveCount = 0;
    int PlacedCount = 0;
    // While a shuffle runs, a click trades any tile with the blank: no adjacency rule, no beep and
    // no win test.
    bool Shuffling = false;
    RandomSource random_;
    Clock clock_;
    GameObserver* observer_ = nullptr;
};

}  // namespace divavadi
