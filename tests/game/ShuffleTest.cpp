// New games: the picks, the repair of unsolvable deals, the counts afterwards, deals that end solved.
#include "TestSupport.h"

#include <algorithm>

namespace divavadi::test {
namespace {

// The one place the number of a shuffle's picks is written out; every other test counts in ShufflePicks.
static_assert(ShufflePicks == 51);

class ShuffleTest : public GameTest {
protected:
    void startFrom(std::string_view board)
    {
        GameTest::startFrom(board, [this] {
            ++clockReads;
            return 0U;
        });
    }

    int clockReads = 0;
};

TEST_F(ShuffleTest, FirstNewGameAfterStartDealsTheKnownPosition)
{
    // Refused clicks change neither the board nor the generator, only the count.
    game.Panel101Click(panelOfTile(1));
    game.Panel101Click(panelOfTile(1));
    ASSERT_EQ(game.moveCount(), 2);

    game.N3Click();

    EXPECT_EQ(boardOf(game), "5 7 8 15 / 13 2 3 6 / 12 11 4 1 / . 14 9 10");
    EXPECT_EQ(game.placedCount(), 1);
    EXPECT_EQ(game.moveCount(), 0);
    EXPECT_FALSE(game.shuffling());
    EXPECT_EQ(observer.beeps, 2);
    EXPECT_TRUE(observer.wins.empty());
    EXPECT_EQ(observer.shuffles, 1);
}

TEST_F(ShuffleTest, SecondNewGameRepairsItsUnsolvableDealByTradingTheFirstTwoTiles)
{
    game.N3Click();
    observer.trades.clear();
    game.N3Click();

    // The picks alone deal "11 7 13 3 / 5 15 2 1 / 8 9 10 4 / 6 12 14 .", which cannot be solved.
    EXPECT_EQ(boardOf(game), "7 11 13 3 / 5 15 2 1 / 8 9 10 4 / 6 12 14 .");
    EXPECT_EQ(game.placedCount(), 1);
    ASSERT_FALSE(observer.trades.empty());
    const auto [panelA, panelB] = observer.trades.back();
    EXPECT_EQ(std::minmax({panelA, panelB}), std::minmax({panelOfTile(11), panelOfTile(7)}));
    EXPECT_TRUE(boardIsConsistent(game));
}

TEST_F(ShuffleTest, EachPickTradesThatPanelWithTheBlankAndABlankPickMovesNothing)
{
    std::vector<std::pair<int, int>> expected;
    int blankPicks = 0;
    std::uint32_t seed = 0;
    for (int pick = 0; pick < ShufflePicks; ++pick) {
        seed = nextSeed(seed);
        const int panel = static_cast<int>(seed >> 28U);
        if (panel == BlankIndex) {
            ++blankPicks;
        } else {
            expected.emplace_back(panel, BlankIndex);
        }
    }
    ASSERT_GT(blankPicks, 0) << "the pick sequence must include the blank";

    game.N3Click();  // this deal needs no repair

    EXPECT_EQ(observer.trades, expected);
    EXPECT_EQ(game.random().seed(), seedAfter(0, ShufflePicks));
}

TEST_F(ShuffleTest, NewGameNeverReadsTheClock)
{
    startFrom(StartBoard);
    game.N3Click();
    game.N3Click();
    EXPECT_EQ(clockReads, 0);
    EXPECT_EQ(game.random().seed(), seedAfter(0, 2 * ShufflePicks));
}

// The panels a shuffle picks, from the generator's definition, starting at `seed`.
std::vector<int> picksFrom(std::uint32_t seed)
{
    std::vector<int> picks;
    for (int pick = 0; pick < ShufflePicks; ++pick) {
        seed = nextSeed(seed);
        picks.push_back(static_cast<int>(seed >> 28U));
    }
    return picks;
}

// The board from which the first `count` picks lead to `board`: a pick trades a tile with the blank
// wherever both stand, so the same trades in reverse order lead back.
Layout beforePicks(Layout board, const std::vector<int>& picks, std::size_t count)
{
    for (std::size_t i = count; i-- > 0;) {
        if (picks[i] == BlankIndex) {
            continue;
        }
        const auto tile = std::find(board.begin(), board.end(), picks[i] + 1);
        const auto blank = std::find(board.begin(), board.end(), 0);
        std::iter_swap(tile, blank);
    }
    return board;
}

TEST_F(ShuffleTest, NewGameThatDealsTheSolvedBoardDoesNotAsk)
{
    const std::vector<int> picks = picksFrom(0);
    startFrom(formatBoard(beforePicks(layoutOf(SolvedBoard), picks, picks.size())));

    game.N3Click();

    ASSERT_EQ(boardOf(game), SolvedBoard);
    EXPECT_EQ(game.placedCount(), 15);
    EXPECT_EQ(game.moveCount(), 0);
    EXPECT_TRUE(observer.wins.empty());
    EXPECT_EQ(observer.beeps, 0);
    // The win test runs again with the next click: a refused one on the solved board asks.
    game.Panel101Click(panelOfTile(1));
    EXPECT_EQ(observer.wins, std::vector<int> {1});
}

TEST_F(ShuffleTest, PlayAgainThatDealsTheSolvedBoardDoesNotAsk)
{
    constexpr std::uint32_t clock = 45296789;  // 12:34:56.789
    const std::vector<int> picks = picksFrom(clock);
    GameTest::startFrom(beforePicks(layoutOf(SolvedBoard), picks, picks.size()), [] { return clock; });

    game.Button2Click();

    ASSERT_EQ(boardOf(game), SolvedBoard);
    EXPECT_EQ(game.placedCount(), 15);
    EXPECT_TRUE(observer.wins.empty());
    EXPECT_FALSE(game.shuffling());
}

class BlankPick : public ShuffleTest, public testing::WithParamInterface<const char*> { };

// A fresh generator first picks the blank at the 36th pick; the board is built so that
// the blank stands where the parameter puts it at that moment. A blank on cell 0 looks, to the placed
// count's rules, like a tile of home cell 0 arriving there.
TEST_P(BlankPick, LeavesPlacedCountAlone)
{
    const std::vector<int> picks = picksFrom(0);
    const auto firstBlank
        = static_cast<std::size_t>(std::find(picks.begin(), picks.end(), BlankIndex) - picks.begin());
    ASSERT_LT(firstBlank, picks.size());
    ASSERT_GT(firstBlank, 0U);
    startFrom(formatBoard(beforePicks(layoutOf(GetParam()), picks, firstBlank)));

    game.N3Click();

    EXPECT_TRUE(boardIsConsistent(game));
    EXPECT_EQ(game.placedCount(), tilesAtHome(game.layout()));
}

INSTANTIATE_TEST_SUITE_P(ShuffleTest, BlankPick,
    testing::Values(
        ". 1 2 3 / 4 5 6 7 / 8 9 10 11 / 12 13 14 15", "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ."));

struct DealCase {
    const char* name;
    const char* before;
    const char* after;
    int placed;
};

// Names the case in failure messages and CTest's listing instead of dumping bytes.
void PrintTo(const DealCase& c, std::ostream* os) { *os << c.name; }

std::string dealName(const testing::TestParamInfo<DealCase>& info) { return info.param.name; }

class FirstDeal : public ShuffleTest, public testing::WithParamInterface<DealCase> { };

// Each board from a fresh generator; the expected deals were worked out from the rules
// by a separate model, outside the game.
TEST_P(FirstDeal, StartsFromTheBoardOnScreenAndRepairsByTheLowestTwoTiles)
{
    const DealCase& c = GetParam();
    startFrom(c.before);

    game.N3Click();

    EXPECT_EQ(boardOf(game), c.after);
    EXPECT_EQ(game.placedCount(), c.placed);
    EXPECT_EQ(game.moveCount(), 0);
    EXPECT_TRUE(boardIsConsistent(game));
    EXPECT_TRUE(solvableByCycles(game.layout()));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ShuffleTest, FirstDeal, testing::Values(
    DealCase {"Start",  "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", "5 7 8 15 / 13 2 3 6 / 12 11 4 1 / . 14 9 10", 1},
    DealCase {"Solved", "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .", "10 4 8 14 / 13 6 9 2 / 12 1 7 11 / 3 5 15 .", 2},
    // The picks deal tiles 2 and 1 on cells 0 and 1; the repair sends both home.
    DealCase {"RepairSendsTwoHome",  "8 10 3 . / 4 13 9 2 / 15 7 1 6 / 11 12 5 14", "1 2 8 . / 14 3 12 4 / 15 9 10 6 / 7 11 13 5", 2},
    // The picks deal tiles 1 and 2 at home on cells 0 and 1; the repair takes both away.
    DealCase {"RepairTakesTwoAway",  "10 8 2 13 / . 11 4 3 / 5 9 1 6 / 7 14 12 15", "2 1 4 3 / . 7 14 8 / 13 12 10 6 / 9 5 11 15", 1},
    // The blank ends on cell 0 or 1, so the repair passes over it.
    DealCase {"RepairSkipsBlankOnCell0", ". 1 10 14 / 3 2 11 5 / 12 9 15 8 / 4 6 7 13", ". 1 10 5 / 8 4 7 13 / 11 12 15 2 / 14 6 9 3", 1},
    DealCase {"RepairSkipsBlankOnCell1", "9 . 15 1 / 8 14 12 11 / 4 13 6 10 / 2 7 5 3", "15 . 12 10 / 2 5 11 7 / 14 3 6 1 / 4 9 13 8", 0}
), dealName);
// clang-format on

}  // namespace
}  // namespace divavadi::test
