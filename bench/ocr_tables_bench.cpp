#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ocr/ink_tightening.hpp"
#include "ocr/table/candidates.hpp"

namespace {

using namespace brivanta::ocr;

OcrQuad rect_quad(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    const auto x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const auto x1 = static_cast<float>(x + w), y1 = static_cast<float>(y + h);
    return {OcrPoint{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A screen of `rows` × `columns` one-word lines of five characters, 20 pixels high, rows 30 apart
// and columns 120 apart: a dense unruled table.
OcrResult screen_of_words(std::uint32_t rows, std::uint32_t columns) {
    OcrResult result;
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            const OcrBox box{20 + 120 * c, 20 + 30 * r, 50, 20};
            const std::string text =
                c == 1 ? std::to_string(10'000 + r) : "cell" + std::to_string(c % 10);
            const std::uint64_t line = result.lines.size();
            result.words.push_back({text, box, line, rect_quad(box.x, box.y, 50, 20), false});
            result.boxes.push_back(box);
            result.lines.push_back({text, box, rect_quad(box.x, box.y, 50, 20), false, nullptr});
        }
    }
    result.text = join_line_texts(result.lines);
    return result;
}

// Candidates of a 34 × 15 table of one-word lines (a full 1080-pixel screen of cells).
void BM_TextTableCandidate(benchmark::State& state) {
    const OcrResult result = screen_of_words(34, 15);
    for (auto _ : state)
        benchmark::DoNotOptimize(build_text_table_candidate(result, nullptr));
}
BENCHMARK(BM_TextTableCandidate)->Unit(benchmark::kMillisecond);

// Ink tightening of the same 510 words on a 1920 × 1080 screenshot with a glyph block per word.
void BM_InkTightening(benchmark::State& state) {
    const OcrResult result = screen_of_words(34, 15);
    ppocr::OcrRgbImage image{1920, 1080, std::vector<float>(1920 * 1080 * 3, 255.0f)};
    for (const auto& word : result.words) {
        for (std::uint32_t y = word.box.y + 5; y < word.box.y + 15; ++y) {
            for (std::uint32_t x = word.box.x + 2; x < word.box.x + 48; ++x) {
                if ((x - word.box.x) % 10 < 7) {
                    for (std::size_t c = 0; c < 3; ++c)
                        image.pixels[(std::size_t{y} * 1920 + x) * 3 + c] = 0;
                }
            }
        }
    }
    brivanta::core::CancelSource token;
    for (auto _ : state)
        benchmark::DoNotOptimize(tighten_ocr_boxes_to_ink(result, image, token));
}
BENCHMARK(BM_InkTightening)->Unit(benchmark::kMillisecond);

} // namespace
