// How many frames per second the long capture's consumer keeps up with on a 1920 × 1080 area:
// a page of text-like lines (dark word blocks on white, blank gaps between paragraphs) scrolled
// by STEP lines per frame, every frame stitched as the consumer does (byte comparison, grey
// lines, both seam searches, cut line, strips), timed per frame; then the composed long image.
// Prints frames per second over the run, per-frame p50/p95, and the process's peak memory.
// Build: cmake --build build/release --target lumetra_long_stitch_bench
// Usage: lumetra_long_stitch_bench [FRAMES [STEP]]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "long_clip/long_stitcher.hpp"
#include "probe_stats.hpp"

namespace {

using brivanta::image::BgraImage;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

// Page row y: text lines 18 rows high (12 of ink), words of varying length per line, a blank gap
// every 10 lines, and a narrow coloured margin so the page is not grey.
std::vector<std::uint8_t> make_page(std::uint32_t rows) {
    std::vector<std::uint8_t> page(static_cast<std::size_t>(kWidth) * rows * 4, 255);
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint32_t line = y / 18;
        const std::uint32_t in_line = y % 18;
        std::uint8_t* row = page.data() + static_cast<std::size_t>(y) * kWidth * 4;
        for (std::uint32_t x = 0; x < 40; ++x) row[x * 4] = 200, row[x * 4 + 1] = static_cast<std::uint8_t>(line * 7);
        if (line % 10 == 9 || in_line >= 12) continue;
        std::uint32_t seed = line * 2654435761u;
        std::uint32_t x = 60;
        while (x < kWidth - 60) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t word = 20 + (seed >> 16) % 90;
            for (std::uint32_t i = x; i < std::min(x + word, kWidth - 60); ++i)
                if (((i * 7 + in_line * 3 + line) % 5) != 0) row[i * 4] = row[i * 4 + 1] = row[i * 4 + 2] = 30;
            x += word + 12;
        }
    }
    return page;
}

brivanta::long_clip::LongFrame frame_at(const std::vector<std::uint8_t>& page, std::uint32_t top) {
    auto f = std::make_shared<BgraImage>();
    f->width = kWidth;
    f->height = kHeight;
    const auto begin = page.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top) * kWidth * 4);
    f->pixels.assign(begin, begin + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(kHeight) * kWidth * 4));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t frames = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 120;
    const std::uint32_t step = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 54;
    // Rows enough for the run, within the 65,535-line document limit.
    const std::uint32_t rows = std::min<std::uint32_t>(kHeight + frames * step, 30'000);
    const auto page = make_page(rows);
    auto stitcher = brivanta::long_clip::LongStitcher::start(frame_at(page, 0), {});
    if (!stitcher) return std::fprintf(stderr, "start: %s\n", stitcher.error().message().en.c_str()), 1;
    std::vector<double> per_frame_ms;
    std::uint32_t added = 0, refused = 0;
    const auto run_start = std::chrono::steady_clock::now();
    for (std::uint32_t i = 1; i <= frames; ++i) {
        const std::uint32_t top = std::min(i * step, rows - kHeight);
        const auto frame = frame_at(page, top);  // made before the clock starts: the producer's work
        const auto start = std::chrono::steady_clock::now();
        const auto result = stitcher->stitch_next_frame(frame);
        per_frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!result) return std::fprintf(stderr, "frame %u: %s\n", i, result.error().message().en.c_str()), 1;
        added += result->outcome == brivanta::long_clip::StitchOutcome::Added;
        refused += result->outcome == brivanta::long_clip::StitchOutcome::Rejected;
    }
    const double run_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start).count();
    double stitch_total_ms = 0;
    for (const double ms : per_frame_ms) stitch_total_ms += ms;
    const auto compose_start = std::chrono::steady_clock::now();
    const auto image = brivanta::long_clip::compose_long_image(stitcher->document());
    const double compose_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - compose_start).count();
    std::printf("area %ux%u, %u frames of %u lines: %u added, %u refused, document %ux%u\n", kWidth, kHeight, frames,
                step, added, refused, stitcher->document_width(), stitcher->document_height());
    std::printf("consumer: %.1f frames/s (stitch time only), per frame p50 %.2f ms p95 %.2f ms; run %.2f s\n",
                1000.0 * frames / stitch_total_ms, brivanta::bench::percentile(per_frame_ms, 0.5),
                brivanta::bench::percentile(per_frame_ms, 0.95), run_s);
    std::printf("compose %.1f ms (%s); peak memory VmHWM %ld KiB\n", compose_ms, image ? "ok" : "failed",
                brivanta::bench::status_kib(static_cast<int>(getpid()), "VmHWM:"));
    return 0;
}
