// Timings of the game core: clicks, shuffles, the generator and the solvability test.
#include "Game.h"
#include "Solvability.h"

#include <benchmark/benchmark.h>

namespace {

using divavadi::BlankIndex;
using divavadi::Game;

// From the start position tile 4 (panel 3) slides into the blank and back, so two clicks
// in turn leave the board where it began.
void BM_ClickLegalMove(benchmark::State& state)
{
    Game game;
    for ([[maybe_unused]] auto _ : state) {
        game.Panel101Click(3);
        game.Panel101Click(3);
    }
    benchmark::DoNotOptimize(game.moveCount());
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ClickLegalMove);

void BM_ClickRefused(benchmark::State& state)
{
    Game game;
    for ([[maybe_unused]] auto _ : state) {
        game.Panel101Click(0);  // tile 1, three columns from the blank
    }
    benchmark::DoNotOptimize(game.moveCount());
}
BENCHMARK(BM_ClickRefused);

void BM_ClickBlank(benchmark::State& state)
{
    Game game;
    for ([[maybe_unused]] auto _ : state) {
        game.Panel101Click(BlankIndex);
    }
    benchmark::DoNotOptimize(game.moveCount());
}
BENCHMARK(BM_ClickBlank);

void BM_NewGameShuffle(benchmark::State& state)
{
    Game game;
    for ([[maybe_unused]] auto _ : state) {
        game.N3Click();
    }
    benchmark::DoNotOptimize(game.placedCount());
}
BENCHMARK(BM_NewGameShuffle);

void BM_NextRandom16(benchmark::State& state)
{
    divavadi::RandomSource random;
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(random.NextRandom(16));
    }
}
BENCHMARK(BM_NextRandom16);

void BM_IsSolvable(benchmark::State& state)
{
    // Not const: the optimiser must take the layout as changed on every round, which Google Benchmark
    // promises only for a modifiable value (its const overload is deprecated).
    divavadi::Layout start = Game().layout();
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(start);
        benchmark::DoNotOptimize(divavadi::isSolvable(start));
    }
}
BENCHMARK(BM_IsSolvable);

}  // namespace
