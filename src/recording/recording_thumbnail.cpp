/*
 * Decodes the first frame of a listed recording and shrinks it, with checks before and after that
 * the file has not changed. open_guarded holds the folder and the file open and notes what they
 * were; verify compares that note, the list entry and the path with the present state. The decoder
 * works from the path rather than the held descriptor, which is why verify runs again once the
 * picture is ready. Cancellation is polled between the costly steps and ends the call with an
 * error, not with an empty result.
 */
#include "recording/recording_thumbnail.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/file_io/file_identity.hpp"
#include "core/file_io/unique_fd.hpp"
#include "image/decode/image_collection.hpp"
#include "image/thumbnail_decode_slot.hpp"
#include "recording/recording_file_actions.hpp"
#include "recording/video_reader.hpp"

namespace brivanta::recording {
namespace {

constexpr std::uint32_t kBoxWidth = 480;
constexpr std::uint32_t kBoxHeight = 320;
constexpr std::uint64_t kMaxPixels = 32'000'000;

core::Error cancelled_error() { return {core::ErrorKind::cancelled, {"缩略图解码已取消", "Thumbnail decoding cancelled"}}; }
core::Error changed_error() {
    return core::Error::bad_input({"录屏文件已改变，请刷新后再试", "The recording file changed; refresh and try again"});
}

core::Result<void> check_cancel(const std::function<bool()>& cancelled) {
    // An empty function means the caller cannot cancel; calling it would throw.
    if (cancelled && cancelled()) return std::unexpected(cancelled_error());
    return {};
}

// The held folder and file, and what the file was when they were opened.
struct GuardedFile {
    std::filesystem::path path;
    core::UniqueFd folder;
    core::UniqueFd file;
    // Read from the open descriptor, so it describes the file actually held, whatever the path
    // names later.
    struct stat status {};
    core::FileIdentity identity;  // of the path, right after the file was opened
};

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The open file is the listed one: a regular, non-empty file of the listed size and time.
core::Result<void> check_listed(const struct stat& st, const RecordingItem& item) {
    // An item without a time is compared as the epoch, so it matches only a file whose
    // modification time is exactly zero.
    const auto listed = item.modified.value_or(std::chrono::system_clock::time_point{}).time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(listed);
    // The time is split the way stat reports it: 5.25 s becomes 5 seconds and 250,000,000
    // nanoseconds. Both parts must match exactly.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(listed - seconds);
    // The size is tested for being positive before the cast, which would turn a negative one into
    // a huge unsigned number.
    if (!S_ISREG(st.st_mode) || st.st_size <= 0 || static_cast<std::uint64_t>(st.st_size) != item.size_bytes ||
        !same_time(st.st_mtim, timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanos.count())}))
        return std::unexpected(changed_error());
    return {};
}

core::Result<void> check_folder(const GuardedFile& guarded) {
    struct stat st {};
    if (::fstat(guarded.folder.get(), &st) != 0) return std::unexpected(core::Error::from_errno(errno, {"读取录屏目录", "reading the recording folder"}));
    if (!S_ISDIR(st.st_mode))
        return std::unexpected(core::Error::bad_input({"录屏目录不是可用的本地普通目录", "The recording folder is not an available local folder"}));
    return {};
}

// The held file is still the listed one, and the path still names it.
core::Result<void> verify(const GuardedFile& guarded, const RecordingItem& item) {
    BRIVANTA_TRY_VOID(check_folder(guarded));
    BRIVANTA_TRY_VOID(image::check_local_file_path(guarded.path));
    struct stat now {};
    if (::fstat(guarded.file.get(), &now) != 0) return std::unexpected(core::Error::from_errno(errno, {"读取录屏文件", "reading the recording file"}));
    BRIVANTA_TRY_VOID(check_listed(now, item));
    // The change time also moves when a file is rewritten and its size and modification time are
    // then put back, a case that check_listed alone would let through.
    if (now.st_dev != guarded.status.st_dev || now.st_ino != guarded.status.st_ino || !same_time(now.st_ctim, guarded.status.st_ctim))
        return std::unexpected(changed_error());
    BRIVANTA_TRY(const auto named, core::read_path_identity(guarded.path));
    // The descriptor keeps the old file even after the path was given to another one, so the path
    // is looked up separately. A missing path yields an empty value and counts as changed.
    if (named != guarded.identity) return std::unexpected(changed_error());
    return {};
}

core::Result<GuardedFile> open_guarded(const RecordingItem& item) {
    GuardedFile guarded;
    // Made absolute so that a bare file name also has a parent folder to open.
    guarded.path = std::filesystem::absolute(item.path);
    if (guarded.path.empty()) return std::unexpected(core::Error::io({"录屏路径为空", "The recording path is empty"}));
    BRIVANTA_TRY_VOID(image::check_local_file_path(guarded.path));
    // The root directory is its own parent and is turned away here.
    if (!guarded.path.has_parent_path() || guarded.path.parent_path() == guarded.path)
        return std::unexpected(core::Error::bad_input({"录屏文件没有父目录", "The recording file has no parent folder"}));
    // O_NOFOLLOW concerns the last part of the path: a parent folder that is itself a symbolic
    // link is not opened.
    guarded.folder.reset(::open(guarded.path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!guarded.folder) return std::unexpected(core::Error::from_errno(errno, {"打开录屏目录", "opening the recording folder"}));
    BRIVANTA_TRY_VOID(check_folder(guarded));
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer. The file type is
    // checked only afterwards, by check_listed.
    guarded.file.reset(::open(guarded.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!guarded.file) return std::unexpected(core::Error::from_errno(errno, {"打开录屏文件", "opening the recording file"}));
    if (::fstat(guarded.file.get(), &guarded.status) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"读取录屏文件", "reading the recording file"}));
    BRIVANTA_TRY_VOID(check_listed(guarded.status, item));
    BRIVANTA_TRY(const auto named, core::read_path_identity(guarded.path));
    if (!named) return std::unexpected(changed_error());
    guarded.identity = *named;
    return guarded;
}

}  // namespace

core::Result<std::uint64_t> check_thumbnail_budget(std::uint32_t width, std::uint32_t height) {
    // Widened to 64 bits before multiplying, because two 32-bit sides can overflow. 3840 × 2160
    // gives 8,294,400 pixels and passes, at 33,177,600 bytes; 7680 × 4320 gives 33,177,600 pixels
    // and exceeds the limit.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || pixels > kMaxPixels)
        return std::unexpected(core::Error::budget({"录屏首帧尺寸超出缩略图预算", "Recording first-frame dimensions exceed the thumbnail budget"}));
    return pixels * 4;
}

core::Result<std::optional<image::ScaledImage>> decode_recording_thumbnail(const RecordingItem& item,
                                                                           std::span<const std::filesystem::path> folders,
                                                                           const std::function<bool()>& cancelled) {
    BRIVANTA_TRY_VOID(check_cancel(cancelled));
    BRIVANTA_TRY_VOID(image::check_local_file_path(item.path));
    BRIVANTA_TRY_VOID(verify_recording_target(item.path, RecordingTarget::file, folders));
    BRIVANTA_TRY_VOID(check_cancel(cancelled));
    BRIVANTA_TRY(const GuardedFile guarded, open_guarded(item));
    BRIVANTA_TRY_VOID(verify(guarded, item));
    BRIVANTA_TRY_VOID(check_cancel(cancelled));

    std::optional<image::ScaledImage> thumbnail;
    {
        // The block keeps the slot through opening, decoding and scaling and gives it back before
        // the closing checks. Getting no slot is reported as a cancellation.
        auto slot = image::take_thumbnail_decode_slot(cancelled);
        if (!slot) return std::unexpected(cancelled_error());
        BRIVANTA_TRY(auto reader, open_video_reader_with_fallback(guarded.path));
        BRIVANTA_TRY_VOID(check_cancel(cancelled));
        // Checked on the reader's announced size, before a frame is read, so an oversized video
        // costs no frame decode.
        BRIVANTA_TRY_VOID(check_thumbnail_budget(reader->width(), reader->height()));
        BRIVANTA_TRY_VOID(check_cancel(cancelled));
        BRIVANTA_TRY(auto frame, read_video_frame(*reader));
        BRIVANTA_TRY_VOID(check_cancel(cancelled));
        if (frame) {
            // The size is read from the reader again after decoding, and the pixel buffer must
            // match it exactly, since the scaler is given these dimensions along with the buffer.
            // Without a frame the thumbnail stays empty and the checks below still run.
            BRIVANTA_TRY(const std::uint64_t bytes, check_thumbnail_budget(reader->width(), reader->height()));
            if (frame->pixels.size() != bytes)
                return std::unexpected(core::Error::bad_input({"录屏首帧像素长度无效", "Invalid recording first-frame pixel length"}));
            thumbnail = image::downscale_to_fit_box(reader->width(), reader->height(), frame->pixels, kBoxWidth, kBoxHeight);
        }
    }
    BRIVANTA_TRY_VOID(check_cancel(cancelled));
    // A file replaced or rewritten during the decode is caught here, and the finished picture is
    // dropped.
    BRIVANTA_TRY_VOID(verify(guarded, item));
    BRIVANTA_TRY_VOID(check_cancel(cancelled));
    return thumbnail;
}

}  // namespace brivanta::recording
