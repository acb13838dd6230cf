// Which positions can be slid back to the solved board.
#include "Solvability.h"
#include "TestSupport.h"

#include <random>

namespace divavadi::test {
namespace {

TEST(SolvabilityTest, KnownPositions)
{
    const struct {
        const char* board;
        bool solvable;
    } cases[] = {
        {"1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .", true},
        {"1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 15 14 .", false},  // the famous 14-15 puzzle
        {"14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", true},  // the start position
        {"5 7 8 15 / 13 2 3 6 / 12 11 4 1 / . 14 9 10", true},
        {"7 11 13 3 / 5 15 2 1 / 8 9 10 4 / 6 12 14 .", true},
        {"11 7 13 3 / 5 15 2 1 / 8 9 10 4 / 6 12 14 .", false},
        {"1 2 3 4 / 5 6 7 8 / 9 10 11 . / 13 14 15 12", true},  // one slide up
        {"1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15", true},  // one slide left
        // In reading order but shifted by the blank: sixteen-cycle, blank six steps away.
        {". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", false},
        {". 1 2 3 / 5 6 7 4 / 9 10 11 8 / 13 14 15 12", true},  // blank slid up the side and along the top
        {"15 14 13 12 / 11 10 9 8 / 7 6 5 4 / 3 2 1 .", false},  // reversed: 105 inversions
        {"15 14 13 12 / 11 10 9 8 / 7 6 5 4 / 3 1 2 .", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSolvable(layoutOf(c.board)), c.solvable) << c.board;
        EXPECT_EQ(solvableByCycles(layoutOf(c.board)), c.solvable) << "test helper on " << c.board;
    }
}

TEST(SolvabilityTest, AgreesWithPermutationParityOnRandomBoards)
{
    std::mt19937 rng(15);
    int solvable = 0;
    for (int i = 0; i < 20000; ++i) {
        const Layout board = randomLayout(rng);
        const bool expected = solvableByCycles(board);
        ASSERT_EQ(isSolvable(board), expected) << formatBoard(board);
        solvable += expected ? 1 : 0;
    }
    EXPECT_GT(solvable, 9000);
    EXPECT_LT(solvable, 11000);
}

TEST(SolvabilityTest, SlidesKeepItAndTradingTwoTilesFlipsIt)
{
    std::mt19937 rng(16);
    Game game = Game::fromLayout(layoutOf(SolvedBoard));
    for (int i = 0; i < 3000; ++i) {
        game.Panel101Click(static_cast<int>(rng() % TileCount));
        Layout board = game.layout();
        ASSERT_TRUE(isSolvable(board)) << formatBoard(board);

        std::size_t a = rng() % CellCount;
        std::size_t b = rng() % CellCount;
        if (board[a] == 0 || board[b] == 0 || a == b) {
            continue;
        }
        std::swap(board[a], board[b]);
        ASSERT_FALSE(isSolvable(board)) << formatBoard(board);
    }
}

}  // namespace
}  // namespace divavadi::test
