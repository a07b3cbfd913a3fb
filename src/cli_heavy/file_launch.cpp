#include "cli_heavy/file_launch.hpp"

#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "core/file_io/bounded_read.hpp"
#include "image/decode/input.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::cli_heavy {

namespace {

// An image the worker will read: beyond the file check of the file options, the console refuses
// what the worker's image read refuses, so no such file reaches a worker that would fail on it
// with nobody watching. A FIFO would hang the read, a device or a file over the read limit
// (256 MiB) would be refused only after the worker started; a link at the path is refused there
// too. The console only opens the file and reads its size.
core::Result<void> check_image_file(const std::filesystem::path& path) {
    BRIVANTA_TRY_VOID(settings::check_launch_input_file(path));
    const core::BilingualText what{fmt::format("读取“{}”", path.string()), fmt::format("Reading \"{}\"", path.string())};
    BRIVANTA_TRY(const auto file, core::open_regular_file(path, what));
    if (static_cast<std::uint64_t>(file.status.st_size) > image::kReadBudget) {
        return core::Error::budget({fmt::format("“{}”超过图片读取上限（{} 字节）", path.string(), image::kReadBudget),
                                    fmt::format("\"{}\" is larger than the image read limit ({} bytes)", path.string(),
                                                image::kReadBudget)});
    }
    return core::ok();
}

// The files the console checks before it starts the worker, in request order. Videos are checked
// by the player, and pinning the clipboard names no file.
core::Result<void> check_request_files(const settings::FileLaunchRequest& request) {
    return std::visit(
        [](const auto& r) -> core::Result<void> {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, settings::ViewImage>) {
                if (r.path) return check_image_file(*r.path);
            } else if constexpr (std::is_same_v<T, settings::OpenTool>) {
                for (const auto& path : r.paths) BRIVANTA_TRY_VOID(check_image_file(path));
            } else if constexpr (std::is_same_v<T, settings::PinFile> || std::is_same_v<T, settings::EditFile> ||
                                 std::is_same_v<T, settings::PinEditFile>) {
                return check_image_file(r.path);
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
