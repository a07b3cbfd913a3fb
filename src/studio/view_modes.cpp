#include "studio/view_modes.hpp"

#include <vector>

#include "settings/file_launch_command.hpp"
#include "settings/ui_language.hpp"
#include "viewer/viewer_window.hpp"

namespace brivanta::studio {

std::optional<core::Result<void>> run_view_mode_of(std::span<const std::string> args,
                                                   const core::Environment& environment) {
    const std::vector<std::string> arguments(args.begin(), args.end());
    if (arguments.empty() || arguments.front() != "--view-image") return std::nullopt;
    auto parsed = settings::parse_file_launch_command(arguments);
    if (!parsed) return core::Result<void>(std::unexpected(std::move(parsed).error()));
    const auto* view = *parsed ? std::get_if<settings::ViewImage>(&**parsed) : nullptr;
    if (!view) return std::nullopt;
    settings::resolve_ui_language_at_start(environment);
    if (view->path) {
        if (auto checked = settings::check_launch_input_file(*view->path); !checked) return checked;
    }
    return viewer::open_image_viewer(view->path, environment);
}

}  // namespace brivanta::studio
