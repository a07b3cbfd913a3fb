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

// What the console's conversion report shows; the job itself decides nothing by it.
struct GifExportReport {
    std::string strategy;  // "cached-keys", "two-pass-seek" or "two-pass-reopen"
    GifOutputSize size;
    std::uint64_t key_memory_peak_bytes = 0;
    std::uint64_t key_spilled_bytes = 0;
};

// Writes the complete GIF into `target`. On failure the staging file may be partly written; its
// owner deletes it.
core::Result<GifExportReport> run_gif_export(const std::filesystem::path& source, const GifStagingFile& target,
                                             std::uint32_t fps, const GifExportProgress& progress,
                                             const std::optional<GifExportOptions>& options);

}  // namespace brivanta::video
