#include "studio/edit_file_mode.hpp"

#include <memory>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "capture_window/capture_window_host.hpp"
#include "capture_window/capture_window_root.hpp"
#include "core/data_directory.hpp"
#include "image/decode/entries.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "tools/edited_copy.hpp"
#include "tools/processing_limits.hpp"
#include "ui/app.hpp"

namespace brivanta::studio {

namespace {

namespace fs = std::filesystem;

// What the editor decodes at most: the tools' 32,000,000 pixels.
constexpr std::uint64_t kEditorDecodeBudget = 128'000'000;

std::string editor_title(const fs::path& path) {
    const std::string suffix{settings::pick_ui_text("Lumetra · 图片编辑", "Lumetra · Image editor")};
    const std::string name = path.filename().string();
    return name.empty() ? suffix : name + " - " + suffix;
}

core::Result<void> run_image_editor(const fs::path& path, const core::Environment& environment) {
    BRIVANTA_TRY_VOID(settings::check_launch_input_file(path));
    BRIVANTA_TRY(image::DecodedImage decoded, image::read_and_decode_image_file(path, kEditorDecodeBudget, {}));
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(decoded.pixels, tools::kToolWindowLimits.input()));
    const auto pixels = std::make_shared<const image::BgraImage>(std::move(decoded.pixels));
    const image::PixelRect whole{0, 0, pixels->width, pixels->height};

    capture_window::CaptureWindowServices services;
    capture_view::CaptureViewInput input;
    if (auto data_dir = core::resolve_data_dir(core::data_directory_inputs(environment))) {
        services.data_dir = *data_dir;
        services.places = settings::settings_places(*data_dir, environment);
        input.settings = settings::load_settings(services.places);
    }
    services.environment = environment;
    services.save_copy = [path](const image::BgraImage& image, const core::CancelToken& cancel) {
        return tools::save_edited_copy(image, path, cancel);
    };
    input.source.canvas = whole;
    input.source.images.push_back({pixels, whole});
    input.screens = {whole};
    input.initial_area = whole;

    BRIVANTA_TRY(std::unique_ptr<ui::App> app, ui::App::create());
    std::optional<core::Error> failure;
    app->run([&](ui::App& running) {
        ui::WindowOptions options;
        options.bounds = {0, 0, static_cast<std::int32_t>(whole.width), static_cast<std::int32_t>(whole.height)};
        options.title = editor_title(path);
        auto view = capture_view::new_capture_view(std::move(input));
        const core::DesktopRect desktop{0, 0, whole.width, whole.height};
        auto opened = running.open_window(options, [&](ui::Window& window) {
            return std::make_shared<capture_window::CaptureWindowRoot>(window, std::move(view), services, desktop);
        });
        if (!opened) {
            failure = std::move(opened).error();
            running.quit();
            return;
        }
        // The whole image is the selection, so the editing tools work at once.
        running.window(*opened)->on_next_frame([](ui::Window& window) {
            if (auto* root = dynamic_cast<capture_window::CaptureWindowRoot*>(&window.root())) {
                root->activate_without_surface();
            }
        });
        running.activate();
    });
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
    if (!parsed) return core::Result<void>(std::unexpected(std::move(parsed).error()));
    const auto* edit = *parsed ? std::get_if<settings::EditFile>(&**parsed) : nullptr;
    if (!edit) return std::nullopt;
    settings::resolve_ui_language_at_start(environment);
    return run_image_editor(edit->path, environment);
}

}  // namespace brivanta::studio
