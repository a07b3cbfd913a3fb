// QR decoding of a 1920 × 1080 screen: with one code among text-like ink (the capture window's
// automatic scan of a full-screen selection), and with none, where every stage runs to the end.
#include <benchmark/benchmark.h>

#include "barcode/qr/decoding.hpp"
#include "selftest/qr_fixture.hpp"

namespace {

using namespace brivanta::selftest;

brivanta::image::BgraImage text_screen(bool with_code) {
    auto screen = blank_image(1920, 1080, kWhite);
    paint_text_lines(screen, 11);
    if (with_code) draw_qr(screen, "https://example.com/a/longer/link?with=query", 1400, 500, 5);
    return screen;
}

void BM_DecodeQrCodes(benchmark::State& state) {
    const auto screen = text_screen(state.range(0) != 0);
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = screen;
        state.ResumeTiming();
        found = brivanta::barcode::decode_qr_codes(std::move(copy)).size();
    }
    state.counters["codes"] = static_cast<double>(found);
}
BENCHMARK(BM_DecodeQrCodes)->ArgName("with_code")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
