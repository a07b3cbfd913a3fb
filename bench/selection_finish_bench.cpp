// The selection finish on a 4K capture: the whole frame (Card: corners, shadow margin) and the
// capture canvas's preview tiles of its edge bands. The shadow is a distance function, so its
// cost follows the edge area, not the blur width.
#include <benchmark/benchmark.h>

#include "selection_finish/preview_tiles.hpp"
#include "selection_finish/rendering.hpp"

namespace {

using namespace brivanta;

image::BgraImage capture_4k() {
    image::BgraImage image;
    image.width = 3840;
    image.height = 2160;
    image.pixels.assign(std::size_t{3840} * 2160 * 4, 0xC0);
    return image;
}

void BM_ApplyCardFinish4k(benchmark::State& state) {
    const auto source = capture_4k();
    for (auto _ : state) {
        auto style = selection_finish::get_selection_finish_preset(selection_finish::SelectionFinishPreset::Card);
        auto framed = selection_finish::apply_selection_finish(style, source);
        benchmark::DoNotOptimize(framed);
    }
}
BENCHMARK(BM_ApplyCardFinish4k)->Unit(benchmark::kMillisecond);

void BM_WindowShadowBandTiles4k(benchmark::State& state) {
    for (auto _ : state) {
        auto style = selection_finish::get_selection_finish_preset(selection_finish::SelectionFinishPreset::Window);
        const auto plan = selection_finish::plan_selection_finish_output(style, 3840, 2160);
        for (const auto& tile : selection_finish::split_finish_frame_bands(plan->output_width, plan->output_height, 64)) {
            auto layer = selection_finish::render_selection_finish_layer(style, 3840, 2160, tile, true, true);
            benchmark::DoNotOptimize(layer);
        }
    }
}
BENCHMARK(BM_WindowShadowBandTiles4k)->Unit(benchmark::kMillisecond);

}  // namespace
