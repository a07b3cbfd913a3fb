#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/console_output.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::cli {

// Captures the monitor under the pointer (once, or `benchmark_count` times) and reports each run
// and a summary; with an output path the region is saved after every run, in the format the
// path's extension names (`image::save_image_by_extension`, which refuses any other extension).
core::Result<void> run_monitor_capture(const std::optional<std::filesystem::path>& output,
                                       const std::optional<image::PixelRect>& region,
                                       std::optional<std::uint32_t> benchmark_count, LineSink sink);

// Captures every monitor, cuts the region (default: the whole virtual desktop) and saves it in
// the format the path's extension names.
core::Result<void> run_all_screens_capture(const std::filesystem::path& output,
                                           const std::optional<image::PixelRect>& region, LineSink sink);

// Writes a known pattern into a fresh capture of the monitor under the pointer, reads a region
// back in every rotation, checks every pixel, round-trips each read-back through a PNG file, and
// finally checks that a region far outside the monitor is refused.
core::Result<void> gpu_crop_self_test(LineSink sink);

}  // namespace brivanta::cli
