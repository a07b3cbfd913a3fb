/*
 * Checks that a path is a finished recording directly inside a known folder, or such a folder
 * itself, and then hands it to the desktop. The check goes from the path's text to the folder on
 * disk and last to the target, so a path outside the list is refused before the file system is
 * asked about it.
 */
#include "recording/recording_file_actions.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "image/decode/image_collection.hpp"
#include "platform/file_manager.hpp"
#include "recording/recording_library_model.hpp"

namespace brivanta::recording {
namespace {

core::Error not_a_recording() {
    return core::Error::bad_input({"目标不属于固定录屏历史目录中的成片",
                                   "The target is not a finished recording in the recording history folder"});
}

// Paths compared by components: a trailing separator does not matter, case does.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Appending an empty component gives both sides a trailing separator, so "/a/b" and "/a/b/"
    // compare equal.
    return std::ranges::equal(a.lexically_normal() / "", b.lexically_normal() / "");
}

}  // namespace

core::Result<void> verify_recording_target(const std::filesystem::path& path, RecordingTarget kind,
                                           std::span<const std::filesystem::path> folders) {
    const bool want_folder = kind == RecordingTarget::folder;
    const std::filesystem::path container = want_folder ? path : path.parent_path();
    if (!want_folder && (!path.has_parent_path() || !path.has_filename())) return std::unexpected(not_a_recording());
    // Only the direct parent is compared, so a file in a subfolder of a listed folder does not
    // match.
    const auto match = std::ranges::find_if(folders, [&](const auto& folder) { return same_path(folder, container); });
    if (match == folders.end()) return std::unexpected(not_a_recording());
    const std::filesystem::path folder = *match;
    BRIVANTA_TRY_VOID(image::check_local_folder_path(folder));
    struct stat st {};
    // lstat describes a link itself, so a folder replaced by a link fails the directory test
    // below.
    if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(core::Error::from_errno(errno, {"读取录屏历史目录", "reading the recording history folder"}));
    if (!S_ISDIR(st.st_mode))
        return std::unexpected(core::Error::bad_input({"录屏历史目录不是普通目录", "The recording history folder is not a regular folder"}));
    if (!want_folder && !is_finished_recording_name(path.filename().string())) return std::unexpected(not_a_recording());
    BRIVANTA_TRY_VOID(want_folder ? image::check_local_folder_path(path) : image::check_local_file_path(path));
    struct stat target {};
    if (::lstat(path.c_str(), &target) != 0) return std::unexpected(core::Error::from_errno(errno, {"读取录屏文件", "reading the recording file"}));
    // Tested before the kind, so a link gets its own message instead of the general one about a
    // changed type.
    if (S_ISLNK(target.st_mode)) return std::unexpected(core::Error::bad_input({"目标已经变为重解析项", "The target became a reparse point"}));
    // A file must be regular and hold at least one byte; a folder has no size condition.
    const bool kind_holds = want_folder ? S_ISDIR(target.st_mode) : S_ISREG(target.st_mode) && target.st_size > 0;
    if (!kind_holds) return std::unexpected(core::Error::bad_input({"目标类型已经变化", "The target type changed"}));
    return {};
}

core::Result<void> reveal_recording(const std::filesystem::path& path, RecordingTarget kind,
                                    std::span<const std::filesystem::path> folders) {
    // Runs immediately before the hand-over, so a listing that has gone stale is noticed at the
    // moment of use.
    BRIVANTA_TRY_VOID(verify_recording_target(path, kind, folders));
    switch (kind) {
        case RecordingTarget::select_file: return platform::reveal_in_file_manager(path);
        case RecordingTarget::file: return platform::shell_open_path(path);
        case RecordingTarget::folder: return platform::open_folder_in_file_manager(path);
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace brivanta::recording
