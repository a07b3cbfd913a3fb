#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "ocr/ocr_result_filter.hpp"

namespace {

using namespace brivanta::ocr;

// The largest result the filter looks at: 2048 lines in 512 blocks of three text lines with an
// isolated check mark beside each, so every symbol line runs the full neighbour and nearness scans.
OcrResult blocks_with_symbols() {
    OcrResult result;
    for (std::uint32_t block = 0; block < 512; ++block) {
        const std::uint32_t x = 20 + 1000 * (block % 16), y = 20 + 200 * (block / 16);
        result.lines.push_back(
            {"Hello world text", OcrBox{x, y, 300, 20}, std::nullopt, false, nullptr});
        result.lines.push_back(
            {"Second body line", OcrBox{x, y + 30, 300, 20}, std::nullopt, false, nullptr});
        result.lines.push_back(
            {"Third body lines", OcrBox{x, y + 60, 300, 20}, std::nullopt, false, nullptr});
        result.lines.push_back(
            {"\u2713", OcrBox{x + 500, y + 30, 12, 12}, std::nullopt, false, nullptr});
    }
    result.text = join_line_texts(result.lines);
    return result;
}

void BM_AutoFilterOcrLines(benchmark::State& state) {
    const OcrResult result = blocks_with_symbols();
    std::size_t marked = 0;
    for (auto _ : state) {
        const auto verdicts = auto_filter_ocr_lines(result);
        marked = static_cast<std::size_t>(
            std::count(verdicts.begin(), verdicts.end(), AutoLineVerdict::IsolatedSymbol));
        benchmark::DoNotOptimize(verdicts.data());
    }
    state.counters["marked"] = static_cast<double>(marked);
}
BENCHMARK(BM_AutoFilterOcrLines)->Unit(benchmark::kMillisecond);

} // namespace
