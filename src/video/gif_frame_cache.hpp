#pragma once
// The colour keys of every sampled frame, held until the palette exists: in memory up to a byte
// budget, then in a private run-length file beside the export's staging file, read back in the
// same order. The file is created exclusively and deleted when the cache goes.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"
#include "video/gif_lzw.hpp"

namespace brivanta::video {

struct GifKeyFrame {
    std::vector<std::uint16_t> keys;  // one colour key per output pixel, each below 0x8000
    GifDuration time{0};
};

class GifFrameCache {
public:
    // `anchor`: the file whose folder receives the cache file (the export's staging file).
    static core::Result<GifFrameCache> create(std::filesystem::path anchor, std::uint64_t pixels_per_frame,
                                              std::uint64_t budget);
    GifFrameCache(GifFrameCache&&) noexcept = default;
    GifFrameCache& operator=(GifFrameCache&&) noexcept = default;
    ~GifFrameCache();

    core::Result<void> push(GifKeyFrame frame, const GifCancelCheck& cancel);
    core::Result<void> begin_read();
    core::Result<std::optional<GifKeyFrame>> next(const GifCancelCheck& cancel);

    // Bookkeeping the console's conversion report shows.
    std::uint64_t peak_memory_bytes() const { return peak_memory_bytes_; }
    std::uint64_t spilled_bytes() const { return spilled_bytes_; }
    const std::optional<std::filesystem::path>& file_path() const { return path_; }

private:
    GifFrameCache(std::filesystem::path anchor, std::uint64_t pixels, std::uint64_t budget)
        : anchor_(std::move(anchor)), pixels_(pixels), budget_(budget) {}
    core::Result<void> spill(const GifCancelCheck& cancel);
    core::Result<void> write_record(GifKeyFrame& frame, const GifCancelCheck& cancel);
    core::Result<GifKeyFrame> read_record(const GifCancelCheck& cancel);

    std::filesystem::path anchor_;
    std::uint64_t pixels_;
    std::uint64_t budget_;
    bool reading_ = false;
    std::uint64_t remaining_ = 0;
    std::deque<GifKeyFrame> memory_;
    core::UniqueFd file_;
    std::optional<std::filesystem::path> path_;
    std::uint64_t memory_bytes_ = 0;
    std::uint64_t peak_memory_bytes_ = 0;
    std::uint64_t spilled_bytes_ = 0;
    std::uint64_t frame_count_ = 0;
};

}  // namespace brivanta::video
