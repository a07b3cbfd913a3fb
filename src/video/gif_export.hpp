#pragma once
// A video, or a range of it, turned into an animated GIF: frames sampled at the GIF frame rate,
// scaled to the output size, one adaptive palette built from all of them, then every frame indexed
// and encoded. The palette must exist before any frame is indexed, so the job makes two passes: the
// second replays colour keys cached during the first when they fit in 64 MiB, else decodes again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "video/gif_encoding_pass.hpp"
#include "video/gif_export_options.hpp"
#include "video/gif_staging_file.hpp"

namespace brivanta::video {

inline constexpr std::uint64_t kGifKeyBudget = 64ull * 1024 * 1024;

struct GifKeyEstimate {
    bool fits = false;
    std::uint64_t budget = kGifKeyBudget;
};

// Whether every frame's keys of a range fit the budget, counting one frame per (interval − 1 ms).
GifKeyEstimate gif_keys_fit_in_memory(GifDuration length, std::uint64_t output_pixels, std::uint32_t fps);

struct GifOutputSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const GifOutputSize&) const = default;
};

// Never enlarged: the longer side shrinks to `limit`, the other in proportion (at least 1).
core::Result<GifOutputSize> gif_output_size(std::uint32_t width, std::uint32_t height, std::uint32_t limit);

// How a conversion went, stage by stage (milliseconds summed over every run of a stage); the
// console's conversion report prints it, the job decides nothing by it.
struct GifConversionStats {
    std::string strategy;  // "cached-keys", "two-pass-seek" or "two-pass-reopen"
    std::uint32_t decode_passes = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t sampled_frames = 0;
    double decoder_open_ms = 0;
    double decode_ms = 0;
    double seek_ms = 0;
    double histogram_sample_ms = 0;
    double prepare_keys_ms = 0;
    double cache_write_ms = 0;
    double palette_ms = 0;
    double cache_read_ms = 0;
    double index_ms = 0;
    double difference_ms = 0;
    double submit_ms = 0;
    double finish_ms = 0;
    double wall_ms = 0;
    std::uint64_t key_memory_peak_bytes = 0;
    std::uint64_t key_spilled_bytes = 0;
};

// Writes the complete GIF into `target`. On failure the staging file may be partly written; its
// owner deletes it.
core::Result<GifConversionStats> run_gif_export(const std::filesystem::path& source, const GifStagingFile& target,
                                             std::uint32_t fps, const GifExportProgress& progress,
                                             const std::optional<GifExportOptions>& options);

}  // namespace brivanta::video
