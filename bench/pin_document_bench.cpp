/*
 * Times writing a large pen-stroke document to JSON text and reading it back, reporting both as
 * bytes per second. Both benchmarks build the same document through one helper, and the reader
 * parses text the writer produced, so the two rates describe the same data.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/json/reader.hpp"
#include "pin/raster_document.hpp"

namespace {

using namespace brivanta::pin;
using brivanta::core::json::read_value;
using brivanta::core::json::write_value;

// A raster document of pen strokes grown until its written form reaches the 480 KiB hand-over
// budget, the largest document a pin keeps with its history.
WireRasterDocument document_of_480_kib() {
    WireRasterDocument document;
    document.width = 1920;
    document.height = 1080;
    WireObject stroke;
    stroke.tool = "pen";
    stroke.style.font_name = "Microsoft YaHei UI";
    stroke.style.alignment = "left";
    stroke.style.arrow_head = "open";
    stroke.style.highlighter_blend = "alpha";
    stroke.style.highlighter_shape = "freehand";
    // Points run from (0, 0) to about (272.63, 121.39), inside the 1920 × 1080 canvas.
    for (int i = 0; i < 200; ++i) stroke.points.push_back({static_cast<float>(i) * 1.37F, static_cast<float>(i) * 0.61F});
    for (;;) {
        Writer writer;
        write_value(writer, document);
        // The whole document is rewritten before each stroke is added, so the loop ends at the
        // first size of at least 487,424 bytes; the last stroke may overshoot that.
        if (writer.text().size() >= 491'520 - 4096) break;
        document.objects.push_back(stroke);
    }
    return document;
}

void BM_WriteRasterDocument480KiB(benchmark::State& state) {
    const WireRasterDocument document = document_of_480_kib();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A fresh writer per pass keeps the size to one document.
        Writer writer;
        write_value(writer, document);
        bytes = writer.text().size();
        benchmark::DoNotOptimize(writer.text().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteRasterDocument480KiB)->Repetitions(5);

void BM_ReadRasterDocument480KiB(benchmark::State& state) {
    Writer writer;
    write_value(writer, document_of_480_kib());
    // Text is prepared before the loop, so only reading is timed.
    const std::string text = writer.take();
    for (auto _ : state) {
        auto document = brivanta::core::json::read_document<WireRasterDocument>(
            text, brivanta::core::json::InputKind::text, read_value<WireRasterDocument>);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadRasterDocument480KiB)->Repetitions(5);

}  // namespace
