#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"
#include "image/bgra_image.hpp"
#include "library/history_shot.hpp"
#include "settings/preferences.hpp"

// The capture history: one PNG per finished image in the data directory's "history" folder,
// written by whichever process finished the image, pruned after every write and before every
// listing, and read back only after the file proved to be the one that was listed.
namespace brivanta::library {

std::filesystem::path history_folder(const std::filesystem::path& data_dir);

// True when the folder exists, false when it does not; a link or another kind is refused
// ("截图历史目录不是普通目录").
core::Result<bool> check_history_folder(const std::filesystem::path& folder);

// The history files of `folder`, newest first (equal times keep the enumeration's order);
// empty for a missing folder.
core::Result<std::vector<HistoryShot>> scan_history_folder(const std::filesystem::path& folder);

// Keeps the 50 newest files, 256 MiB in all (the running total counts every file visited) and
// files at most 30 days old (a time in the future counts as new), judged at `now`. Each other file
// is deleted only while it is still the file that was listed, so a file that another process
// wrote or replaced meanwhile is never removed in its place; the first failed deletion ends it.
core::Result<void> prune_capture_history(const std::filesystem::path& folder,
                                         std::chrono::system_clock::time_point now);

// Prunes the data directory's history, then lists it.
core::Result<std::vector<HistoryShot>> list_capture_history(const std::filesystem::path& data_dir);

// Writes `image` as one history file and prunes; does nothing while the `history` setting is off.
core::Result<void> save_history_shot(const settings::SettingsPlaces& places, const image::BgraImage& image);

// The listing with each file's pixel size read from its PNG header where readable (at most 50
// files); cancelled with "截图历史扫描已取消".
core::Result<std::vector<HistoryShot>> scan_history_for_library(const std::filesystem::path& data_dir,
                                                                const core::CancelToken& cancel);

// The path-level identity check: the file lies directly in the data directory's history folder,
// is named as a history file ("历史图片不属于当前截图历史目录"), and is still the regular file
// the listing saw ("历史图片已改变，请刷新后重试").
core::Result<void> check_history_entry(const HistoryShot& shot, const std::filesystem::path& data_dir);

// The handle-level check: `check_history_entry`, then the file opened without following links
// and checked again through the descriptor ("已打开的历史图片身份已改变，请刷新").
core::Result<core::UniqueFd> check_history_image_identity(const HistoryShot& shot,
                                                          const std::filesystem::path& data_dir);

// Thumbnails fit this box and are never enlarged.
inline constexpr std::uint32_t kHistoryThumbnailWidth = 480;
inline constexpr std::uint32_t kHistoryThumbnailHeight = 320;

// The pixels of a listed history file, in full or as a thumbnail: read only after the handle-level
// check, refused when the header's size differs from the listing's ("历史图片尺寸已改变，请刷新")
// or the side limits are exceeded, and checked once more after the read, so that pixels of a
// file changed meanwhile are never handed out.
core::Result<image::BgraImage> decode_history_shot(const HistoryShot& shot, const std::filesystem::path& data_dir,
                                                   bool thumbnail, const core::CancelToken& cancel);

// Deletes a listed history file while it is still the file that was listed.
core::Result<void> delete_history_shot(const HistoryShot& shot, const std::filesystem::path& data_dir);

}  // namespace brivanta::library
