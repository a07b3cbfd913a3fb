#include <benchmark/benchmark.h>

#include "settings/ui_language.hpp"

namespace {

// Texts are picked on paint paths from hundreds of places: after the first resolution a pick must
// stay one relaxed atomic byte load and a select, with no lock and no allocation.
void BM_PickUiText(benchmark::State& state) {
    brivanta::settings::resolve_ui_language(brivanta::settings::UiLanguage::english);
    for (auto _ : state) {
        benchmark::DoNotOptimize(brivanta::settings::pick_ui_text("截图", "Capture"));
    }
}
BENCHMARK(BM_PickUiText);

}  // namespace
