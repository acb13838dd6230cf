// The linear congruential generator, its seeding from the clock, and the clock itself.
#include "TestSupport.h"

#include <cstdlib>
#include <ctime>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace divavadi::test {
namespace {

TEST(RandomSourceTest, FirstValueAfterStartIsZeroWithStateOne)
{
    RandomSource random;
    // The one pin of the unseeded state (RandomSource::UnseededState), written out to catch a change to it.
    EXPECT_EQ(random.seed(), 0U);
    EXPECT_EQ(random.NextRandom(16), 0U);
    EXPECT_EQ(random.seed(), 1U);
}

TEST(RandomSourceTest, KnownValuesFromStart)
{
    // Worked out with arbitrary-precision arithmetic outside the game.
    const struct {
        std::uint32_t n;
        std::uint32_t value;
        std::uint32_t state;
    } draws[] = {
        {16, 0, 1},
        {16, 0, 134775814},
        {16, 13, 3698175007},
        {7, 1, 870078620},
        {100, 27, 1172187917},
        {1, 0, 2884733762},
        {4294967295, 1368768586, 1368768587},
        {2, 0, 694906232},
        {16, 5, 1598751577},
        {1000, 425, 1828254910},
    };
    RandomSource random;
    for (const auto& draw : draws) {
        EXPECT_EQ(random.NextRandom(draw.n), draw.value) << "n " << draw.n;
        EXPECT_EQ(random.seed(), draw.state);
    }
}

TEST(RandomSourceTest, FollowsTheFormulaOverALongRun)
{
    RandomSource random;
    std::uint64_t state = 0;
    for (std::uint64_t i = 0; i < 5000; ++i) {
        const std::uint64_t n = 1 + (i * 2654435761ULL) % 4294967295ULL;
        state = (state * 134775813ULL + 1ULL) % 4294967296ULL;
        const std::uint64_t expected = state * n / 4294967296ULL;
        ASSERT_EQ(random.NextRandom(static_cast<std::uint32_t>(n)), expected) << "draw " << i << ", n " << n;
        ASSERT_LT(expected, n);
    }
}

TEST(RandomSourceTest, OneChoiceIsAlwaysZeroButStillAdvances)
{
    RandomSource random;
    std::uint32_t state = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(random.NextRandom(1), 0U);
        state = nextSeed(state);
        ASSERT_EQ(random.seed(), state);
    }
}

TEST(RandomSourceTest, SeedFromClockReplacesTheState)
{
    RandomSource random;
    random.NextRandom(16);
    random.SeedFromClock(86399999);  // 23:59:59.999, the last value the clock gives
    EXPECT_EQ(random.seed(), 86399999U);
    EXPECT_EQ(random.NextRandom(16), 11U);
    EXPECT_EQ(random.seed(), 3106359292U);
}

TEST(RandomSourceTest, PlayAgainSeedsFromTheInjectedClockAndNewGamesContinueFromIt)
{
    int reads = 0;
    Game game([&reads] {
        ++reads;
        return 45296789U;  // 12:34:56.789
    });

    game.Button2Click();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(game.random().seed(), seedAfter(45296789, ShufflePicks));
    EXPECT_FALSE(game.shuffling());
    EXPECT_EQ(game.moveCount(), 0);

    game.N3Click();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(game.random().seed(), seedAfter(45296789, 2 * ShufflePicks));
}

TEST(RandomSourceTest, PlayAgainDealIsSetByTheClockNotByEarlierDraws)
{
    const auto clockAt
        = [](std::uint32_t millisecondsOfDay) { return [millisecondsOfDay] { return millisecondsOfDay; }; };

    Game drawnBefore = Game::fromLayout(layoutOf(SolvedBoard), clockAt(45296789));
    drawnBefore.N3Click();
    const Layout dealt = drawnBefore.layout();
    drawnBefore.Button2Click();

    Game fresh = Game::fromLayout(dealt, clockAt(45296789));
    fresh.Button2Click();
    EXPECT_EQ(boardOf(fresh), boardOf(drawnBefore));

    Game laterClock = Game::fromLayout(dealt, clockAt(45296790));
    laterClock.Button2Click();
    EXPECT_NE(boardOf(laterClock), boardOf(drawnBefore));
}

#ifdef _WIN32
// The UTC time of day in milliseconds from GetSystemTime, the call the clock is to agree with on Windows.
std::int64_t referenceMillisecondsOfDay()
{
    SYSTEMTIME utc {};
    GetSystemTime(&utc);
    return ((utc.wHour * 60LL + utc.wMinute) * 60LL + utc.wSecond) * 1000LL + utc.wMilliseconds;
}

void setZone(const char* zone) { _putenv_s("TZ", zone); }
void unsetZone() { _putenv_s("TZ", ""); }
#else
// The UTC time of day in milliseconds, from the C library rather than <chrono>. It reads
// CLOCK_REALTIME itself: time() comes from the kernel's coarse clock, which can still show
// the last second for a few milliseconds after the fine clock has moved on.
std::int64_t referenceMillisecondsOfDay()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc {};
    gmtime_r(&now.tv_sec, &utc);
    return ((utc.tm_hour * 60LL + utc.tm_min) * 60LL + utc.tm_sec) * 1000LL + now.tv_nsec / 1000000;
}

void setZone(const char* zone) { setenv("TZ", zone, 1); }
void unsetZone() { unsetenv("TZ"); }
#endif

TEST(RandomSourceTest, SystemClockGivesTheUtcTimeOfDayWhateverTheLocalZone)
{
    // Nine hours east of UTC, so a clock that read local time would be far off.
    const char* const savedZone = std::getenv("TZ");
    const std::string saved = savedZone != nullptr ? savedZone : "";
    setZone("JST-9");
    tzset();

    const std::int64_t before = referenceMillisecondsOfDay();
    const std::int64_t clock = utcMillisecondsOfDay();
    const std::int64_t after = referenceMillisecondsOfDay();

    if (savedZone != nullptr) {
        setZone(saved.c_str());
    } else {
        unsetZone();
    }
    tzset();

    ASSERT_GE(clock, 0);
    ASSERT_LT(clock, 86400000);
    constexpr std::int64_t day = 86400000;
    // Measured round the day, so a run across midnight still passes.
    const std::int64_t sinceBefore = ((clock - before) % day + day) % day;
    const std::int64_t untilAfter = ((after - clock) % day + day) % day;
    EXPECT_LT(sinceBefore, 2000) << "clock " << clock << ", reference " << before;
    EXPECT_LT(untilAfter, 2000) << "clock " << clock << ", reference " << after;
}

}  // namespace
}  // namespace divavadi::test
