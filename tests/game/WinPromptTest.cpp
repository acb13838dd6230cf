// The win test and its report, play again after it, and a whole game won by clicks.
#include "TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace divavadi::test {
namespace {

// Tiles to click, in order, to solve the start position: a shortest solution (61 slides),
// found once with an IDA* search outside the game.
constexpr int StartSolution[] = {9, 5, 14, 11, 8, 13, 2, 7, 1, 10, 7, 1, 4, 12, 13, 2, 1, 4, 12, 13, 2, 1, 6,
    15, 3, 8, 1, 2, 5, 14, 11, 1, 2, 5, 14, 11, 5, 6, 4, 7, 15, 4, 8, 3, 4, 8, 7, 12, 10, 15, 12, 14, 11, 9,
    13, 10, 14, 11, 10, 14, 15};

constexpr std::string_view OneMoveFromSolved = "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15";

// 12:34:56.804 UTC. Its first pick is the blank, so a shuffle from a solved board still
// stands solved after that pick, while the win test runs inside the shuffle.
constexpr std::uint32_t ClockBlankFirst = 45296804;

class WinPromptTest : public GameTest {
protected:
    void startFrom(std::string_view board)
    {
        GameTest::startFrom(board, [this] {
            ++clockReads;
            return clock;
        });
    }

    std::uint32_t clock = ClockBlankFirst;
    int clockReads = 0;
};

TEST_F(WinPromptTest, LastTileHomeReportsEveryClickSinceTheCountStarted)
{
    startFrom(OneMoveFromSolved);
    game.Panel101Click(panelOfTile(1));  // refused, but counted
    EXPECT_TRUE(observer.wins.empty());

    game.Panel101Click(panelOfTile(15));
    EXPECT_EQ(observer.wins, std::vector<int> {2});
}

// The window draws the winning tile from the trade and asks its question on the report: the
// report must come last, on the final board, and the game must then wait for no answer.
class OrderObserver : public GameObserver {
public:
    explicit OrderObserver(const Game& game) : game_(game) { }
    std::vector<std::string> log;

    void panelsTraded(int panelA, int panelB) override
    {
        log.push_back("trade " + std::to_string(panelA) + " " + std::to_string(panelB));
    }
    void beep() override { log.emplace_back("beep"); }
    void solved(int moveCount) override
    {
        log.push_back("solved " + std::to_string(moveCount) + " on " + boardOf(game_)
            + (game_.shuffling() ? " while shuffling" : ""));
    }
    void shuffled() override { log.emplace_back("shuffled"); }

private:
    const Game& game_;
};

TEST_F(WinPromptTest, ReportComesLastOnTheFinalBoardAndTheGameDealsNothingItself)
{
    startFrom(OneMoveFromSolved);
    OrderObserver order(game);
    game.setObserver(&order);

    game.Panel101Click(panelOfTile(15));
    game.Panel101Click(panelOfTile(1));

    const std::string solvedBoard(SolvedBoard);
    EXPECT_EQ(order.log,
        (std::vector<std::string> {
            "trade 14 15", "solved 1 on " + solvedBoard, "beep", "solved 2 on " + solvedBoard}));
    EXPECT_EQ(boardOf(game), SolvedBoard);
    EXPECT_EQ(game.placedCount(), 15);
    EXPECT_EQ(game.moveCount(), 2);
    EXPECT_EQ(clockReads, 0);
}

TEST_F(WinPromptTest, ARefusedClickOnASolvedBoardReportsAgainAndASlideOffDoesNot)
{
    startFrom(OneMoveFromSolved);
    EXPECT_FALSE(game.isSolved());
    game.Panel101Click(panelOfTile(15));
    ASSERT_EQ(observer.wins, std::vector<int> {1});
    EXPECT_TRUE(game.isSolved());
    EXPECT_EQ(boardOf(game), SolvedBoard);
    EXPECT_EQ(game.placedCount(), 15);
    EXPECT_EQ(game.moveCount(), 1);

    game.Panel101Click(panelOfTile(1));
    EXPECT_EQ(observer.beeps, 1);
    EXPECT_EQ(observer.wins, (std::vector<int> {1, 2}));
    EXPECT_EQ(boardOf(game), SolvedBoard);

    // A tile next to the blank slides off its home cell: no report.
    game.Panel101Click(panelOfTile(12));
    EXPECT_EQ(game.placedCount(), 14);
    EXPECT_FALSE(game.isSolved());
    EXPECT_EQ(observer.wins, (std::vector<int> {1, 2}));
    EXPECT_EQ(clockReads, 0);
    EXPECT_EQ(observer.shuffles, 0);
}

// Yes to the question is Button2Click after the winning click has returned, as the window gives it.
TEST_F(WinPromptTest, PlayAgainOnTheSolvedBoardReseedsFromTheClockAndShufflesOnce)
{
    ASSERT_EQ(nextSeed(ClockBlankFirst) >> 28U, 15U) << "the first pick must be the blank";
    startFrom(OneMoveFromSolved);

    game.Panel101Click(panelOfTile(15));
    ASSERT_EQ(observer.wins, std::vector<int> {1});
    game.Button2Click();

    // Worked out from the rules by a separate model, outside the game.
    EXPECT_EQ(boardOf(game), "10 12 1 4 / 9 13 3 7 / 14 11 2 6 / 8 15 . 5");
    EXPECT_EQ(observer.wins, std::vector<int> {1});  // none from inside the shuffle
    EXPECT_EQ(observer.shuffles, 1);
    EXPECT_EQ(observer.beeps, 0);
    EXPECT_EQ(clockReads, 1);
    EXPECT_EQ(game.random().seed(), seedAfter(ClockBlankFirst, ShufflePicks));
    EXPECT_EQ(game.moveCount(), 0);
    EXPECT_EQ(game.placedCount(), 1);
    EXPECT_FALSE(game.shuffling());
    EXPECT_TRUE(solvableByCycles(game.layout()));
    EXPECT_TRUE(boardIsConsistent(game));
}

TEST_F(WinPromptTest, CountAfterPlayAgainStartsFromTheEndOfTheShuffle)
{
    startFrom(OneMoveFromSolved);
    game.Panel101Click(panelOfTile(15));
    game.Button2Click();
    ASSERT_EQ(game.moveCount(), 0);

    game.Panel101Click(BlankIndex);
    EXPECT_EQ(game.moveCount(), 1);
}

TEST(WinPromptTestWholeGame, StartPositionWonByClicksReportsOnceWithEveryClickSinceStart)
{
    RecordingObserver observer;
    Game game;
    game.setObserver(&observer);

    game.Panel101Click(panelOfTile(1));  // refused: the start position never shuffled, so it counts too
    int clicks = 1;
    for (const int tile : StartSolution) {
        ASSERT_TRUE(observer.wins.empty()) << "reported after " << clicks << " clicks";
        game.Panel101Click(panelOfTile(tile));
        ++clicks;
        ASSERT_TRUE(boardIsConsistent(game)) << "after " << clicks << " clicks";
    }

    EXPECT_EQ(boardOf(game), SolvedBoard);
    EXPECT_EQ(game.placedCount(), 15);
    EXPECT_EQ(observer.beeps, 1);
    EXPECT_EQ(observer.wins, std::vector<int> {62});
    EXPECT_EQ(game.moveCount(), 62);
}

}  // namespace
}  // namespace divavadi::test
