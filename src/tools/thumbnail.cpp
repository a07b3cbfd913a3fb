/*
 * Makes small previews of image files, one decode at a time in the process, and gathers a file's
 * identity together with its preview. decode_source_thumbnail polls for the gate until it is free,
 * the caller cancels or the wait runs out, then decodes and scales while holding it.
 * load_file_source_entry rejects anything but a regular file before it asks for that decode.
 */
#include "tools/thumbnail.hpp"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "image/decode/entries.hpp"
#include "image/decode/image_collection.hpp"
#include "image/resize.hpp"

namespace brivanta::tools {
namespace {

constexpr std::uint64_t kThumbnailOutputBudget = 128'000'000;
constexpr std::uint32_t kBoxWidth = 480;
constexpr std::uint32_t kBoxHeight = 320;
constexpr auto kGatePoll = std::chrono::milliseconds(10);
// Seconds from 1601-01-01 to 1970-01-01, for the design's file times.
constexpr std::uint64_t kEpochGapSeconds = 11'644'473'600;

// 0 means free and 1 means held.
std::atomic<std::uint8_t>& thumbnail_gate() {
    static std::atomic<std::uint8_t> gate{0};
    return gate;
}

// Counts 100-nanosecond ticks: one second after the start of 1970 gives 11,644,473,601 ×
// 10,000,000 = 116,444,736,010,000,000.
std::uint64_t file_time(const struct timespec& t) {
    return (static_cast<std::uint64_t>(t.tv_sec) + kEpochGapSeconds) * 10'000'000 +
           static_cast<std::uint64_t>(t.tv_nsec) / 100;
}

}  // namespace

ThumbnailGateHold::~ThumbnailGateHold() {
    // Only the holder may free the gate; a waiter that gave up would otherwise release another
    // caller's decode.
    if (held_) thumbnail_gate().store(0, std::memory_order_release);
}

bool ThumbnailGateHold::try_take() {
    // Without this, a second call would fail against the caller's own hold.
    if (held_) return true;
    // A failed exchange overwrites this variable with the value it saw, so it is set anew on every
    // call.
    std::uint8_t free = 0;
    held_ = thumbnail_gate().compare_exchange_strong(free, 1, std::memory_order_acq_rel);
    return held_;
}

core::Result<void> check_thumbnail_canceled(const ThumbnailCancelled& cancelled) {
    // An empty callback counts as never cancelled.
    if (cancelled && cancelled()) {
        return std::unexpected(core::Error(core::ErrorKind::cancelled,
                                           {"缩略图解码已取消", "Thumbnail decoding cancelled"}));
    }
    return {};
}

core::Result<Thumbnail> decode_source_thumbnail(const std::filesystem::path& path,
                                                const ThumbnailCancelled& cancelled,
                                                std::chrono::milliseconds gate_wait) {
    // Lives until the function returns, so the gate also covers the scaling and is released on
    // every error path.
    ThumbnailGateHold gate;
    const auto give_up = std::chrono::steady_clock::now() + gate_wait;
    // The gate is tried before the deadline is looked at, so even a wait of zero gets one attempt.
    while (!gate.try_take()) {
        BRIVANTA_TRY_VOID(check_thumbnail_canceled(cancelled));
        if (std::chrono::steady_clock::now() >= give_up) {
            return std::unexpected(core::Error::timeout(
                {"等待其他缩略图解码超时", "Timed out waiting for another thumbnail decode"}));
        }
        std::this_thread::sleep_for(kGatePoll);
    }
    BRIVANTA_TRY_VOID(image::check_local_file_path(path));
    BRIVANTA_TRY(image::DecodedImage decoded,
                 image::decode_image_file_with_budget(path, kThumbnailOutputBudget));
    image::ScaledImage scaled = image::downscale_to_fit_box(
        decoded.width, decoded.height, decoded.pixels.pixels, kBoxWidth, kBoxHeight);
    Thumbnail thumbnail{decoded.width, decoded.height, {}};
    thumbnail.image.pixels = std::move(scaled.pixels);
    thumbnail.image.width = scaled.width;
    thumbnail.image.height = scaled.height;
    return thumbnail;
}

core::Result<FileSourceEntry> load_file_source_entry(const std::filesystem::path& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to an image fails the regular-file test
    // below.
    if (::lstat(path.c_str(), &info) != 0) {
        const std::string reason = std::strerror(errno);
        return std::unexpected(core::Error::io({reason, reason}));
    }
    // A link stands where the design finds a name-surrogate reparse point.
    if (!S_ISREG(info.st_mode))
        return std::unexpected(core::Error::bad_input({"不是文件", "Not a file"}));
    // This caller never cancels, so only the default gate wait limits how long it can be held up
    // behind another decode.
    BRIVANTA_TRY(Thumbnail thumbnail, decode_source_thumbnail(path, [] { return false; }));
    FileSourceEntry entry;
    entry.key = "file:" + path.string();
    entry.size = entry.checked_size = static_cast<std::uint64_t>(info.st_size);
    entry.last_write = entry.checked_last_write = file_time(info.st_mtim);
    entry.thumbnail = std::move(thumbnail);
    return entry;
}

}  // namespace brivanta::tools
