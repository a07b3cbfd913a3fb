/*
 * Keeps captures as PNG files in one folder and rebuilds each listing from the directory and its
 * file metadata. Saving writes a file and then prunes; listing prunes and then scans. A scanned
 * entry carries the file's size, time and identity, and decoding or deletion compares them with
 * fresh metadata first, so a stale entry ends in an error that asks for a refresh. Folder
 * operations go through an open descriptor where they can, and links are refused for the folder as
 * well as for its files. The one variable kept between calls is the counter used in file names.
 */
#include "library/history_store.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "image/resize.hpp"

namespace brivanta::library {
namespace {

using std::chrono::system_clock;

core::Error history_fault(std::string text) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(text)); }
core::Error not_plain_folder() { return history_fault("截图历史目录不是普通目录"); }
core::Error foreign_entry() { return history_fault("历史图片不属于当前截图历史目录"); }
core::Error changed_entry() { return history_fault("历史图片已改变，请刷新后重试"); }
core::Error changed_open_entry() { return history_fault("已打开的历史图片身份已改变，请刷新"); }
core::Error scan_cancelled() { return core::Error::untranslated(core::ErrorKind::cancelled, "截图历史扫描已取消"); }

// What a metadata read tells about a file, in the terms a listing keeps.
struct FileFacts {
    bool regular = false;
    std::uint64_t bytes = 0;
    system_clock::time_point modified;
    core::FileIdentity identity;
};

// Metadata of `name` in the folder `folder` (or of the descriptor itself when `name` is empty),
// never following a link; the errno of a failed read.
std::optional<FileFacts> read_facts(int folder, const char* name, int& error) {
    struct statx details {};
    // `name` must not be null, as its first character selects the mode. `error` is written only
    // when the read fails.
    const int flags = AT_SYMLINK_NOFOLLOW | (*name == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(folder, name, flags, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_INO | STATX_BTIME, &details) != 0) {
        error = errno;
        return std::nullopt;
    }
    FileFacts facts;
    facts.regular = S_ISREG(details.stx_mode);
    facts.bytes = details.stx_size;
    // Listings and later checks share this conversion, which is why `modified` can be compared for
    // exact equality.
    facts.modified = system_clock::time_point{std::chrono::duration_cast<system_clock::duration>(
        std::chrono::seconds(details.stx_mtime.tv_sec) + std::chrono::nanoseconds(details.stx_mtime.tv_nsec))};
    // Major number in the upper half, minor in the lower: device 8:1 becomes 0x800000001.
    facts.identity.device = (static_cast<std::uint64_t>(details.stx_dev_major) << 32) | details.stx_dev_minor;
    facts.identity.inode = details.stx_ino;
    // Not every file system reports a birth time; without one these fields stay as FileIdentity
    // initialises them.
    if ((details.stx_mask & STATX_BTIME) != 0) {
        facts.identity.birth_seconds = details.stx_btime.tv_sec;
        facts.identity.birth_nanoseconds = details.stx_btime.tv_nsec;
    }
    return facts;
}

// Whether metadata read now still describes the listed file.
bool is_listed_file(const FileFacts& facts, const HistoryShot& shot) {
    // The time is tested for equality, so a file whose time moved backwards counts as changed too.
    return facts.regular && facts.bytes == shot.bytes && facts.modified == shot.modified && facts.identity == shot.identity;
}

core::Result<core::UniqueFd> open_folder(const std::filesystem::path& folder) {
    core::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        // With O_DIRECTORY and O_NOFOLLOW together, a link may be reported by either code; an
        // ordinary file gives ENOTDIR.
        if (errno == ELOOP || errno == ENOTDIR) return std::unexpected(not_plain_folder());
        return std::unexpected(core::Error::from_errno(errno, {"打开截图历史目录", "opening the capture history folder"}));
    }
    return fd;
}

// Removes `name` from the open folder only while it is the listed file: the check and the removal
// both go through the folder's descriptor, so a folder swapped for a link cannot redirect them.
core::Result<void> delete_listed(int folder, const std::string& name, const HistoryShot& shot) {
    int error = 0;
    const auto facts = read_facts(folder, name.c_str(), error);
    if (!facts) {
        // A file that is already gone counts as deleted, here and after unlinkat, so two processes
        // pruning at once do not fail each other.
        if (error == ENOENT) return {};
        return std::unexpected(core::Error::from_errno(error, {"检查截图历史文件", "checking a capture history file"}));
    }
    if (!is_listed_file(*facts, shot)) return std::unexpected(changed_entry());
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
        return std::unexpected(core::Error::from_errno(errno, {"删除截图历史文件", "deleting a capture history file"}));
    return {};
}

// A file dated in the future counts as young. The limit itself is still allowed: at exactly
// 2,592,000 seconds (30 days) a file stays, and beyond that it goes.
bool older_than_limit(system_clock::time_point now, system_clock::time_point modified) {
    if (modified >= now) return false;
    return now - modified > kHistoryMaxAge;
}

// Tells apart captures that one process saves within the same millisecond; the pid does so between
// processes.
std::atomic<std::uint64_t> g_write_counter{0};

}  // namespace

std::filesystem::path history_folder(const std::filesystem::path& data_dir) { return data_dir / kHistoryFolderName; }

// An absent folder is false, not an error, and callers differ on it: a scan returns an empty list,
// while saving and entry checks fail. lstat sees a link itself, so a link to a folder is refused.
core::Result<bool> check_history_folder(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT) return false;
        return std::unexpected(core::Error::from_errno(errno, {"检查截图历史目录", "checking the capture history folder"}));
    }
    if (!S_ISDIR(info.st_mode)) return std::unexpected(not_plain_folder());
    return true;
}

core::Result<std::vector<HistoryShot>> scan_history_folder(const std::filesystem::path& folder) {
    BRIVANTA_TRY(const bool exists, check_history_folder(folder));
    std::vector<HistoryShot> shots;
    if (!exists) return shots;
    BRIVANTA_TRY(auto fd, open_folder(folder));
    DIR* listing = ::fdopendir(fd.get());
    // fdopendir takes over the descriptor only on success. Until then `fd` must still close it;
    // after the release closedir does, and keeping both would close it twice.
    if (!listing) return std::unexpected(core::Error::from_errno(errno, {"列出截图历史", "listing the capture history"}));
    fd.release();
    const std::unique_ptr<DIR, int (*)(DIR*)> owner(listing, ::closedir);
    while (true) {
        // readdir returns null both at the end and on failure, and only errno tells which. It is
        // cleared on each pass because calls in the loop body may have set it.
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0) return std::unexpected(core::Error::from_errno(errno, {"列出截图历史", "listing the capture history"}));
            break;
        }
        const std::string name = entry->d_name;
        if (!is_history_file_name(name)) continue;
        // Only a shortcut that saves a metadata read: some file systems report DT_UNKNOWN, so the
        // `regular` test below decides.
        if (entry->d_type == DT_DIR || entry->d_type == DT_LNK) continue;
        int error = 0;
        const auto facts = read_facts(::dirfd(listing), entry->d_name, error);
        if (!facts) {
            if (error == ENOENT) continue; // removed since the enumeration saw it
            return std::unexpected(core::Error::from_errno(error, {"读取截图历史文件", "reading a capture history file"}));
        }
        if (!facts->regular) continue;
        // The path keeps the caller's spelling of `folder`, and check_history_entry later compares
        // its parent with history_folder, so both must be spelled alike.
        shots.push_back({folder / name, facts->bytes, facts->modified, facts->identity, std::nullopt});
    }
    // Newest first, an order that pruning and the cut in scan_history_for_library depend on.
    std::stable_sort(shots.begin(), shots.end(),
                     [](const HistoryShot& a, const HistoryShot& b) { return a.modified > b.modified; });
    return shots;
}

core::Result<void> prune_capture_history(const std::filesystem::path& folder, system_clock::time_point now) {
    BRIVANTA_TRY(const auto shots, scan_history_folder(folder));
    if (shots.empty()) return {};
    BRIVANTA_TRY(const auto fd, open_folder(folder));
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const auto& shot = shots[i];
        // The total also counts files that are being deleted, so once it passes the limit every
        // older file goes, however small. With 200,000,000, 100,000,000 and 1,000 bytes, newest
        // first, the second brings it to 300,000,000, above 268,435,456; only the first stays.
        // Saturating at UINT64_MAX keeps a wrapped sum from looking small again.
        total = total > UINT64_MAX - shot.bytes ? UINT64_MAX : total + shot.bytes;
        const bool keep = i < kHistoryMaxFiles && total <= kHistoryMaxBytes && !older_than_limit(now, shot.modified);
        // The first failed deletion ends the prune; older files past it wait for the next one.
        if (!keep) BRIVANTA_TRY_VOID(delete_listed(fd.get(), shot.path.filename().native(), shot));
    }
    return {};
}

// Scans again after pruning, so deleted files are not listed. A prune that fails fails the listing
// too.
core::Result<std::vector<HistoryShot>> list_capture_history(const std::filesystem::path& data_dir) {
    const auto folder = history_folder(data_dir);
    BRIVANTA_TRY_VOID(prune_capture_history(folder, system_clock::now()));
    return scan_history_folder(folder);
}

core::Result<void> save_history_shot(const settings::SettingsPlaces& places, const image::BgraImage& image) {
    // With the history switched off, saving succeeds without writing. The setting is loaded on
    // each call, so a change applies to the next capture.
    if (!settings::load_settings(places).history) return {};
    const auto folder = history_folder(places.data_dir);
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) return std::unexpected(core::Error::from_errno(failed.value(), {"创建截图历史目录", "creating the capture history folder"}));
    // create_directories is content with an existing link to a folder; this check refuses it
    // before a picture is written.
    BRIVANTA_TRY(const bool exists, check_history_folder(folder));
    if (!exists) return std::unexpected(foreign_entry());
    const auto since_epoch = system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0) return std::unexpected(core::Error::internal("系统时钟早于 1970 年"));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // Relaxed order is enough: the value only has to be unique, and no other data is published
    // through it.
    const std::uint64_t counter = g_write_counter.fetch_add(1, std::memory_order_relaxed);
    const auto name = history_file_name(ms, static_cast<std::uint32_t>(::getpid()), counter, image.width, image.height);
    BRIVANTA_TRY_VOID(image::save_png_file(image.width, image.height, image.pixels, folder / name));
    // The picture is already written here, so an error from pruning does not mean that the capture
    // was not saved.
    return prune_capture_history(folder, system_clock::now());
}

core::Result<void> check_history_entry(const HistoryShot& shot, const std::filesystem::path& data_dir) {
    const auto folder = history_folder(data_dir);
    const auto name = shot.path.filename();
    // A comparison of path text, made before the disk is touched: another spelling of the same
    // folder is refused as foreign.
    if (shot.path.parent_path() != folder || !is_history_file_name(name.native()) || name == "." || name == "..")
        return std::unexpected(foreign_entry());
    BRIVANTA_TRY(const bool exists, check_history_folder(folder));
    if (!exists) return std::unexpected(foreign_entry());
    int error = 0;
    const auto facts = read_facts(AT_FDCWD, shot.path.c_str(), error);
    // A missing file is an error here, unlike in delete_listed.
    if (!facts) return std::unexpected(core::Error::from_errno(error, {"读取截图历史文件", "reading a capture history file"}));
    if (!is_listed_file(*facts, shot)) return std::unexpected(changed_entry());
    return {};
}

core::Result<core::UniqueFd> check_history_image_identity(const HistoryShot& shot, const std::filesystem::path& data_dir) {
    BRIVANTA_TRY_VOID(check_history_entry(shot, data_dir));
    // The path may name something else since the check. O_NOFOLLOW makes a link fail with ELOOP,
    // and O_NONBLOCK keeps the open from waiting on a FIFO.
    core::UniqueFd fd(::open(shot.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        if (errno == ELOOP) return std::unexpected(changed_open_entry());
        return std::unexpected(core::Error::from_errno(errno, {"打开截图历史文件", "opening a capture history file"}));
    }
    int error = 0;
    // The empty name asks about the descriptor itself, so the comparison covers the very file that
    // callers will read, whatever the path names by now.
    const auto facts = read_facts(fd.get(), "", error);
    if (!facts || !is_listed_file(*facts, shot)) return std::unexpected(changed_open_entry());
    return fd;
}

// Works from cheap to costly: identity, then header, then the full decode, so an oversized or
// foreign picture is refused before memory is spent on its pixels. A thumbnail is scaled from the
// full picture and so needs the whole decode as well.
core::Result<image::BgraImage> decode_history_shot(const HistoryShot& shot, const std::filesystem::path& data_dir,
                                                   bool thumbnail, const core::CancelToken& cancel) {
    const auto cancelled = [] { return core::Error::untranslated(core::ErrorKind::cancelled, "截图历史解码已取消"); };
    if (cancel.is_cancelled()) return std::unexpected(cancelled());
    BRIVANTA_TRY(const auto fd, check_history_image_identity(shot, data_dir));
    std::array<std::uint8_t, kPngHeadBytes> head{};
    // A short read leaves `size` empty, so a truncated file is reported as an invalid header.
    const auto got = ::pread(fd.get(), head.data(), head.size(), 0);
    const auto size = got == static_cast<ssize_t>(head.size()) ? read_png_header_size(head) : std::nullopt;
    if (!size) return std::unexpected(history_fault("历史 PNG 文件头无效"));
    // Both sides and the area are limited: 8000 × 4000 is exactly 32,000,000 and passes, 8001 ×
    // 4000 does not.
    if (size->width > 65'535 || size->height > 65'535 || std::uint64_t{size->width} * size->height > 32'000'000)
        return std::unexpected(history_fault("图片超过普通图像尺寸或3200万像素上限"));
    if (head[24] != 8 || head[25] != 6 || head[26] != 0 || head[27] != 0 || head[28] != 0)
        return std::unexpected(history_fault("历史图片不是程序输出的非交错 RGBA8 PNG"));
    // Only scan_history_for_library fills in `size`; an entry straight from list_capture_history
    // has none and skips this comparison.
    if (shot.size && *shot.size != *size) return std::unexpected(history_fault("历史图片尺寸已改变，请刷新"));
    // The decoder opens the path itself; the identity check after the read rejects the pixels of
    // a file that was replaced meanwhile.
    BRIVANTA_TRY(auto pixels, image::load_image_file(shot.path, cancel));
    // The header came from the checked descriptor but the pixels from a second open of the path,
    // so the two must agree.
    if (pixels.width != size->width || pixels.height != size->height)
        return std::unexpected(history_fault("历史图片尺寸已改变，请刷新"));
    if (thumbnail) {
        auto scaled = image::downscale_to_fit_box(pixels.width, pixels.height, pixels.pixels, kHistoryThumbnailWidth,
                                                  kHistoryThumbnailHeight);
        pixels = image::BgraImage{std::move(scaled.pixels), 0, scaled.width, scaled.height};
    }
    if (cancel.is_cancelled()) return std::unexpected(cancelled());
    BRIVANTA_TRY_VOID(check_history_entry(shot, data_dir));
    return pixels;
}

core::Result<void> delete_history_shot(const HistoryShot& shot, const std::filesystem::path& data_dir) {
    // A file already gone at this check is an error; one that vanishes between here and the unlink
    // counts as deleted.
    BRIVANTA_TRY_VOID(check_history_entry(shot, data_dir));
    BRIVANTA_TRY(const auto fd, open_folder(history_folder(data_dir)));
    return delete_listed(fd.get(), shot.path.filename().native(), shot);
}

core::Result<std::vector<HistoryShot>> scan_history_for_library(const std::filesystem::path& data_dir,
                                                                const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return std::unexpected(scan_cancelled());
    BRIVANTA_TRY(auto shots, list_capture_history(data_dir));
    // Pruning and listing are separate passes, so captures saved in between can exceed the limit;
    // the cut drops the oldest.
    if (shots.size() > kHistoryMaxFiles) shots.resize(kHistoryMaxFiles);
    for (auto& shot : shots) {
        if (cancel.is_cancelled()) return std::unexpected(scan_cancelled());
        auto fd = check_history_image_identity(shot, data_dir);
        // An entry that cannot be verified stays in the list without a size, so one changed file
        // does not fail the whole scan. An invalid header leaves the size empty too.
        if (!fd) continue;
        std::array<std::uint8_t, kPngHeadBytes> head{};
        const auto got = ::pread(fd->get(), head.data(), head.size(), 0);
        if (got == static_cast<ssize_t>(head.size())) shot.size = read_png_header_size(head);
    }
    if (cancel.is_cancelled()) return std::unexpected(scan_cancelled());
    return shots;
}

}  // namespace brivanta::library
