/*
 * Builds the path for a new take from the data directory, the preset and a time the caller
 * supplies. The folder is made absolute and created first, then a time stem is tried bare and with
 * numbered suffixes until one is unoccupied. Nothing is created at the returned path, so the name
 * holds only as of the check.
 */
#include "recording_window/recording_output_path.hpp"

#include <fmt/format.h>

#include "recording/recording_library_model.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {

core::Result<std::filesystem::path> recording_output_path(const std::filesystem::path& data_dir, Preset preset,
                                                          const std::tm& t) {
    std::error_code error;
    const auto folder = std::filesystem::absolute(recording::recordings_folder(data_dir), error);
    if (error || folder.empty()) return core::Error::from_errno(error.value(), {"录屏文件夹无效", "The recordings folder is not valid"});
    std::filesystem::create_directories(folder, error);
    if (error) return core::Error::from_errno(error.value(), {"无法创建录屏文件夹", "Cannot create the recordings folder"});
    // std::tm counts months from 0 and years from 1900, hence the additions. Zero padding keeps
    // the fields at fixed width: 9:05:03 becomes 090503.
    const std::string stem = fmt::format("{}{:04}{:02}{:02}_{:02}{:02}{:02}", settings::pick_ui_text("录屏_", "Recording_"),
                                         t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const std::string_view extension = preset == Preset::gif ? "gif" : "mp4";
    for (int i = 0; i < 100; ++i) {
        const std::string name = i == 0 ? stem : fmt::format("{}_{}", stem, i);
        const auto candidate = folder / fmt::format("{}.{}", name, extension);
        // Tested for both presets, so an MP4 take also skips such a name.
        const auto sibling = folder / fmt::format("{}.gif.mp4", name);
        // A metadata read that fails counts as free: the engine's publishing never replaces a file.
        const auto exists = [](const std::filesystem::path& path) {
            std::error_code ignored;
            // symlink_status looks at a link itself, so a link with a missing target still counts
            // as occupied.
            const auto type = std::filesystem::symlink_status(path, ignored).type();
            return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
        };
        if (!exists(candidate) && !exists(sibling)) return candidate;
    }
    return core::Error::busy({"录屏文件名冲突过多", "Too many recording file name conflicts"});
}

}  // namespace brivanta::recording_window
