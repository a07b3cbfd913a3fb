/*
 * Takes the `--edit-file` job from arguments to a finished editor session. The outer optional says
 * whether the arguments were this job's, the inner result how it ended, so a caller can try its
 * next mode on none. Errors met inside the event loop are parked in a local and returned once the
 * loop has ended.
 */
#include "studio/edit_file_mode.hpp"

#include <memory>
#include <vector>

#include "capture_window/image_editor_window.hpp"
#include "image/image_file_loading.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/ui_language.hpp"
#include "studio/image_editor_services.hpp"
#include "ui/app.hpp"

namespace brivanta::studio {

namespace {

namespace fs = std::filesystem;

// The picture is decoded on the background pool; the window opens on the UI thread once it is
// there, and the process ends with the last editor window (or at once when none could open).
core::Result<void> run_image_editor(const fs::path& path, const core::Environment& environment) {
    // Checked before the app is created, so a refused path returns without starting the interface.
    BRIVANTA_TRY_VOID(settings::check_launch_input_file(path));
    BRIVANTA_TRY(std::unique_ptr<ui::App> app, ui::App::create());
    const auto services = image_editor_services(environment);
    std::optional<core::Error> failure;
    ui::Task load;
    app->run([&](ui::App& running) {
        // The handle lives outside this callback, which returns without waiting for the decode.
        load = running.background().spawn<core::Result<image::BgraImage>>(
            [path] { return image::load_image_file(path); },
            [&](core::Result<image::BgraImage> loaded) {
                // A decode error takes the same type as a window error, so both share the quit
                // path below.
                core::Result<ui::WindowHandle> opened =
                    loaded ? capture_window::open_image_editor_window(running, std::move(*loaded), path, services)
                           : core::Result<ui::WindowHandle>(std::unexpected(std::move(loaded).error()));
                if (opened) return;
                failure = std::move(opened).error();
                running.quit();
            });
        running.activate();
    });
    // The explicit reset below ends the app before this scope does, so the task handle must go
    // first.
    load = ui::Task{};
    app.reset();
    if (failure) return std::move(*failure);
    return {};
}

}  // namespace

std::optional<core::Result<void>> run_edit_file_mode_of(std::span<const std::string> args,
                                                        const core::Environment& environment) {
    const std::vector<std::string> arguments(args.begin(), args.end());
    if (arguments.empty() || arguments.front() != "--edit-file") return std::nullopt;
    auto parsed = settings::parse_file_launch_command(arguments);
    // An engaged optional holding the error: none here would let the caller try other modes.
    if (!parsed) return core::Result<void>(std::unexpected(std::move(parsed).error()));
    const auto* edit = *parsed ? std::get_if<settings::EditFile>(&**parsed) : nullptr;
    if (!edit) return std::nullopt;
    settings::resolve_ui_language_at_start(environment);
    return run_image_editor(edit->path, environment);
}

}  // namespace brivanta::studio
