#include "cli_heavy/file_launch.hpp"

#include <type_traits>
#include <variant>

#include "settings/file_launch_command.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::cli_heavy {

namespace {

// The files the console checks before it starts the worker, in request order. Videos are checked
// by the player, and pinning the clipboard names no file.
core::Result<void> check_request_files(const settings::FileLaunchRequest& request) {
    return std::visit(
        [](const auto& r) -> core::Result<void> {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, settings::ViewImage>) {
                if (r.path) return settings::check_launch_input_file(*r.path);
            } else if constexpr (std::is_same_v<T, settings::OpenTool>) {
                for (const auto& path : r.paths) BRIVANTA_TRY_VOID(settings::check_launch_input_file(path));
            } else if constexpr (std::is_same_v<T, settings::PinFile> || std::is_same_v<T, settings::EditFile> ||
                                 std::is_same_v<T, settings::PinEditFile>) {
                return settings::check_launch_input_file(r.path);
            }
            return core::ok();
        },
        request);
}

// The console prints the Chinese half of its errors, but words this one line in the interface
// language; so it is picked here, once the worker has failed and the line is made.
core::Error worker_failed() {
    const core::BilingualText text{"文件查看、编辑或贴图工作进程失败",
                                   "The file viewing, editing or pinning process failed"};
    return core::Error::untranslated(core::ErrorKind::bad_input,
                                     std::string(settings::pick_ui_text_pair(text)));
}

}  // namespace

core::Result<cli::FileLaunchOutcome> launch_studio_and_wait(const std::vector<std::string>& args) {
    BRIVANTA_TRY(const auto parsed, settings::parse_file_launch_command(args));
    if (!parsed) return cli::FileLaunchOutcome::not_a_file_command;
    const settings::FileLaunchRequest& request = *parsed;
    BRIVANTA_TRY_VOID(check_request_files(request));
    BRIVANTA_TRY(const bool succeeded, cli::run_gui_worker(settings::render_file_launch_args(request)));
    if (!succeeded) return worker_failed();
    return cli::FileLaunchOutcome::handled;
}

}  // namespace brivanta::cli_heavy
