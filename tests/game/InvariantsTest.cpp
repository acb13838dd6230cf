// Properties that must hold after every click and every shuffle, over long random runs.
#include "TestSupport.h"

#include <cstdlib>
#include <random>

namespace divavadi::test {
namespace {

// Plays long seeded runs of clicks and deals and compares the game with a second board built only
// from its reports. The observer collects the trades, reportsMatchTheBoard replays them onto that
// board and empties the list, and any difference from the game's layout fails. The tests call it
// after each step, since their checks on the trades expect to find those of the latest step alone.
// One test follows single clicks, the other whole deals.
class InvariantsTest : public GameTest {
protected:
    // Play-again reseeds at random times of day.
    void startFromRandomClock(const Layout& board)
    {
        // The clock draws from the same generator as the boards and clicks, giving 0 to 86399999,
        // so an added or removed draw changes the rest of the run.
        startFrom(board, [this] { return static_cast<std::uint32_t>(rng() % 86400000); });
        // Trades tell only what changed, so the replayed board has to begin equal to the game's.
        drawn = board;
    }

    // What the window would show from the reports it has received so far.
    testing::AssertionResult reportsMatchTheBoard()
    {
        replayTrades(drawn, observer.trades);
        observer.trades.clear();
        if (drawn != game.layout()) {
            return testing::AssertionFailure()
                << "reports give " << formatBoard(drawn) << ", the core holds " << boardOf(game);
        }
        return testing::AssertionSuccess();
    }

    std::mt19937 rng {2024};
    Layout drawn {};
};

TEST_F(InvariantsTest, RandomClicksKeepTagsAndCountsInStep)
{
    for (int round = 0; round < 20; ++round) {
        startFromRandomClock(round == 0 ? layoutOf(StartBoard) : randomLayout(rng));
        for (int click = 0; click < 2000; ++click) {
            // Clicks 249, 499 and so on to 1999 are shuffles instead, eight a round, and skip the
            // checks meant for a single slide.
            if (click % 250 == 249) {
                game.N3Click();
                ASSERT_TRUE(boardIsConsistent(game));
                ASSERT_TRUE(reportsMatchTheBoard());
                continue;
            }
            const int panel = static_cast<int>(rng() % PanelCount);
            const int from = game.cellOfPanel(panel);
            const int blank = game.blankCell();
            // Row distance plus column distance must be 1. Cells 3 and 4 are consecutive but give
            // 1 + 3 = 4, since one ends a row and the other starts the next.
            const bool neighbours = std::abs(from / 4 - blank / 4) + std::abs(from % 4 - blank % 4) == 1;
            const int movesBefore = game.moveCount();
            const int beepsBefore = observer.beeps;
            const std::size_t winsBefore = observer.wins.size();
            const bool playAgain = rng() % 2 == 0;  // the answer the window would get, were the board solved

            game.Panel101Click(panel);

            ASSERT_TRUE(boardIsConsistent(game)) << "round " << round << ", click " << click;
            const bool won = observer.wins.size() > winsBefore;
            // A click on a panel that cannot slide counts as a move too; it differs by its beep
            // and by trading nothing.
            ASSERT_EQ(game.moveCount(), movesBefore + 1);
            ASSERT_EQ(observer.beeps, beepsBefore + (neighbours ? 0 : 1));
            if (neighbours) {
                ASSERT_EQ(observer.trades, (std::vector<std::pair<int, int>> {{panel, BlankIndex}}));
                ASSERT_EQ(game.cellOfPanel(panel), blank);
                ASSERT_EQ(game.blankCell(), from);
            } else {
                ASSERT_TRUE(observer.trades.empty());
            }
            // Holds in both directions: if a solved board is kept, a further click that moves
            // nothing must report the win again.
            ASSERT_EQ(won, game.placedCount() == TileCount);
            if (won && playAgain) {
                // Settles the winning slide's trades before the new deal adds its own.
                ASSERT_TRUE(reportsMatchTheBoard());
                game.Button2Click();
                ASSERT_EQ(game.moveCount(), 0);
            }
            ASSERT_TRUE(reportsMatchTheBoard());
        }
    }
}

TEST_F(InvariantsTest, ThousandsOfShufflesFromManyBoardsEndSolvableWithCountsReset)
{
    int repairs = 0;
    int repairsChangingPlacedCount = 0;
    for (int round = 0; round < 300; ++round) {
        startFromRandomClock(randomLayout(rng));
        for (int deal = 0; deal < 15; ++deal) {
            // A few slides first, so the next deal starts from another board.
            for (int click = static_cast<int>(rng() % 6); click > 0; --click) {
                game.Panel101Click(static_cast<int>(rng() % TileCount));
            }
            // Also empties the list, so that the last trade read after the deal belongs to the
            // deal and not to these slides.
            ASSERT_TRUE(reportsMatchTheBoard());
            const int beepsBefore = observer.beeps;
            const std::size_t winsBefore = observer.wins.size();
            const int shufflesBefore = observer.shuffles;

            // Deals 2, 5, 8, 11 and 14 of each round go through play-again, the other ten through
            // the menu's shuffle.
            if (deal % 3 == 2) {
                game.Button2Click();
            } else {
                game.N3Click();
            }

            ASSERT_TRUE(boardIsConsistent(game)) << "round " << round << ", deal " << deal;
            ASSERT_TRUE(solvableByCycles(game.layout())) << boardOf(game);
            ASSERT_EQ(game.moveCount(), 0);
            ASSERT_FALSE(game.shuffling());
            ASSERT_EQ(observer.beeps, beepsBefore);
            ASSERT_EQ(observer.wins.size(), winsBefore);
            ASSERT_EQ(observer.shuffles, shufflesBefore + 1);

            ASSERT_FALSE(observer.trades.empty());
            const auto [panelA, panelB] = observer.trades.back();
            // A last trade between two tiles, with no blank in it, is what marks a repair here.
            if (panelA != BlankIndex && panelB != BlankIndex) {
                ++repairs;
                // Before the repair each of the two stood on the other's cell.
                const int cellA = game.cellOfPanel(panelA);
                const int cellB = game.cellOfPanel(panelB);
                // Panel p is at home on cell p. The first two tests find a tile the repair brought
                // home, the last two a tile it took from home. Panels 4 and 9 ending on cells 4
                // and 7 came from 7 and 4, so the count rose by one. A gain and a loss cannot
                // occur in the same trade, so they never cancel out.
                if (cellA == panelA || cellB == panelB || cellA == panelB || cellB == panelA) {
                    ++repairsChangingPlacedCount;
                }
            }
            ASSERT_TRUE(reportsMatchTheBoard());
        }
    }
    // The runs must have gone through the repair, and through repairs that change PlacedCount.
    EXPECT_GT(repairs, 1000);
    EXPECT_GT(repairsChangingPlacedCount, 0);
}

}  // namespace
}  // namespace divavadi::test
