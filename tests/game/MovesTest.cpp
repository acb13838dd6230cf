// Clicks on panels: the adjacency rule, the Tags a move leaves, PlacedCount and the blank.
#include "TestSupport.h"

namespace divavadi::test {
namespace {

// Adds nothing to GameTest except a suite name and a common base for the two parameterized
// fixtures below. GoogleTest builds a new fixture for each test, so the observer starts with no
// beeps, trades or wins, and the exact totals checked below come from that test's own clicks.
class MovesTest : public GameTest { };

// One click on one board. Boards are written in reading order, cells 0 to 15, four to a row, with
// a dot for the blank: in the start position the dot is on cell 12 and tile 4 on cell 13.
struct MoveCase {
    const char* name;
    const char* before;
    // The number printed in the board text, 1 to 15, not a panel index; panelOfTile turns tile 4
    // into panel 3.
    int tile;
    const char* after;  // nullptr: the click is refused and the board stays
};

// Names the case in failure messages and CTest's listing instead of dumping bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest builds the test's full name from this, so each name must be unique within its suite
// and hold only letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<MoveCase>& info) { return info.param.name; }

// Takes WithParamInterface rather than TestWithParam because MovesTest already derives from
// testing::Test, and a second Test base would be ambiguous.
class Moves : public MovesTest, public testing::WithParamInterface<MoveCase> { };

TEST_P(Moves, SlideNextToTheBlankOnlyAndBeepOtherwise)
{
    const MoveCase& c = GetParam();
    startFrom(c.before);

    game.Panel101Click(panelOfTile(c.tile));

    // Checked before the branch because a refused click counts just as a slide does.
    EXPECT_EQ(game.moveCount(), 1);
    EXPECT_TRUE(boardIsConsistent(game));
    if (c.after != nullptr) {
        EXPECT_EQ(boardOf(game), c.after);
        EXPECT_EQ(observer.beeps, 0);
        // Exactly one trade, with the clicked panel first and the blank second. Pairs compare in
        // order, so for tile 4 this must be {3, 15}, not {15, 3}.
        EXPECT_EQ(observer.trades, (std::vector<std::pair<int, int>> {{panelOfTile(c.tile), BlankIndex}}));
    } else {
        EXPECT_EQ(boardOf(game), c.before);
        EXPECT_EQ(observer.beeps, 1);
        EXPECT_TRUE(observer.trades.empty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(MovesTest, Moves, testing::Values(
    MoveCase {"StartTile4FromTheRight", "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 4, "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / 4 . 7 1"},
    MoveCase {"StartTile9FromAbove",    "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 9, "14 11 3 15 / 5 8 13 6 / . 12 2 10 / 9 4 7 1"},
    MoveCase {"StartTile1ThreeColumnsAway", "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 1, nullptr},
    MoveCase {"StartTile7TwoColumnsAway",   "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 7, nullptr},
    MoveCase {"StartTile12Diagonal",        "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 12, nullptr},
    MoveCase {"StartTile5TwoRowsUp",        "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 5, nullptr},
    MoveCase {"FromTheLeft",  "1 2 3 4 / 5 . 6 7 / 8 9 10 11 / 12 13 14 15", 5, "1 2 3 4 / . 5 6 7 / 8 9 10 11 / 12 13 14 15"},
    MoveCase {"FromBelow",    "1 2 3 4 / 5 . 6 7 / 8 9 10 11 / 12 13 14 15", 9, "1 2 3 4 / 5 9 6 7 / 8 . 10 11 / 12 13 14 15"},
    MoveCase {"FromAbove",    "1 2 3 4 / 5 . 6 7 / 8 9 10 11 / 12 13 14 15", 2, "1 . 3 4 / 5 2 6 7 / 8 9 10 11 / 12 13 14 15"},
    MoveCase {"FromTheRight", "1 2 3 4 / 5 . 6 7 / 8 9 10 11 / 12 13 14 15", 6, "1 2 3 4 / 5 6 . 7 / 8 9 10 11 / 12 13 14 15"},
    // Consecutive cells across a row end differ by one but are not neighbours.
    MoveCase {"Cell3ToBlankOnCell4",   "1 2 3 4 / . 5 6 7 / 8 9 10 11 / 12 13 14 15", 4, nullptr},
    MoveCase {"Cell4ToBlankOnCell3",   "1 2 3 . / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 4, nullptr},
    MoveCase {"Cell7ToBlankOnCell8",   "1 2 3 4 / 5 6 7 8 / . 9 10 11 / 12 13 14 15", 8, nullptr},
    MoveCase {"Cell12ToBlankOnCell11", "1 2 3 4 / 5 6 7 8 / 9 10 11 . / 12 13 14 15", 12, nullptr},
    MoveCase {"Cell11ToBlankOnCell12", "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / . 13 14 15", 12, nullptr},
    MoveCase {"Cell0ToBlankOnCell4",   "1 2 3 4 / . 5 6 7 / 8 9 10 11 / 12 13 14 15", 1, ". 2 3 4 / 1 5 6 7 / 8 9 10 11 / 12 13 14 15"},
    MoveCase {"Cell7ToBlankOnCell3",   "1 2 3 . / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 7, "1 2 3 7 / 4 5 6 . / 8 9 10 11 / 12 13 14 15"},
    MoveCase {"CornerBlankCell1",  ". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 1, "1 . 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15"},
    MoveCase {"CornerBlankCell4",  ". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 4, "4 1 2 3 / . 5 6 7 / 8 9 10 11 / 12 13 14 15"},
    MoveCase {"CornerBlankCell5",  ". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 5, nullptr},
    MoveCase {"CornerBlankCell15", ". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 15, nullptr},
    MoveCase {"CornerBlankCell3",  ". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 3, nullptr},
    MoveCase {"CornerBlankCell12", ". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 12, nullptr},
    MoveCase {"SameColumnTwoRowsDown", "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .", 8, nullptr},
    MoveCase {"SolvedTile12FromAbove", "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .", 12, "1 2 3 4 / 5 6 7 8 / 9 10 11 . / 13 14 15 12"}
), caseName);
// clang-format on

TEST_F(MovesTest, StartTile4TakesTheBlanksTag)
{
    startFrom(StartBoard);
    game.Panel101Click(panelOfTile(4));

    // A tile's Tag is its panel index times 100 plus the cell it stands on: panel 3 on cell 12,
    // where the blank was, gives 3 * 100 + 12 = 312.
    EXPECT_EQ(game.panel(panelOfTile(4)).Tag, 312);
    // The blank has no home part, so its Tag is just the cell tile 4 left.
    EXPECT_EQ(game.panel(BlankIndex).Tag, 13);
    EXPECT_EQ(game.moveCount(), 1);
    // Tile 4's home is cell 3, so moving from cell 13 to 12 neither gains nor loses a placed tile;
    // tiles 3, 5 and 9 remain the three at home.
    EXPECT_EQ(game.placedCount(), 3);
}

TEST_F(MovesTest, StartTile9LeavesItsHomeCell)
{
    startFrom(StartBoard);
    game.Panel101Click(panelOfTile(9));

    // Tile 9 slides down from its home cell 8 to cell 12: the home part 800 stays and only the
    // cell part changes, from 808 to 812.
    EXPECT_EQ(game.panel(panelOfTile(9)).Tag, 812);
    EXPECT_EQ(game.panel(BlankIndex).Tag, 8);
    EXPECT_EQ(game.placedCount(), 2);
}

// The two slides of tile 4 undo each other, so the final board equals the start while the count
// still shows all four clicks.
TEST_F(MovesTest, EveryClickCountsRefusedOrNot)
{
    startFrom(StartBoard);
    game.Panel101Click(panelOfTile(1));  // refused
    game.Panel101Click(panelOfTile(4));  // moves
    // The blank now stands on cell 13 and tile 1 on cell 15, still two columns apart, so this is
    // refused as well.
    game.Panel101Click(panelOfTile(1));  // refused
    game.Panel101Click(panelOfTile(4));  // moves back
    EXPECT_EQ(game.moveCount(), 4);
    EXPECT_EQ(observer.beeps, 2);
    EXPECT_EQ(boardOf(game), StartBoard);
}

// One click with the number of tiles at home on either side of it. For tile 5 entering from below,
// tiles 1 to 4 and 6 to 8 are at home first, which makes 7; tile 5 then slides from cell 8 to its
// home cell 4, which makes 8.
struct PlacedCase {
    const char* name;
    const char* before;
    int tile;
    int placedBefore;
    int placedAfter;
};

// Names the case in failure messages and CTest's listing instead of dumping bytes.
void PrintTo(const PlacedCase& c, std::ostream* os) { *os << c.name; }

std::string placedName(const testing::TestParamInfo<PlacedCase>& info) { return info.param.name; }

class PlacedCount : public MovesTest, public testing::WithParamInterface<PlacedCase> { };

TEST_P(PlacedCount, RisesOnEnteringHomeAndFallsOnLeavingIt)
{
    const PlacedCase& c = GetParam();
    startFrom(c.before);
    // Stops the test here if the starting count is off, since the count after the click would then
    // prove nothing about the move.
    ASSERT_EQ(game.placedCount(), c.placedBefore);

    game.Panel101Click(panelOfTile(c.tile));

    EXPECT_EQ(game.placedCount(), c.placedAfter);
    // Recounts the tiles at home from the Tags, so the count is checked against the board as well
    // as against the number written in the case.
    EXPECT_TRUE(boardIsConsistent(game));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(MovesTest, PlacedCount, testing::Values(
    PlacedCase {"StartTile9Leaves",        "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 9, 3, 2},
    PlacedCase {"StartTile4Stays",         "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 4, 3, 3},
    PlacedCase {"RefusedHomeTileStays",    "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", 3, 3, 3},
    PlacedCase {"Tile15EntersCell14",      "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15", 15, 14, 15},
    PlacedCase {"Tile15LeavesCell14",      "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .", 15, 15, 14},
    // Tile 1's home part is 0, so its Tag is its bare cell.
    PlacedCase {"Tile1EntersCell0",        ". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 1, 0, 1},
    PlacedCase {"Tile1LeavesCell0",        "1 . 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", 1, 1, 0},
    PlacedCase {"Tile1LeavesCell0Down",    "1 2 3 4 / . 5 6 7 / 8 9 10 11 / 12 13 14 15", 1, 4, 3},
    PlacedCase {"Tile5EntersFromBelow",    "1 2 3 4 / . 6 7 8 / 5 9 10 11 / 12 13 14 15", 5, 7, 8},
    PlacedCase {"Tile1NeitherEndIsHome",   "4 . 1 2 / 3 5 6 7 / 8 9 10 11 / 12 13 14 15", 1, 0, 0},
    PlacedCase {"Tile11EntersFromBelow",   "1 2 3 4 / 5 6 7 8 / 9 10 . 12 / 13 14 11 15", 11, 13, 14}
), placedName);
// clang-format on

TEST_F(MovesTest, BlankOutsideAShuffleCountsAndBeepsLikeAnyUnadjacentPanel)
{
    // The window never connects the blank, but the move operation itself finds it
    // unadjacent to itself (|B - c| = 0), so outside a shuffle it counts and beeps.
    startFrom(StartBoard);
    game.Panel101Click(BlankIndex);

    EXPECT_EQ(game.moveCount(), 1);
    EXPECT_EQ(observer.beeps, 1);
    EXPECT_TRUE(observer.trades.empty());
    EXPECT_EQ(boardOf(game), StartBoard);
    EXPECT_EQ(game.placedCount(), 3);
}

// Clicking the blank moves nothing, so the board stays solved and the win test that follows the
// click finds it so.
TEST_F(MovesTest, BlankOnASolvedBoardRunsTheWinTest)
{
    startFrom(SolvedBoard);
    game.Panel101Click(BlankIndex);

    // Comparing the whole vector demands a single report. Its value is 1 because the refused click
    // is counted before the win is reported.
    EXPECT_EQ(observer.wins, std::vector<int> {1});
    EXPECT_EQ(boardOf(game), SolvedBoard);
}

}  // namespace
}  // namespace divavadi::test
