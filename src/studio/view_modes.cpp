#include "studio/view_modes.hpp"

#include <vector>

#include "capture_view/recognition/ocr_toolbar_start.hpp"
#include "capture_window/capture_window_root.hpp"
#include "capture_window/image_editor_window.hpp"
#include "platform/clipboard_owner.hpp"
#include "platform/file_manager.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/ui_language.hpp"
#include "studio/image_editor_services.hpp"
#include "studio/resident_notice.hpp"
#include "tools/image_tool_window.hpp"
#include "tools/tool_host.hpp"
#include "video/video_open_recent.hpp"
#include "viewer/video_viewer_window.hpp"
#include "viewer/viewer_window.hpp"

namespace brivanta::studio {

namespace {

core::Result<void> run_video_viewer(const settings::ViewVideo& request, const core::Environment& environment) {
    settings::resolve_ui_language_at_start(environment);
    BRIVANTA_TRY(auto owner, platform::own_clipboard_owner_program());
    auto recent = video::recent_videos_file_path(environment);
    return viewer::open_video_viewer(request.paths, {{resident_clipboard(environment), std::move(owner)},
                                                     recent ? std::optional(std::move(*recent)) : std::nullopt});
}

// An editor in the viewer's process over the shown pixels, with `tool` at work. The editor ends
// the process only once the viewer has closed too.
core::Result<ui::WindowHandle> open_viewer_editor(const core::Environment& environment, ui::App& app, const image::BgraImage& image,
                                                  const std::filesystem::path& path, annotation::Tool tool) {
    auto services = image_editor_services(environment);
    services.process_may_end = [may_end = std::move(services.process_may_end)](ui::App& a) {
        return !viewer::image_viewer_window_open(a) && !tools::tool_window_open(a) && (!may_end || may_end(a));
    };
    capture_window::ImageEditorRequest request;
    request.image = image;
    request.source = path;
    request.tool = tool;
    return capture_window::open_image_editor_window_at(app, std::move(request), services);
}

// The viewer's crop: the editor with its crop at work.
auto viewer_crop(const core::Environment& environment) {
    return [environment](ui::App& app, const image::BgraImage& image, const std::filesystem::path& path) -> core::Result<void> {
        BRIVANTA_TRY_VOID(open_viewer_editor(environment, app, image, path, annotation::Tool::Crop));
        return core::ok();
    };
}

// The viewer's text recognition: the editor over the whole picture, recognising its text once its
// first frame is on screen (the whole picture is its selection by then).
auto viewer_ocr(const core::Environment& environment) {
    return [environment](ui::App& app, const image::BgraImage& image, const std::filesystem::path& path) -> core::Result<void> {
        BRIVANTA_TRY(const ui::WindowHandle handle, open_viewer_editor(environment, app, image, path, annotation::Tool::Edit));
        app.window(handle)->on_next_frame([](ui::Window& window) {
            if (auto* root = dynamic_cast<capture_window::CaptureWindowRoot*>(&window.root()))
                (void)capture_view::start_toolbar_recognition(
                    root->view(), {.kind = capture_view::CaptureActionKind::RecognizeText}, *root);
        });
        return core::ok();
    };
}

// The viewer's Tools: the image tools window on the shown pixels, in the viewer's process, its
// saves never replacing the file shown.
core::Result<void> viewer_tools(ui::App& app, const image::BgraImage& image, const std::filesystem::path& path,
                                std::shared_ptr<const image::ExportSourceFacts> record) {
    BRIVANTA_TRY_VOID(tools::open_image_tool_window(app, std::make_shared<const image::BgraImage>(image), {path}, std::move(record)));
    return core::ok();
}

// The process outlives the viewer while an editor or a tool window it opened is still open.
bool viewer_opened_window_open(ui::App& app) { return image_editor_keeps_process(app) || tools::tool_window_open(app); }

}  // namespace

std::optional<core::Result<void>> run_view_mode_of(std::span<const std::string> args,
                                                   const core::Environment& environment) {
    const std::vector<std::string> arguments(args.begin(), args.end());
    if (arguments.empty() || (arguments.front() != "--view-image" && arguments.front() != "--view-video")) return std::nullopt;
    auto parsed = settings::parse_file_launch_command(arguments);
    if (!parsed) return core::Result<void>(std::unexpected(std::move(parsed).error()));
    if (const auto* videos = *parsed ? std::get_if<settings::ViewVideo>(&**parsed) : nullptr)
        return run_video_viewer(*videos, environment);
    const auto* view = *parsed ? std::get_if<settings::ViewImage>(&**parsed) : nullptr;
    if (!view) return std::nullopt;
    settings::resolve_ui_language_at_start(environment);
    if (view->path) {
        if (auto checked = settings::check_launch_input_file(*view->path); !checked) return checked;
    }
    BRIVANTA_TRY(auto trash, platform::home_trash_directory(environment.xdg_data_home, environment.home));
    BRIVANTA_TRY(auto owner, platform::own_clipboard_owner_program());
    viewer::ViewerServices services{std::move(trash), {resident_clipboard(environment), std::move(owner)}};
    services.crop = viewer_crop(environment);
    services.ocr = viewer_ocr(environment);
    services.tools = viewer_tools;
    services.keeps_process = viewer_opened_window_open;
    return viewer::open_image_viewer(view->path, std::move(services));
}

}  // namespace brivanta::studio
