// PNG encoding of a busy 1920 × 1080 frame with every preset, and the opaque copy of a frozen
// screen: the two CPU costs of a capture saved to a file.
#include <benchmark/benchmark.h>

#include "busy_frame.hpp"
#include "grab/fast_capture.hpp"
#include "image/png/writer.hpp"

namespace {

using brivanta::image::PngPreset;

void BM_EncodePng(benchmark::State& state) {
    const auto preset = static_cast<PngPreset>(state.range(0));
    const auto& frame = busy_frame();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        benchmark::DoNotOptimize(brivanta::image::encode_png_image(1920, 1080, frame, out, preset));
        bytes = out.size();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_EncodePng)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_CopyBgraOpaque(benchmark::State& state) {
    const auto& frame = busy_frame();
    std::vector<std::uint8_t> target(frame.size());
    for (auto _ : state) {
        brivanta::grab::copy_bgra_opaque(frame.data(), target.data(), frame.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_CopyBgraOpaque)->Unit(benchmark::kMillisecond);

}  // namespace
