// Boards as one line of text and back.
#include "TestSupport.h"

#include <random>

namespace divavadi::test {
namespace {

TEST(BoardTextTest, FormatsRowByRowWithADotForTheBlank)
{
    // A Layout lists tile numbers cell by cell, row after row, with 0 for the blank.
    const Layout solved = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    EXPECT_EQ(formatBoard(solved), "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .");
    // The blank is at index 12, the first cell of the fourth row, so the dot has to come straight
    // after the last slash. The solved board above only shows it at the very end.
    const Layout start = {14, 11, 3, 15, 5, 8, 13, 6, 9, 12, 2, 10, 0, 4, 7, 1};
    EXPECT_EQ(formatBoard(start), "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1");
}

TEST(BoardTextTest, ParsesWithOrWithoutSlashesAndAnySpacing)
{
    const Layout start = {14, 11, 3, 15, 5, 8, 13, 6, 9, 12, 2, 10, 0, 4, 7, 1};
    for (const char* text : {"14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1",
             "14 11 3 15 5 8 13 6 9 12 2 10 . 4 7 1", "  14\t11 3 15 /\n5 8 13 6 /  9 12 2 10 / . 4 7 1  "}) {
        const auto parsed = parseBoard(text);
        // ASSERT rather than EXPECT: it leaves the test on failure, so the next line never
        // dereferences an empty optional.
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, start) << text;
    }
}

TEST(BoardTextTest, RejectsAnythingButSixteenDistinctEntries)
{
    // Several of these hold exactly sixteen entries, such as "13 14 14 .", so counting entries
    // alone would let them through.
    for (const char* text : {
             "",
             "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15",  // fifteen
             "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 . 1",  // seventeen
             "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 14 .",  // a tile twice
             "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . .",  // two blanks
             "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 16",  // no tile 16
             "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0",  // 0 is not the blank
             "-1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .",  // a sign
             "x 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .",  // a letter
             "1.5 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .",  // a fraction
             "3a 2 1 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .",  // a number run into a letter
             "99999999999 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 .",  // beyond int
         }) {
        // The quotes keep the empty text visible in a failure message.
        EXPECT_FALSE(parseBoard(text).has_value()) << '"' << text << '"';
    }
}

TEST(BoardTextTest, RandomBoardsSurviveTheRoundTrip)
{
    // The fixed seed gives the same 500 boards on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        // About half of these boards cannot be solved; parsing has to accept them all the same.
        const Layout board = randomLayout(rng);
        const auto parsed = parseBoard(formatBoard(board));
        ASSERT_TRUE(parsed.has_value()) << formatBoard(board);
        ASSERT_EQ(*parsed, board);
    }
}

}  // namespace
}  // namespace divavadi::test
