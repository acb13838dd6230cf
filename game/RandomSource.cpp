// The linear congruential generator and the clock it is seeded from.
#include "RandomSource.h"

#include <cassert>
#include <chrono>

namespace divavadi {

std::uint32_t RandomSource::NextRandom(std::uint32_t n)
{
    assert(n >= 1);
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    GeneratorSeed = GeneratorSeed * 134775813U + 1U;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(GeneratorSeed) * n) >> 32U);
}

void RandomSource::SeedFromClock(std::uint32_t millisecondsOfDay) { GeneratorSeed = millisecondsOfDay; }

std::uint32_t utcMillisecondsOfDay()
{
    using namespace std::chrono;
    constexpr std::int64_t msPerDay = 24LL * 60 * 60 * 1000;
    // system_clock counts from the Unix epoch in UTC without leap seconds, so the
    // remainder of a whole day is the UTC time of day.
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(((ms % msPerDay) + msPerDay) % msPerDay);
}

}  // namespace divavadi
