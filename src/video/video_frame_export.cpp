/*
 * Saves one video frame as a PNG in two stages, so that the target name appears only once the
 * picture is complete. A frame is first validated; the later steps rely on that and use its image
 * without checking it again. Staging settles the target path, encodes into a uniquely named file
 * in the target's folder and syncs it to disk. Publishing then moves that file to the target
 * without replacing anything. The staged object owns the temporary file and removes it unless
 * publishing succeeds. Helpers suggest a name and folder, copy the pixels and estimate the memory
 * a copy takes.
 */
#include "video/video_frame_export.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "core/checked_math.hpp"
#include "core/file_io/descriptor_io.hpp"
#include "core/file_io/file_move.hpp"
#include "core/file_io/path_identity.hpp"
#include "image/byte_writer.hpp"
#include "image/png/encoder.hpp"
#include "video/export_file_name.hpp"

namespace brivanta::video {

namespace {

constexpr int kStagingAttempts = 64;

// Shared by the whole process, so exports running at the same time draw different staging names.
std::atomic<std::uint64_t> staging_counter{0};

// An overflowing sum becomes the largest value, so a size estimate can only fail its limit and
// never wrap round to a small number.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
    return core::checked_add(a, b).value_or(std::numeric_limits<std::uint64_t>::max());
}

core::Error too_large() {
    return core::Error::budget({"当前视频帧过大或尺寸无效，无法输出", "The current video frame is too large or has an invalid size"});
}
core::Error incomplete() { return core::Error::bad_input({"当前视频帧像素不完整", "The current video frame is incomplete"}); }
core::Error same_as_source() { return core::Error::bad_input({"不能覆盖原视频文件", "The original video cannot be overwritten"}); }
core::Error target_exists() {
    // Carries the same detail as a failed move, so a caller can recognise an existing target
    // whichever step noticed it.
    return core::Error(core::ErrorKind::bad_input, {"目标文件已存在，请选择新文件名", "The file already exists; choose a new name"})
        .with_detail(EEXIST);
}

// Gathers the encoder's writes into 8 KiB before they reach the staging file; the cancel token is
// looked at before every write and every flush.
class StagingWriter final : public image::ByteWriter {
public:
    StagingWriter(int fd, const core::CancelToken& cancel) : fd_(fd), cancel_(cancel) {}

    core::Result<void> write(std::span<const std::uint8_t> bytes) override {
        BRIVANTA_TRY_VOID(cancel_.check());
        // With 8000 bytes held, a write of 300 would pass 8192, so the buffer is flushed and the
        // 300 start it afresh.
        if (used_ + bytes.size() > buffer_.size()) {
            BRIVANTA_TRY_VOID(flush());
            // Data at least as large as the buffer gains nothing from a copy and goes straight
            // out. The flush before it keeps the bytes in order.
            if (bytes.size() >= buffer_.size()) return write_out(bytes);
        }
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return core::ok();
    }

    // Hands the buffered bytes to the descriptor only; syncing them to disk is left to the staging
    // function.
    core::Result<void> flush() override {
        BRIVANTA_TRY_VOID(cancel_.check());
        if (used_ == 0) return core::ok();
        BRIVANTA_TRY_VOID(write_out(std::span(buffer_).first(used_)));
        used_ = 0;
        return core::ok();
    }

private:
    core::Result<void> write_out(std::span<const std::uint8_t> bytes) {
        return core::write_all(fd_, bytes, {"写入视频帧暂存文件", "writing the video frame staging file"});
    }

    int fd_;
    // Held by reference, so the token must outlive the writer.
    const core::CancelToken& cancel_;
    std::array<std::uint8_t, 8192> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace

core::CancelMessages video_frame_export_cancel_messages() {
    return {.cancelled = {"已取消视频帧输出", "Video frame export canceled"}};
}

core::Result<ValidatedVideoFrame> validate_video_frame(std::shared_ptr<const image::BgraImage> image,
                                                       std::filesystem::path source, std::chrono::nanoseconds position) {
    if (!image || image->pixels.empty()) return incomplete();
    // Widened before multiplying, so large dimensions cannot wrap round to a small pixel count.
    const std::uint64_t pixels = static_cast<std::uint64_t>(image->width) * image->height;
    // The limit is tested before the size consistency, so an oversized frame is reported as too
    // large and not as incomplete.
    if (pixels < 1 || pixels > kMaxExportedFramePixels) return too_large();
    if (!image->has_consistent_size()) return incomplete();
    return ValidatedVideoFrame{std::move(source), position, std::move(image)};
}

std::string suggest_video_frame_file_name(const ValidatedVideoFrame& frame) {
    // A negative position counts as 0 and fractions are cut off: 1,234,567,890 ns gives the ending
    // "_1234ms.png".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::max(frame.position, std::chrono::nanoseconds(0)));
    return video_output_file_name(frame.source, "_" + std::to_string(ms.count()) + "ms.png");
}

std::filesystem::path default_video_frame_folder(const ValidatedVideoFrame& frame) {
    // A source given as a bare file name has no parent, so the current folder stands in for it.
    return frame.source.has_parent_path() ? frame.source.parent_path() : std::filesystem::path(".");
}

core::Result<image::BgraImage> copy_video_frame_pixels(const ValidatedVideoFrame& frame, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(cancel.check());
    const image::BgraImage& source = *frame.image;
    image::BgraImage copy{.pixels = {}, .extra = 0, .width = source.width, .height = source.height};
    copy.pixels.reserve(source.pixels.size());
    const std::size_t row = static_cast<std::size_t>(source.width) * 4;
    for (std::uint32_t y = 0; y < source.height; ++y) {
        // Checking the token at each row keeps the wait after a cancel to about one row's copy.
        BRIVANTA_TRY_VOID(cancel.check());
        // Rows lie back to back at four bytes a pixel. The frame's validation is what guarantees
        // that the last row is present in full.
        const auto* begin = source.pixels.data() + y * row;
        copy.pixels.insert(copy.pixels.end(), begin, begin + row);
    }
    BRIVANTA_TRY_VOID(cancel.check());
    return copy;
}

std::uint64_t visible_image_bytes(std::span<const std::shared_ptr<const image::BgraImage>> images) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!images[i]) continue;
        bool seen = false;
        // Images are compared by pointer, so one buffer shown in several places counts once: A of
        // 100 bytes, A again, an empty slot and B of 50 add up to 150.
        for (std::size_t j = 0; j < i && !seen; ++j) seen = images[j] == images[i];
        if (!seen) total = add_saturating(total, images[i]->pixels.size());
    }
    return total;
}

core::Result<void> check_frame_copy_budget(const ValidatedVideoFrame& frame, std::uint64_t visible_bytes) {
    const std::uint64_t pixels = frame.image->pixels.size();
    // Counts the copy, then the larger of the visible images and the frame itself, then twice the
    // length of the source path. For 8,294,400 bytes of pixels, nothing visible and a 20-byte path
    // that is 16,588,840.
    const std::uint64_t estimate = add_saturating(
        add_saturating(pixels, std::max(visible_bytes, pixels)), 2 * static_cast<std::uint64_t>(frame.source.native().size()));
    if (estimate > kFrameCopyBudget)
        return core::Error::budget({"图片复制超过可见缓冲预算", "Image copy exceeds the visible-buffer budget"});
    return core::ok();
}

// The source object must end with an empty staging path, or its destructor would delete the file
// the new object now owns.
StagedVideoFramePng::StagedVideoFramePng(StagedVideoFramePng&& other) noexcept
    : target_(std::move(other.target_)), source_(std::move(other.source_)), staging_(std::exchange(other.staging_, {})) {}

StagedVideoFramePng::~StagedVideoFramePng() {
    if (staging_.empty()) return;
    // A destructor has nobody to report to, so a failed removal is ignored.
    std::error_code ignored;
    std::filesystem::remove(staging_, ignored);
}

core::Result<StagedVideoFramePng> stage_video_frame_png(const ValidatedVideoFrame& frame,
                                                        const std::filesystem::path& chosen, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(cancel.check());
    std::filesystem::path path = chosen;
    const std::string extension = path.extension().string();
    // Both "shot" and "shot." become "shot.png", whereas "shot.v2" has an extension of its own and
    // is refused below.
    if (extension.empty() || extension == ".") {
        path.replace_extension("png");
    } else if (!core::paths_equal_ignore_case(extension, ".png")) {
        return core::Error::bad_input({"当前视频帧请保存为 PNG 文件", "Save the current video frame as a PNG file"});
    }
    const std::string name = path.filename().string();
    if (name.empty() || name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return core::Error::bad_input({"视频帧保存文件名无效", "The video frame file name is invalid"});
    std::error_code failed;
    if (!path.is_absolute()) path = std::filesystem::absolute(path, failed);
    if (failed || !path.has_parent_path())
        return core::Error::bad_input({"视频帧保存目标没有父目录", "The video frame target has no parent folder"});
    // Resolves links in the folder, which therefore has to exist, so the comparison with the
    // source uses the real location.
    const std::filesystem::path folder = std::filesystem::canonical(path.parent_path(), failed);
    if (failed) return core::Error::io(core::BilingualText::untranslated(failed.message()));
    const std::filesystem::path target = folder / name;
    if (core::is_same_normalized_path(target, frame.source)) return same_as_source();
    // Looks at the name itself without following it, so even a link that leads nowhere counts as
    // an existing target. This only refuses early; the move on publishing settles the matter.
    if (std::filesystem::symlink_status(target, failed).type() != std::filesystem::file_type::not_found) {
        if (failed && failed != std::errc::no_such_file_or_directory)
            return core::Error::io(core::BilingualText::untranslated(failed.message()));
        if (!failed) return target_exists();
    }

    core::UniqueFd fd;
    std::filesystem::path staging;
    for (int attempt = 0; attempt < kStagingAttempts && !fd; ++attempt) {
        // The name joins the process id and the counter, as in ".brivanta-video-frame-4211-0.tmp".
        // Lying in the target's own folder, the file can later be moved within one directory.
        staging = folder / (".brivanta-video-frame-" + std::to_string(::getpid()) + "-" +
                            std::to_string(staging_counter.fetch_add(1)) + ".tmp");
        // Exclusive creation never opens a file that is already there. A taken name leads to
        // another attempt with the next number, any other error ends the staging at once.
        fd = core::UniqueFd(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (!fd && errno != EEXIST)
            return core::Error::from_errno(errno, {"创建视频帧暂存文件", "creating the video frame staging file"});
    }
    if (!fd) return core::Error::busy({"无法创建视频帧暂存文件，请重试", "Cannot create the video frame staging file; try again"});
    // Takes ownership as soon as the file exists, so each early return below also removes it.
    StagedVideoFramePng staged(target, frame.source, staging);
    // The PNG goes into the descriptor the staging file was created with, never through its name.
    StagingWriter writer(fd.get(), cancel);
    BRIVANTA_TRY_VOID(image::encode_png(*frame.image, {}, writer, cancel));
    BRIVANTA_TRY_VOID(cancel.check());
    // Up to 8 KiB may still sit in the writer, so it has to be emptied before the sync; otherwise
    // the end of the picture could be missing.
    BRIVANTA_TRY_VOID(writer.flush());
    // The contents are synced before the file can receive its final name.
    if (::fsync(fd.get()) != 0) return core::Error::from_errno(errno, {"刷新视频帧文件", "flushing the video frame file"});
    BRIVANTA_TRY_VOID(cancel.check());
    fd.reset();
    BRIVANTA_TRY_VOID(cancel.check());
    // Returning moves the ownership into the result, and the emptied local object then deletes
    // nothing.
    return staged;
}

// Takes the staged file by value: on every failure the parameter's destructor removes the
// temporary file, so a retry has to stage again.
core::Result<std::filesystem::path> publish_video_frame_png(StagedVideoFramePng staged, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(cancel.check());
    if (core::is_same_normalized_path(staged.target_, staged.source_)) return same_as_source();
    BRIVANTA_TRY_VOID(cancel.check());
    // Replacing is forbidden because another program may have created the target since staging
    // looked for it.
    auto moved = core::move_file(staged.staging_, staged.target_, core::ReplaceExisting::Forbid,
                                 {"保存视频帧", "saving the video frame"});
    if (!moved) {
        if (moved.error().detail() == EEXIST) return target_exists();
        return std::unexpected(std::move(moved).error());
    }
    // The staging name no longer belongs to this object after the move; clearing it keeps the
    // destructor from removing anything there.
    staged.staging_.clear();
    return staged.target_;
}

}  // namespace brivanta::video
