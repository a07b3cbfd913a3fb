#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "ocr/ocr_result_filter.hpp"

namespace {

using namespace brivanta::ocr;

OcrLine line_at(std::string text, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                std::uint32_t height) {
    OcrLine line;
    line.text = std::move(text);
    line.box = OcrBox{x, y, width, height};
    return line;
}

// The largest result the filter looks at: 2048 lines in 512 blocks of three text lines with an
// isolated check mark beside each, so every symbol line runs the full neighbour and nearness scans.
OcrResult blocks_with_symbols() {
    OcrResult result;
    for (std::uint32_t block = 0; block < 512; ++block) {
        const std::uint32_t x = 20 + 1000 * (block % 16), y = 20 + 200 * (block / 16);
        result.lines.push_back(line_at("Hello world text", x, y, 300, 20));
        result.lines.push_back(line_at("Second body line", x, y + 30, 300, 20));
        result.lines.push_back(line_at("Third body lines", x, y + 60, 300, 20));
        result.lines.push_back(line_at("\u2713", x + 500, y + 30, 12, 12));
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
