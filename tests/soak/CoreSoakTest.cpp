// A million random clicks and a thousand shuffles on one Game, its invariants checked after every step.
#include "Game.h"
#include "GameObserver.h"
#include "Solvability.h"
#include "Solver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace divavadi;

namespace {

// Plays one Game for 1000 rounds: a shuffle, 1000 random clicks, then the solver's path to the
// solved board. The fixture keeps a shadow board, and click() works out from it what the game must
// do, then compares that with the board, the count and the callbacks tallied by Reports. One
// seeded generator drives the clicks, the clock and the yes or no answers, so a seed repeats its
// run. After each shuffle dealt() must copy the new board, or the next click is judged against the
// old one.
constexpr int Rounds = 1000;
constexpr int RandomClicksPerRound = 1000;
constexpr std::uint32_t LastMillisecondOfDay = 86'399'999;

std::uint64_t soakSeed()
{
    // Base 0 lets the variable hold decimal, 0x hexadecimal or octal with a leading 0, so "010"
    // means 8. Text without digits gives seed 0; unset or empty takes the default.
    const char* text = std::getenv("DIVAVADI_SOAK_SEED");
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : 20261221U;
}

// Counts what the game reports and checks that a solved report only comes on a solved board.
class Reports : public GameObserver {
public:
    explicit Reports(const Game& game) : game_(game) { }

    int beeps = 0;
    int trades = 0;
    int prompts = 0;
    int promptsOffSolved = 0;
    // No click count is negative, so -1 cannot pass for a real report.
    int lastPromptCount = -1;
    int shuffles = 0;

    void panelsTraded(int /*panelA*/, int /*panelB*/) override { ++trades; }
    void beep() override { ++beeps; }
    void solved(int moveCount) override
    {
        ++prompts;
        lastPromptCount = moveCount;
        // The layout is read during the callback, so the game must have finished the move before
        // it reports. Failures are only tallied here and asserted after the last round.
        if (game_.layout() != soak::Solved || game_.shuffling()) {
            ++promptsOffSolved;
        }
    }
    void shuffled() override { ++shuffles; }

private:
    const Game& game_;
};

::testing::AssertionResult invariantsHold(const Game& game)
{
    unsigned cells = 0;
    int placed = 0;
    for (int index = 0; index < PanelCount; ++index) {
        const Panel& panel = game.panel(index);
        const int cell = cellOfTag(panel.Tag);
        // Must come before the shift below, which needs a bit number from 0 to 15.
        if (cell < 0 || cell >= CellCount) {
            return ::testing::AssertionFailure() << "panel " << index << " has Tag " << panel.Tag;
        }
        // A tile's home part is its home cell times 100, so home cell 7 gives 700, wherever the
        // tile now lies.
        if (index != BlankIndex && homePartOfTag(panel.Tag) != homeCellOfTile(index) * 100) {
            return ::testing::AssertionFailure() << "tile " << index + 1 << " has Tag " << panel.Tag;
        }
        if (index == BlankIndex && panel.Tag >= 100) {
            return ::testing::AssertionFailure() << "the blank has Tag " << panel.Tag;
        }
        cells |= 1U << static_cast<unsigned>(cell);
        placed += index != BlankIndex && cell == homeCellOfTile(index) ? 1 : 0;
    }
    // Each panel sets the bit of its cell. With two panels in cell 3 and none in cell 9, bit 9
    // stays clear and the mask is 0xFDFF.
    if (cells != 0xFFFFU) {
        return ::testing::AssertionFailure() << "two Tags name one cell";
    }
    if (game.placedCount() != placed) {
        return ::testing::AssertionFailure()
            << "PlacedCount " << game.placedCount() << ", tiles at home " << placed;
    }
    if (game.shuffling()) {
        return ::testing::AssertionFailure() << "Shuffling left set";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult freshDeal(const Game& game)
{
    // Slides reach only half of all arrangements, so a shuffle that broke parity would deal a
    // board nobody can solve.
    if (!isSolvable(game.layout())) {
        return ::testing::AssertionFailure() << "a shuffle dealt an unsolvable board";
    }
    if (game.moveCount() != 0) {
        return ::testing::AssertionFailure() << "MoveCount " << game.moveCount() << " after a shuffle";
    }
    return invariantsHold(game);
}

// Totals for the closing summary line; no check depends on them.
struct Counts {
    long long randomClicks = 0;
    long long solvingClicks = 0;
    long long moves = 0;
    int n3 = 0;
    int button2 = 0;
    int playAgain = 0;
    int yes = 0;
};

class CoreSoakTest : public ::testing::Test {
protected:
    // Members are built in this order: observer and shadow are initialised from game, so they must
    // stay below it.
    std::mt19937_64 random {soakSeed()};
    int clockReads = 0;
    Game game {[this] {
        ++clockReads;
        // The ends of the day as well as the times between.
        switch (std::uniform_int_distribution<int>(0, 7)(random)) {
        case 0:
            // The lambda's return type is deduced, so each return must be a std::uint32_t; a plain
            // 0 would not compile.
            return std::uint32_t {0};
        case 1:
            return LastMillisecondOfDay;
        default:
            return std::uniform_int_distribution<std::uint32_t>(0, LastMillisecondOfDay)(random);
        }
    }};
    Reports observer {game};
    Layout shadow = game.layout();  // the board by the soak's own reckoning
    int clicksSinceDeal = 0;
    Counts counts;

    void SetUp() override { game.setObserver(&observer); }

    void dealt()
    {
        shadow = game.layout();
        clicksSinceDeal = 0;
    }

    // One click on a tile, with what it must have done worked out beside the game.
    ::testing::AssertionResult click(int panelIndex)
    {
        // Panel indexes start at 0 and tile numbers at 1, since 0 marks the blank in a Layout:
        // index 14 is tile 15.
        const int tile = panelIndex + 1;
        int cell = 0;
        int blank = 0;
        for (int c = 0; c < CellCount; ++c) {
            cell = shadow[static_cast<std::size_t>(c)] == tile ? c : cell;
            blank = shadow[static_cast<std::size_t>(c)] == 0 ? c : blank;
        }
        // Decided from the shadow before the click, so the game's own answer cannot influence the
        // expectation.
        const bool slides = soak::neighbours(cell, blank);
        const int beeps = observer.beeps;
        const int prompts = observer.prompts;
        const int shuffles = observer.shuffles;

        game.Panel101Click(panelIndex);
        // Refused clicks count too, as they do in the game's moveCount.
        ++clicksSinceDeal;
        if (slides) {
            std::swap(shadow[static_cast<std::size_t>(cell)], shadow[static_cast<std::size_t>(blank)]);
            ++counts.moves;
        }

        if (observer.beeps != beeps + (slides ? 0 : 1)) {
            return ::testing::AssertionFailure()
                << (slides ? "a move beeped" : "a refused click did not beep");
        }
        if (shadow != soak::Solved) {
            if (observer.prompts != prompts) {
                return ::testing::AssertionFailure() << "the win prompt came on an unsolved board";
            }
            if (game.layout() != shadow || game.moveCount() != clicksSinceDeal) {
                return ::testing::AssertionFailure() << "the board or MoveCount went astray";
            }
            return invariantsHold(game);
        }
        // A refused click on an already solved board also lands here, and it must report again
        // with the higher count.
        if (observer.prompts != prompts + 1 || observer.lastPromptCount != clicksSinceDeal) {
            return ::testing::AssertionFailure()
                << "a solved board asked " << observer.prompts - prompts << " times, with count "
                << observer.lastPromptCount << " for " << clicksSinceDeal << " clicks";
        }
        if (observer.shuffles != shuffles) {
            return ::testing::AssertionFailure() << "the game dealt before the question was answered";
        }
        // The player answers the question the window asks on the report, at random; Yes deals.
        if (!std::bernoulli_distribution(0.5)(random)) {
            // After No the count runs on, so clicksSinceDeal is not reset.
            if (game.layout() != soak::Solved || game.moveCount() != clicksSinceDeal) {
                return ::testing::AssertionFailure() << "No did not leave the solved board as it was";
            }
            return invariantsHold(game);
        }
        ++counts.yes;
        game.Button2Click();
        if (observer.shuffles != shuffles + 1) {
            return ::testing::AssertionFailure() << "Yes did not deal once";
        }
        ++counts.playAgain;
        dealt();
        return freshDeal(game);
    }
};

TEST_F(CoreSoakTest, RandomClicksAndShufflesKeepTheBoardWhole)
{
    std::printf("core soak: seed %llu (DIVAVADI_SOAK_SEED repeats another)\n",
        static_cast<unsigned long long>(soakSeed()));
    ASSERT_TRUE(invariantsHold(game));
    // Covers the tiles only; the blank is never clicked.
    std::uniform_int_distribution<int> anyTile(0, TileCount - 1);

    for (int round = 0; round < Rounds; ++round) {
        const int reads = clockReads;
        const int shuffles = observer.shuffles;
        const bool reseed = std::bernoulli_distribution(0.5)(random);
        if (reseed) {
            game.Button2Click();
            ++counts.button2;
        } else {
            game.N3Click();
            ++counts.n3;
        }
        // Button2Click must read the clock exactly once, N3Click not at all.
        ASSERT_EQ(clockReads, reads + (reseed ? 1 : 0)) << "round " << round;
        ASSERT_EQ(observer.shuffles, shuffles + 1) << "round " << round;
        ASSERT_TRUE(freshDeal(game)) << "round " << round;
        dealt();

        for (int i = 0; i < RandomClicksPerRound; ++i) {
            ASSERT_TRUE(click(anyTile(random))) << "round " << round << ", random click " << i;
            ++counts.randomClicks;
        }

        // Solve the board the clicks left, which also proves the deal solvable by slides alone.
        const auto path = soak::solve(game.layout());
        ASSERT_TRUE(path.has_value()) << "round " << round << ": no slides solve the board";
        const int prompts = observer.prompts;
        // The path lists cells, not tiles. Each step looks up the tile now in that cell, which
        // works because click() keeps the shadow current.
        for (const int cell : *path) {
            ASSERT_TRUE(click(shadow[static_cast<std::size_t>(cell)] - 1))
                << "round " << round << ", solving";
            ++counts.solvingClicks;
        }
        // Only the last step may solve the board: an earlier win answered with Yes would deal anew
        // and make the remaining cells meaningless. An empty path means the random clicks ended on
        // a solved board, so no report is due.
        ASSERT_EQ(observer.prompts, prompts + (path->empty() ? 0 : 1)) << "round " << round;
    }

    ASSERT_EQ(observer.promptsOffSolved, 0);
    std::printf("core soak: %lld clicks (%lld random, %lld solving), %lld moves, %d beeps, %d wins "
                "(%d answered yes), %d shuffles (%d N3Click, %d Button2Click, %d play-again)\n",
        counts.randomClicks + counts.solvingClicks, counts.randomClicks, counts.solvingClicks, counts.moves,
        observer.beeps, observer.prompts, counts.yes, observer.shuffles, counts.n3, counts.button2,
        counts.playAgain);
}

}  // namespace
