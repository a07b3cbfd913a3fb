#include <benchmark/benchmark.h>

#include "selftest/pencil_strokes.hpp"
#include "vector/pencil.hpp"

namespace {

// What the pencil self-test times: smoothing the 6000-sample jittery wave and flattening the
// result, as drawing the stroke does.
void BM_PencilSmoothLongWave(benchmark::State& state) {
    const auto wave = brivanta::selftest::sine_stroke();
    for (auto _ : state) {
        const auto path = brivanta::vector::smooth_pen_stroke(wave);
        benchmark::DoNotOptimize(brivanta::vector::flatten_vector_path(path));
    }
}
BENCHMARK(BM_PencilSmoothLongWave)->Unit(benchmark::kMillisecond);

} // namespace
