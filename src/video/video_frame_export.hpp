#pragma once
// The frame on screen as a PNG file or clipboard pixels: the checks of the painted frame, the
// suggested name and folder, and a PNG written into a private staging file that is moved onto
// the chosen name only once complete, never replacing a file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::video {

inline constexpr std::uint64_t kMaxExportedFramePixels = 32'000'000;

struct ValidatedVideoFrame {
    std::filesystem::path source;
    std::chrono::nanoseconds position{0};
    std::shared_ptr<const image::BgraImage> image;
};

// The messages a frame job reports when its cancel source fires.
core::CancelMessages video_frame_export_cancel_messages();

core::Result<ValidatedVideoFrame> validate_video_frame(std::shared_ptr<const image::BgraImage> image,
                                                       std::filesystem::path source, std::chrono::nanoseconds position);
// "<stem>_<ms>ms.png", at most 255 UTF-16 units.
std::string suggest_video_frame_file_name(const ValidatedVideoFrame& frame);
std::filesystem::path default_video_frame_folder(const ValidatedVideoFrame& frame);
// A private copy of the pixels, row by row with the cancel token looked at before each row.
core::Result<image::BgraImage> copy_video_frame_pixels(const ValidatedVideoFrame& frame, const core::CancelToken& cancel);

inline constexpr std::uint64_t kFrameCopyBudget = 256ull << 20;

// The bytes of the distinct images the viewer holds (each counted once), saturating.
std::uint64_t visible_image_bytes(std::span<const std::shared_ptr<const image::BgraImage>> images);
// A clipboard copy of the frame may hold its copy, what the viewer shows and the path's text at
// once: refused when that passes 256 MiB.
core::Result<void> check_frame_copy_budget(const ValidatedVideoFrame& frame, std::uint64_t visible_bytes);

class StagedVideoFramePng {
public:
    StagedVideoFramePng(StagedVideoFramePng&& other) noexcept;
    StagedVideoFramePng& operator=(StagedVideoFramePng&&) = delete;
    StagedVideoFramePng(const StagedVideoFramePng&) = delete;
    ~StagedVideoFramePng();  // deletes the staging file unless published

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& staging() const { return staging_; }

private:
    friend core::Result<StagedVideoFramePng> stage_video_frame_png(const ValidatedVideoFrame&, const std::filesystem::path&,
                                                                   const core::CancelToken&);
    friend core::Result<std::filesystem::path> publish_video_frame_png(StagedVideoFramePng, const core::CancelToken&);
    StagedVideoFramePng(std::filesystem::path target, std::filesystem::path source, std::filesystem::path staging)
        : target_(std::move(target)), source_(std::move(source)), staging_(std::move(staging)) {}

    std::filesystem::path target_;
    std::filesystem::path source_;
    std::filesystem::path staging_;  // empty once published
};

// Runs on a background thread: checks the chosen name and writes the PNG beside it.
core::Result<StagedVideoFramePng> stage_video_frame_png(const ValidatedVideoFrame& frame,
                                                        const std::filesystem::path& chosen, const core::CancelToken& cancel);
// On the UI thread when the job's result arrives: the final path.
core::Result<std::filesystem::path> publish_video_frame_png(StagedVideoFramePng staged, const core::CancelToken& cancel);

}  // namespace brivanta::video
