// The fixed start position, and boards built from any arrangement.
#include "TestSupport.h"

#include <stdexcept>

namespace divavadi::test {
namespace {

struct PanelAtStart {
    int index;
    int tag;
};

// Tags as the main window is designed.
constexpr PanelAtStart StartPanels[] = {
    {0, 15},  // tile 1 on cell 15
    {1, 110},  // tile 2 on cell 10
    {2, 202},  // tile 3 at home on cell 2
    {3, 313},  // tile 4 on cell 13
    {4, 404},  // tile 5 at home on cell 4
    {5, 507},  // tile 6 on cell 7
    {6, 614},  // tile 7 on cell 14
    {7, 705},  // tile 8 on cell 5
    {8, 808},  // tile 9 at home on cell 8
    {9, 911},  // tile 10 on cell 11
    {10, 1001},  // tile 11 on cell 1
    {11, 1109},  // tile 12 on cell 9
    {12, 1206},  // tile 13 on cell 6
    {13, 1300},  // tile 14 on cell 0
    {14, 1403},  // tile 15 on cell 3
    {15, 12},  // the blank on cell 12
};

TEST(StartPositionTest, EveryPanelHasItsDesignedTag)
{
    const Game game;
    for (const PanelAtStart& expected : StartPanels) {
        SCOPED_TRACE("panel " + std::to_string(expected.index));
        EXPECT_EQ(game.panel(expected.index).Tag, expected.tag);
    }
}

TEST(StartPositionTest, CountsStartAtZeroAndThreePlaced)
{
    const Game game;
    EXPECT_EQ(game.moveCount(), 0);
    EXPECT_EQ(game.placedCount(), 3);
    EXPECT_FALSE(game.shuffling());
    EXPECT_EQ(game.random().seed(), 0U);
}

TEST(StartPositionTest, ReadsAsTheStartBoard)
{
    const Game game;
    EXPECT_EQ(boardOf(game), StartBoard);
    EXPECT_EQ(game.blankCell(), 12);
}

TEST(StartPositionTest, CountsTilesAtHomeAndStartsCountingClicksAtZero)
{
    const Game solved = Game::fromLayout(layoutOf(SolvedBoard));
    EXPECT_EQ(solved.placedCount(), 15);
    EXPECT_EQ(solved.moveCount(), 0);
    EXPECT_TRUE(boardIsConsistent(solved));

    // Tile 1's Tag is its bare cell, like the blank's, so it is the easiest one to miscount.
    const Game onlyTileOne = Game::fromLayout(layoutOf("1 . 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15"));
    EXPECT_EQ(onlyTileOne.placedCount(), 1);
    EXPECT_EQ(onlyTileOne.panel(panelOfTile(1)).Tag, 0);
    EXPECT_EQ(onlyTileOne.blankCell(), 1);
    EXPECT_TRUE(boardIsConsistent(onlyTileOne));
}

TEST(StartPositionTest, RejectsArrangementsThatAreNotOneOfEachPanel)
{
    const Layout duplicate = {1, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    const Layout twoBlanks = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    const Layout tooHigh = {16, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    const Layout negative = {-1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    for (const Layout& bad : {duplicate, twoBlanks, tooHigh, negative}) {
        EXPECT_THROW(Game::fromLayout(bad), std::invalid_argument);
    }
}

}  // namespace
}  // namespace divavadi::test
