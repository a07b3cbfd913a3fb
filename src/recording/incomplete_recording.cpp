/*
 * Appends the staging folder's path to both languages of an error message and keeps the error's
 * kind, so code that branches on the kind behaves the same. Cancellations pass through unchanged.
 */
#include "recording/incomplete_recording.hpp"

#include "core/display_text.hpp"

namespace brivanta::recording {

core::Error incomplete_recording(core::Error error, const std::filesystem::path& directory) {
    if (error.kind() == core::ErrorKind::cancelled) return error;
    const std::string folder = core::display_text(directory.string());
    const core::BilingualText& m = error.message();
    return core::Error(error.kind(), {m.zh + "；未完成录制暂存目录：" + folder + "（现有文件保留，未验证可播放）",
                                      m.en + "; Incomplete recording staging folder: " + folder +
                                          " (existing files kept; playability unverified)"});
}

}  // namespace brivanta::recording
