// The save panel's background encoding of a 1920 × 1080 capture as PNG "Balanced" (zlib level 6,
// compressed in bands on every core), beside libpng writing the same frame at level 6 with its
// default filters on one thread. Target: the panel's encoding takes at most half libpng's time.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>

#include "busy_frame.hpp"
#include "core/cancel_token.hpp"
#include "image/codecs/image_encoding.hpp"

namespace {

void BM_SavePanelEncodePngBalanced(benchmark::State& state) {
    auto image = brivanta::image::BgraImage{};
    image.width = 1920;
    image.height = 1080;
    // The same frame feeds the libpng reference, so times and png_bytes compare directly. It has
    // to match the size set above: 1920 * 1080 * 4 = 8,294,400 bytes.
    image.pixels = busy_frame();
    brivanta::image::ImageEncoding encoding;
    encoding.format = brivanta::image::ImageFormat::Png;
    encoding.png_compression = brivanta::image::PngCompression::Balanced;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = brivanta::image::encode_image_by_format(image, encoding, brivanta::core::CancelToken{});
        if (!encoded) {
            state.SkipWithError("encoding failed");
            return;
        }
        bytes = encoded->size();
        benchmark::DoNotOptimize(encoded->data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
// Wall time is reported because CPU time of the calling thread would miss the bands compressed on
// other threads; the reference uses it too.
BENCHMARK(BM_SavePanelEncodePngBalanced)->Unit(benchmark::kMillisecond)->UseRealTime();

// libpng hands over the file in successive pieces; the io pointer is the vector given to
// png_set_write_fn.
void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void BM_LibpngLevel6Reference(benchmark::State& state) {
    const auto& frame = busy_frame();
    std::vector<png_bytep> rows(1080);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // Row y starts at byte y * 1920 * 4, so row 2 starts at 15,360. The cast is needed because
        // png_write_image takes non-const rows, though it only reads them.
        rows[y] = const_cast<png_bytep>(frame.data() + y * 1920 * 4);
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports an error by jumping back here with a nonzero value, so this must be set
        // before the writing calls below.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            state.SkipWithError("libpng failed");
            return;
        }
        png_set_write_fn(png, &out, append_png_bytes, nullptr);
        png_set_compression_level(png, 6);
        png_set_IHDR(png, info, 1920, 1080, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The frame holds blue first while PNG stores red first; libpng swaps them as it writes,
        // so this must precede png_write_image.
        png_set_bgr(png);
        png_write_image(png, rows.data());
        // Writes the closing chunk; only after this does out hold a complete file whose size can
        // be taken.
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LibpngLevel6Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
