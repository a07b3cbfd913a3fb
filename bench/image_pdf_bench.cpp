// The images-to-PDF writer on full-HD pages: the most the limits allow (32,000,000 pixels in all,
// so 15 pages of 1920 × 1080), built in memory and written atomically to a temporary folder.
// Compare with img2pdf on the same pages saved as PNG: `bench/pdf_vs_img2pdf.sh`.
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "image/pdf/writer.hpp"

namespace {

using namespace brivanta;

std::vector<image::BgraImage> full_hd_pages(std::size_t count) {
    std::vector<image::BgraImage> pages(count);
    for (std::size_t page = 0; page < count; ++page) {
        auto& image = pages[page];
        image.width = 1920;
        image.height = 1080;
        image.pixels.resize(std::size_t{1920} * 1080 * 4);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            image.pixels[i] = static_cast<std::uint8_t>(i / 7 + page);
            image.pixels[i + 1] = static_cast<std::uint8_t>(i / 4093);
            image.pixels[i + 2] = 200;
            image.pixels[i + 3] = 255;
        }
    }
    return pages;
}

void BM_PdfOfFullHdPages(benchmark::State& state) {
    const auto pages = full_hd_pages(static_cast<std::size_t>(state.range(0)));
    char folder_template[] = "/tmp/pdf-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    int run = 0;
    for (auto _ : state) {
        const auto output = folder / ("pages" + std::to_string(run++) + ".pdf");
        const auto written = image::write_images_pdf(pages, {image::PdfPageMode::FitImage, 96.0, 0.0}, {}, output, {}, {});
        if (!written) state.SkipWithError("the PDF was not written");
        std::filesystem::remove(output);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PdfOfFullHdPages)->Arg(15)->Unit(benchmark::kMillisecond);

}  // namespace
