// PNG encoding of a busy 1920 × 1080 frame with every preset, and the opaque copy of a frozen
// screen: the two CPU costs of a capture saved to a file.
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "grab/fast_capture.hpp"
#include "image/encoders/png/png_writer.hpp"

namespace {

using brivanta::image::PngPreset;

// Flat areas, gradients and noise, like a desktop with windows, photos and text.
const std::vector<std::uint8_t>& busy_frame() {
    static const std::vector<std::uint8_t> frame = [] {
        std::vector<std::uint8_t> pixels(std::size_t{1920} * 1080 * 4);
        std::mt19937 random(7);
        for (std::size_t y = 0; y < 1080; ++y) {
            for (std::size_t x = 0; x < 1920; ++x) {
                std::uint8_t* p = &pixels[(y * 1920 + x) * 4];
                if (x < 640) {
                    p[0] = static_cast<std::uint8_t>(x / 3), p[1] = static_cast<std::uint8_t>(y / 5), p[2] = 90;
                } else if (x < 1280) {
                    const auto noise = static_cast<std::uint8_t>(random() % 16);
                    p[0] = static_cast<std::uint8_t>(100 + noise), p[1] = static_cast<std::uint8_t>(120 + noise / 2), p[2] = 140;
                } else {
                    const bool ink = ((x / 6) * 7 + (y / 14) * 3 + y % 14) % 5 == 0 && y % 14 < 10;
                    p[0] = p[1] = p[2] = ink ? 32 : 242;
                }
                p[3] = 255;
            }
        }
        return pixels;
    }();
    return frame;
}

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
