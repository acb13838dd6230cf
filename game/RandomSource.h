// The game's random source: a 32-bit linear congruential generator seeded from the time of day.
#pragma once

#include <cstdint>

namespace divavadi {

class RandomSource {
public:
    // A value in 0 .. n-1; n must be at least 1.
    std::uint32_t NextRandom(std::uint32_t n);
    // Seeds from milliseconds since midnight UTC (0 .. 86,399,999).
    void SeedFromClock(std::uint32_t millisecondsOfDay);

    std::uint32_t seed() const { return GeneratorSeed; }

    // The state before any seeding: a game that is never seeded deals from here, the same deal every time.
    static constexpr std::uint32_t UnseededState = 0;

private:
    std::uint32_t GeneratorSeed = UnseededState;
};

// Milliseconds since the last midnight UTC, from the system clock.
std::uint32_t utcMillisecondsOfDay();

}  // namespace divavadi
