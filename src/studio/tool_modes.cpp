/*
 * Turns an `--open-tool` or `--image-tools` command line into a running tool window and passes
 * back its outcome. The arguments are settled first, so a command line that names no tool, or a
 * malformed one, leaves before the language, settings or clipboard are touched. Both options then
 * share one setup and part only at the final call.
 */
#include "studio/tool_modes.hpp"

#include <vector>

#include "core/data_directory.hpp"
#include "platform/clipboard_owner.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "studio/barcode_tool_view.hpp"
#include "studio/resident_notice.hpp"
#include "tools/tool_launch.hpp"

namespace brivanta::studio {

std::optional<core::Result<void>> run_tool_mode_of(std::span<const std::string> args,
                                                   const core::Environment& environment) {
    const std::vector<std::string> arguments(args.begin(), args.end());
    if (arguments.empty()) return std::nullopt;
    const bool image_tools = arguments.front() == "--image-tools";
    if (!image_tools && arguments.front() != "--open-tool") return std::nullopt;
    // Points into the value `parsed` holds, so `parsed` is declared out here to outlive the branch
    // that fills it. Stays null for `--image-tools`.
    const settings::OpenTool* tool = nullptr;
    core::Result<std::optional<settings::FileLaunchRequest>> parsed = std::nullopt;
    if (image_tools) {
        // The option itself counts, so `--image-tools a.png` is 2.
        if (arguments.size() != 2) {
            return core::Result<void>(core::Error::bad_input({"--image-tools 只接受 1 张图片", "--image-tools takes exactly 1 image"}));
        }
    } else {
        parsed = settings::parse_file_launch_command(arguments);
        if (!parsed) return core::Result<void>(std::unexpected(std::move(parsed).error()));
        // A parse that gives nothing, or a request of another kind, is no error: the caller gets
        // none and can try another mode.
        tool = *parsed ? std::get_if<settings::OpenTool>(&**parsed) : nullptr;
        if (!tool) return std::nullopt;
    }
    settings::resolve_ui_language_at_start(environment);
    // The windows follow the theme setting when the data folder can be found, else the defaults.
    const auto data_dir = core::resolve_data_dir(core::data_directory_inputs(environment));
    theme::ThemeSettingsReader theme_settings = [] { return theme::ThemeSettings{}; };
    if (data_dir) {
        // `places` is captured by value because the reader may be called after this scope ends;
        // each call loads the settings again.
        theme_settings = [places = settings::settings_places(*data_dir, environment)] {
            return theme::theme_settings_of(settings::load_settings(places));
        };
    }
    const bool trace = environment.startup_trace.has_value();
    // The barcode scanner's copies outlive the process: the resident, or a background owner, keeps
    // them. Without an owner to keep them the scanner is not offered.
    tools::BarcodeViewBuilder barcodes;
    if (auto owner = platform::own_clipboard_owner_program())
        barcodes = barcode_view_builder({resident_clipboard(environment), std::move(*owner)});
    if (image_tools) return tools::run_image_tool_application(arguments[1], theme_settings, trace, std::move(barcodes));
    return tools::run_tool_application(tool->tool, tool->paths, theme_settings, trace, std::move(barcodes));
}

}  // namespace brivanta::studio
