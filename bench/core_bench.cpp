#include <benchmark/benchmark.h>

#include "core/checked_math.hpp"
#include "core/time.hpp"

namespace {

// The counter is read on every frame and every trace line; it must stay a vDSO call.
void BM_QpcNow(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(brivanta::core::qpc_now());
}
BENCHMARK(BM_QpcNow);

void BM_CheckedImageBytes(benchmark::State& state) {
    std::int64_t width = 7680;
    for (auto _ : state) {
        benchmark::DoNotOptimize(width);
        benchmark::DoNotOptimize(brivanta::core::checked_image_bytes(width, 4320, 4));
    }
}
BENCHMARK(BM_CheckedImageBytes);

}  // namespace
