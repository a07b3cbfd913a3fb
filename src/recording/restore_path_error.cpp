/*
 * Turns a failed move back to staging into a two-language message, and wraps that message in an
 * error.
 */
#include "recording/restore_path_error.hpp"

#include "core/display_text.hpp"

namespace brivanta::recording {

core::BilingualText restore_path_error_text(const RestorePathError& error) {
    const std::string from = core::display_text(error.from.native());
    const std::string to = core::display_text(error.to.native());
    const auto& cause = error.cause.message();
    return {"回移路径 " + from + " -> " + to + "：" + cause.zh + "；现有文件保留",
            "Restore path " + from + " -> " + to + ": " + cause.en + "; existing files are kept"};
}

core::Error restore_path_error(const RestorePathError& error) {
    // Taking the kind from the cause lets a caller that branches on kinds treat both errors alike.
    return core::Error(error.cause.kind(), restore_path_error_text(error));
}

}  // namespace brivanta::recording
