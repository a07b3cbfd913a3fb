/*
 * Runs the command-line captures: one monitor, optionally repeated as a benchmark, the whole
 * virtual desktop, and a self-test of cropping and PNG output. Results leave as JSON lines through
 * the caller's sink, and errors come back as results. Both capture commands check the output
 * folder first, then capture, cut out the region, report and save; the monitor command saves
 * before it reports. The self-test replaces captured pixels with a computed pattern, so that each
 * cropped pixel can be traced back to its source position.
 */
#include "cli/capture_commands.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "core/json/line.hpp"
#include "core/time.hpp"
#include "grab/desktop.hpp"
#include "grab/monitor_capture.hpp"
#include "image/file_output.hpp"
#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "image/save_by_extension.hpp"
#include "platform/screen_grab.hpp"

namespace brivanta::cli {

using core::Error;

namespace {

// Takes the region by value so the pixel buffer is moved on, not copied; the caller's region has
// no usable pixels afterwards.
image::BgraImage to_image(grab::DesktopRegionImage region) {
    return {std::move(region.pixels), 0, region.width, region.height};
}

struct Summary {
    double mean = 0, median = 0, p95 = 0;
};

// Median: the element at n/2 (the upper middle for even n); 95th percentile by nearest rank.
Summary summarise(std::vector<double> totals) {
    // Sorts the function's own copy, so the caller's list keeps its run order. The list must hold
    // at least one total, since the mean and the median have no value without one.
    std::sort(totals.begin(), totals.end());
    Summary summary;
    double sum = 0;
    for (double t : totals) sum += t;
    const std::size_t n = totals.size();
    summary.mean = sum / static_cast<double>(n);
    summary.median = totals[n / 2];
    // The rank counts from 1 and the index from 0. Ten totals give a rank of ceil(9.5) = 10 and so
    // index 9, the largest; their median is index 5. A single total is its own median and
    // percentile.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    summary.p95 = totals[std::max<std::size_t>(rank, 1) - 1];
    return summary;
}

// The save rules of image output: the folder of the file must be a real folder, and so must each
// folder above it; a link on the way is refused before anything is captured (a link could send
// the file to a place the user did not name).
core::Result<void> check_output_folder_of(const std::filesystem::path& output) {
    std::error_code error;
    // Made absolute first because a bare file name such as "shot.png" has no parent folder to
    // check.
    const auto absolute = std::filesystem::absolute(output, error);
    if (error) return Error::from_errno(error.value(), {"解析输出路径", "resolving the output path"});
    return image::check_output_folder(absolute.parent_path());
}

}  // namespace

// A failure in any run ends the command at once with that error; lines already sent stay sent, and
// no summary follows.
core::Result<void> run_monitor_capture(const std::optional<std::filesystem::path>& output,
                                       const std::optional<image::PixelRect>& region,
                                       std::optional<std::uint32_t> benchmark_count, LineSink sink) {
    if (output) BRIVANTA_TRY_VOID(check_output_folder_of(*output));
    const auto before = grab::process_memory_mib();
    sink(core::json::JsonLine{}
             .text("phase", "before_gpu")
             .mebibytes("working_set_mib", before.working_set)
             .mebibytes("private_mib", before.private_bytes)
             .str());
    // Without a count there is one run, and the summary line is still printed.
    const std::uint32_t runs = benchmark_count.value_or(1);
    std::vector<double> totals;
    totals.reserve(runs);
    for (std::uint32_t run = 1; run <= runs; ++run) {
        const auto start = core::qpc_now();
        auto capture = grab::capture_monitor_under_cursor();
        if (!capture) return capture.error();
        // A given region wins, then the benchmark default, then the whole monitor. On a 1920 x
        // 1080 monitor the benchmark reads 800 x 600; on a 640 x 480 one, the whole screen.
        image::PixelRect chosen{0, 0, capture->width, capture->height};
        if (region) {
            chosen = *region;
        } else if (benchmark_count) {
            // A fixed-size default keeps runs comparable across monitors of different sizes.
            chosen = {0, 0, std::min(capture->width, 800u), std::min(capture->height, 600u)};
        }
        auto read_back = grab::read_back_monitor_region(*capture, chosen);
        if (!read_back) return read_back.error();
        // Copied out now, because saving moves the read-back away.
        const double readback_ms = read_back->elapsed_ms;
        // Measured while the frozen frame and the cut-out are both still held, to contrast with
        // the figures taken after the release.
        const auto active = grab::process_memory_mib();
        const auto save_start = core::qpc_now();
        double png_ms = 0;
        // Without an output path nothing is encoded and png_ms stays 0. In a benchmark each run
        // saves to the same path.
        if (output) {
            BRIVANTA_TRY_VOID(image::save_image_by_extension(to_image(std::move(*read_back)), *output));
            png_ms = core::qpc_elapsed_ms(save_start, core::qpc_now());
        }
        // The values needed for the report are copied here, since the capture is replaced by an
        // error just below.
        const std::string adapter = capture->adapter;
        const std::uint32_t width = capture->width, height = capture->height;
        const double capture_ms = capture->capture_ms;
        capture = Error::internal("采集会话已释放");  // releases the frozen pixels before timing ends
        // The total covers capture, read-back, the save and the release, but not the second memory
        // reading or the printing of the line.
        const double total_ms = core::qpc_elapsed_ms(start, core::qpc_now());
        totals.push_back(total_ms);
        const auto after = grab::process_memory_mib();
        // X11 offers no video memory counters: both figures are 0, as for an adapter that
        // cannot report them.
        sink(core::json::JsonLine{}
                 .integer("iteration", run)
                 .text("adapter", adapter)
                 .text("screen", fmt::format("{}x{}", width, height))
                 .text("region", fmt::format("{}x{}", chosen.width, chosen.height))
                 .milliseconds("capture_ms", capture_ms)
                 .milliseconds("readback_ms", readback_ms)
                 .milliseconds("png_ms", png_ms)
                 .milliseconds("total_ms", total_ms)
                 .mebibytes("active_working_set_mib", active.working_set)
                 .mebibytes("active_private_mib", active.private_bytes)
                 .mebibytes("gpu_local_mib", 0)
                 .mebibytes("gpu_nonlocal_mib", 0)
                 .mebibytes("after_working_set_mib", after.working_set)
                 .mebibytes("after_private_mib", after.private_bytes)
                 .str());
    }
    const auto summary = summarise(totals);
    sink(core::json::JsonLine{}
             .boolean("summary", true)
             .integer("count", totals.size())
             .milliseconds("total_mean_ms", summary.mean)
             .milliseconds("total_median_ms", summary.median)
             .milliseconds("total_p95_ms", summary.p95)
             .str());
    return core::ok();
}

core::Result<void> run_all_screens_capture(const std::filesystem::path& output,
                                           const std::optional<image::PixelRect>& region, LineSink sink) {
    BRIVANTA_TRY_VOID(check_output_folder_of(output));
    BRIVANTA_TRY(auto frames, grab::capture_virtual_desktop());
    // The region is counted from the desktop's own top-left corner, not in screen coordinates:
    // even if the bounds start at x = -1920, the default region starts at 0.
    const image::PixelRect chosen = region.value_or(image::PixelRect{0, 0, frames.bounds.width, frames.bounds.height});
    BRIVANTA_TRY(auto image, grab::crop_desktop_region(frames, chosen));
    const auto memory = grab::process_memory_mib();
    sink(core::json::JsonLine{}
             .text("phase", "all_screens")
             .integer("screens", frames.frames.size())
             .text("origin", fmt::format("{},{}", frames.bounds.x, frames.bounds.y))
             .text("desktop", fmt::format("{}x{}", frames.bounds.width, frames.bounds.height))
             .text("region", fmt::format("{}x{}", chosen.width, chosen.height))
             .mebibytes("working_set_mib", memory.working_set)
             .mebibytes("private_mib", memory.private_bytes)
             .str());
    // Has to come after the line above, which reports the number of frames. Dropping them before
    // the save keeps their memory from adding to that of the encoder.
    frames.frames.clear();  // the cut-out holds everything the file needs
    return image::save_image_by_extension(to_image(std::move(image)), output);
}

// Needs a monitor of at least 90 pixels each way: the tested region reaches 7 + 83 = 90 across,
// and the quarter turns measure that along the other side.
core::Result<void> gpu_crop_self_test(LineSink sink) {
    BRIVANTA_TRY(auto capture, grab::capture_monitor_under_cursor());
    const std::uint32_t w = capture.width, h = capture.height;
    auto& texture = *capture.frame.snapshot;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = texture.data() + y * texture.stride_bytes();
        for (std::uint32_t x = 0; x < w; ++x) {
            // Each channel wraps at a different prime below 256, so the values fit a byte and a
            // shifted row, column or channel shows up. The pixel at x = 300, y = 250 holds 49, 9
            // and 72.
            row[x * 4] = static_cast<std::uint8_t>(x % 251);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y % 241);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x + y) % 239);
            row[x * 4 + 3] = 255;
        }
    }
    // Lies away from the corner and has unequal sides, so a lost offset or swapped axes would
    // change the result.
    const image::PixelRect region{7, 11, 83, 57};
    const std::filesystem::path round_trip = "target/qa/gpu-roundtrip.png";
    for (auto rotation : {grab::Rotation::Identity, grab::Rotation::R90, grab::Rotation::R180, grab::Rotation::R270}) {
        // Only the rotation label changes between passes; the pattern, width and height stay as
        // captured.
        capture.rotation = rotation;
        BRIVANTA_TRY(auto image, grab::read_back_monitor_region(capture, region));
        for (std::uint32_t j = 0; j < region.height; ++j) {
            for (std::uint32_t i = 0; i < region.width; ++i) {
                const std::uint32_t ox = region.x + i, oy = region.y + j;
                // Maps a point of the turned picture back to the stored one. With a stored size of
                // 1920 x 1080, the region's first point (7, 11) comes from (11, 1072) at R90,
                // (1912, 1068) at R180 and (1908, 7) at R270.
                std::uint32_t sx = ox, sy = oy;
                switch (rotation) {
                case grab::Rotation::Identity: break;
                case grab::Rotation::R90: sx = oy, sy = h - 1 - ox; break;
                case grab::Rotation::R180: sx = w - 1 - ox, sy = h - 1 - oy; break;
                case grab::Rotation::R270: sx = w - 1 - oy, sy = ox; break;
                }
                const std::uint8_t* p = &image.pixels[(std::size_t{j} * region.width + i) * 4];
                // Recomputes the pattern from the expected source position, so no second copy of
                // the frame is needed. The alpha byte must have survived as 255.
                if (p[0] != sx % 251 || p[1] != sy % 241 || p[2] != (sx + sy) % 239 || p[3] != 255) {
                    const auto text = fmt::format("GPU 裁剪色彩校验失败：{} ({}, {})", grab::rotation_name(rotation), i, j);
                    return Error::internal(text);
                }
            }
        }
        std::error_code error;
        // The path is relative to the working directory. A folder that already exists is not an
        // error.
        std::filesystem::create_directories(round_trip.parent_path(), error);
        if (error) return Error::from_errno(error.value(), {"创建自检目录", "creating the self-test folder"});
        // Kept aside because the next step moves the image away. Without rotation this pixel is 7,
        // 11, 18, 255, so blue and red differ and a swap can be seen.
        const std::vector<std::uint8_t> first_pixel(image.pixels.begin(), image.pixels.begin() + 4);
        BRIVANTA_TRY_VOID(image::save_owned_image_to_path(to_image(std::move(image)), round_trip));
        BRIVANTA_TRY(auto decoded, image::load_image_file(round_trip));
        // The decoder hands back BGRA, so the PNG's RGBA order has been undone once already: a
        // writer that swapped red and blue would show here as a mismatch.
        if (decoded.width != region.width || decoded.height != region.height ||
            !std::equal(first_pixel.begin(), first_pixel.end(), decoded.pixels.begin())) {
            return Error::internal("PNG 尺寸或 BGRA/RGBA 校验失败");
        }
        sink(core::json::JsonLine{}.text("test", "gpu_crop_png").text("rotation", grab::rotation_name(rotation)).boolean("ok", true).str());
    }
    // Checks that the bounds test survives overflow: in 32 bits, 4294967295 + 20 wraps to 19,
    // which would look like a right edge inside the monitor. A successful read is therefore the
    // failure here.
    if (grab::read_back_monitor_region(capture, {4294967295u, 0, 20, 10})) {
        return Error::internal("越界选区未被拒绝");
    }
    return core::ok();
}

}  // namespace brivanta::cli
