#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "core/store/json_file_store.hpp"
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

// One flat object of `count` distinct keys: 200,000 of them make about 4 MB, the shape that
// exposed a parse whose cost grew with the square of the key count. The byte caps keep real
// settings files far smaller; the parse must stay linear anyway.
std::string document_with_keys(std::int64_t count) {
    std::string text = "{\"schema_version\": 1";
    for (std::int64_t i = 0; i < count; ++i) text += fmt::format(",\n\"key{:06}\": {}", i, i);
    text += "}\n";
    return text;
}

void BM_ParseStoreDocumentKeys(benchmark::State& state) {
    const std::string text = document_with_keys(state.range(0));
    for (auto _ : state) {
        auto document = brivanta::core::parse_store_document(text);
        if (!document) state.SkipWithError("the document did not parse");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseStoreDocumentKeys)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
