// Shared helpers for the game tests: a recording observer, boards from text and checks that do not trust the
// core.
#pragma once

#include "BoardText.h"
#include "Game.h"
#include "GameObserver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace divavadi::test {

constexpr std::string_view SolvedBoard = "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .";
constexpr std::string_view StartBoard = "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1";

// Records everything the game reports.
class RecordingObserver : public GameObserver {
public:
    std::vector<std::pair<int, int>> trades;
    int beeps = 0;
    std::vector<int> wins;  // the move count of each report that the board is solved
    int shuffles = 0;

    void panelsTraded(int panelA, int panelB) override { trades.emplace_back(panelA, panelB); }
    void beep() override { ++beeps; }
    void solved(int moveCount) override { wins.push_back(moveCount); }
    void shuffled() override { ++shuffles; }
};

inline Layout layoutOf(std::string_view text)
{
    const auto layout = parseBoard(text);
    if (!layout) {
        ADD_FAILURE() << "not a board: " << text;
        return {};
    }
    return *layout;
}

inline std::string boardOf(const Game& game) { return formatBoard(game.layout()); }

// A board drawn uniformly from all arrangements, solvable or not (Fisher-Yates from the solved one).
inline Layout randomLayout(std::mt19937& rng)
{
    Layout board = layoutOf(SolvedBoard);
    for (std::size_t j = board.size() - 1; j > 0; --j) {
        std::swap(board[j], board[rng() % (j + 1)]);
    }
    return board;
}

// Panel index of tile k, as the window numbers Panel101 .. Panel115.
constexpr int panelOfTile(int tile) { return tile - 1; }

// One step of the generator, written from its definition with 64-bit arithmetic.
inline std::uint32_t nextSeed(std::uint32_t seed)
{
    return static_cast<std::uint32_t>((std::uint64_t {seed} * 134775813ULL + 1ULL) % 4294967296ULL);
}

inline std::uint32_t seedAfter(std::uint32_t seed, int steps)
{
    for (int i = 0; i < steps; ++i) {
        seed = nextSeed(seed);
    }
    return seed;
}

inline int tilesAtHome(const Layout& tileAtCell)
{
    int count = 0;
    for (int cell = 0; cell < CellCount; ++cell) {
        if (tileAtCell[static_cast<std::size_t>(cell)] == cell + 1) {
            ++count;
        }
    }
    return count;
}

// Solvability by a different route from the core's inversion count: the parity of the
// permutation (blank counted as a sixteenth tile) must equal the parity of the blank's
// distance from its solved cell, since every slide is one transposition and one step.
inline bool solvableByCycles(const Layout& tileAtCell)
{
    std::array<bool, CellCount> visited {};
    int transpositions = 0;
    for (int start = 0; start < CellCount; ++start) {
        int length = 0;
        for (int cell = start; !visited[static_cast<std::size_t>(cell)]; ++length) {
            visited[static_cast<std::size_t>(cell)] = true;
            const int tile = tileAtCell[static_cast<std::size_t>(cell)];
            cell = tile == 0 ? CellCount - 1 : tile - 1;
        }
        if (length > 0) {
            transpositions += length - 1;
        }
    }
    int blank = 0;
    while (tileAtCell[static_cast<std::size_t>(blank)] != 0) {
        ++blank;
    }
    const int distance = (3 - blank / 4) + (3 - blank % 4);
    return transpositions % 2 == distance % 2;
}

// The board as the panels state it: each Tag names a distinct cell, a tile's Tag keeps its
// home part, and PlacedCount counts the tiles at home.
inline testing::AssertionResult boardIsConsistent(const Game& game)
{
    std::array<bool, CellCount> taken {};
    int atHome = 0;
    for (int index = 0; index < PanelCount; ++index) {
        const Panel& panel = game.panel(index);
        const int cell = panel.Tag % 100;
        const int homePart = panel.Tag - cell;
        if (cell < 0 || cell >= CellCount) {
            return testing::AssertionFailure() << "panel " << index << " has Tag " << panel.Tag;
        }
        if (homePart != (index == BlankIndex ? 0 : index * 100)) {
            return testing::AssertionFailure() << "panel " << index << " has Tag " << panel.Tag;
        }
        if (taken[static_cast<std::size_t>(cell)]) {
            return testing::AssertionFailure() << "two panels on cell " << cell;
        }
        taken[static_cast<std::size_t>(cell)] = true;
        if (index != BlankIndex && cell == index) {
            ++atHome;
        }
    }
    if (game.placedCount() != atHome) {
        return testing::AssertionFailure()
            << "PlacedCount " << game.placedCount() << " with " << atHome << " tiles at home";
    }
    return testing::AssertionSuccess();
}

// Applies reported trades to a copy of the board, to check that the window, which only
// sees the reports, would draw the same board the core holds.
inline void replayTrades(Layout& tileAtCell, const std::vector<std::pair<int, int>>& trades)
{
    for (const auto& [panelA, panelB] : trades) {
        const int tileA = panelA == BlankIndex ? 0 : panelA + 1;
        const int tileB = panelB == BlankIndex ? 0 : panelB + 1;
        for (int& tile : tileAtCell) {
            if (tile == tileA) {
                tile = tileB;
            } else if (tile == tileB) {
                tile = tileA;
            }
        }
    }
}

inline std::uint32_t midnight() { return 0; }

// A game on a board of the test's choosing, reporting to `observer`; `clock` answers the play-again reseed.
class GameTest : public testing::Test {
protected:
    // Tests that never call startFrom play the fixed start position.
    GameTest() { game.setObserver(&observer); }

    void startFrom(const Layout& board, Game::Clock clock = midnight)
    {
        game = Game::fromLayout(board, std::move(clock));
        game.setObserver(&observer);
    }
    void startFrom(std::string_view board, Game::Clock clock = midnight)
    {
        startFrom(layoutOf(board), std::move(clock));
    }

    RecordingObserver observer;
    Game game;
};

}  // namespace divavadi::test
