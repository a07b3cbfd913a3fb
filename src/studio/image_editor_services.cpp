/*
 * Gathers what an image editor window needs and turns a pin's handover into a request for one. The
 * pin opener gathers the services anew at each opening, so an editor gets the folders and switches
 * as resolved at that moment.
 */
#include "studio/image_editor_services.hpp"

#include "capture_window/image_editor_window.hpp"
#include "core/data_directory.hpp"
#include "pin_window/pin_process_end.hpp"
#include "settings/preferences.hpp"
#include "studio/resident_notice.hpp"
#include "tools/edited_copy.hpp"

namespace brivanta::studio {

capture_window::CaptureWindowServices image_editor_services(const core::Environment& environment) {
    capture_window::CaptureWindowServices services;
    // When no data folder resolves, `data_dir` and `places` keep their defaults and the error is
    // dropped: the function has no way to report it.
    if (auto data_dir = core::resolve_data_dir(core::data_directory_inputs(environment))) {
        services.data_dir = *data_dir;
        services.places = settings::settings_places(*data_dir, environment);
    }
    services.environment = environment;
    services.switches = grab::capture_switches(environment);
    services.resident_clipboard = resident_clipboard(environment);
    services.save_copy = [](const image::BgraImage& image, const std::filesystem::path& source,
                            const core::CancelToken& cancel) { return tools::save_edited_copy(image, source, cancel); };
    services.process_may_end = [](ui::App& app) { return pin_window::pin_process_may_end(app); };
    return services;
}

pin_window::PinEditorOpener pin_editor_opener(const core::Environment& environment) {
    // The environment is captured by copy, because the opener is called after this function has
    // returned.
    return [environment](ui::App& app, pin_window::PinEditorHandover handover) -> core::Result<void> {
        capture_window::ImageEditorRequest request;
        request.image = std::move(handover.image);
        // `finish` travels only inside the seed, so a handover without an editor state passes on
        // just the picture and the tool.
        if (handover.editor) request.seed = capture_window::ImageEditorSeed{std::move(*handover.editor), handover.finish};
        request.tool = handover.tool;
        BRIVANTA_TRY_VOID(capture_window::open_image_editor_window_at(app, std::move(request), image_editor_services(environment)));
        return core::ok();
    };
}

bool image_editor_keeps_process(ui::App& app) { return capture_window::image_editor_window_open(app); }

}  // namespace brivanta::studio
