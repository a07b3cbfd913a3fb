#include "pin_window/pin_process.hpp"

#include <unistd.h>

#include <memory>

#include "image/image_file_loading.hpp"
#include "pin/object_restore.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin_window/pin_clipboard.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_restore.hpp"
#include "pin_window/pin_startup.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/screen_grab.hpp"
#include "platform/thread_cpu.hpp"
#include "platform/window_system.hpp"
#include "settings/preferences.hpp"

namespace brivanta::pin_window {

namespace {

// One holder of the mode's failure, read after the application returned.
using ErrorSlot = std::shared_ptr<std::optional<core::Error>>;

std::pair<std::int32_t, std::int32_t> start_point(const PinProcessRequest& request) {
    if (request.position) return *request.position;
    if (auto cursor = platform::cursor_position()) return {cursor->x, cursor->y};
    return {0, 0};
}

core::Result<void> open_image_at(ui::App& app, image::BgraImage image, std::pair<std::int32_t, std::int32_t> at,
                                 std::optional<std::filesystem::path> source, bool exact) {
    PinOpenRequest open;
    open.image = std::make_shared<const image::BgraImage>(std::move(image));
    open.x = at.first;
    open.y = at.second;
    open.exact_placement = exact;
    open.setup.source_file = std::move(source);
    open.setup.window_shadow = !exact;
    BRIVANTA_TRY(const auto handle, open_raster_pin(app, std::move(open)));
    (void)handle;
    return core::ok();
}

core::Result<void> pin_file(ui::App& app, const PinProcessRequest& request, const PinProcessServices& services) {
    auto file = request.file;
    if (!file && services.choose_image) file = services.choose_image();
    if (!file) {
        if (!services.choose_image) {
            return core::Error::bad_input({"选择要贴图的图片：没有可用的文件选择窗口",
                                           "Choose an image to pin: no file chooser is available"});
        }
        // Cancelled: nothing to pin, nothing to report.
        app.quit();
        return core::ok();
    }
    // The loader's own message (it names the file) is the process's error.
    BRIVANTA_TRY(auto image, image::load_image_file(*file));
    return open_image_at(app, std::move(image), start_point(request), *file, false);
}

core::Result<void> pin_clipboard(ui::App& app, const PinProcessRequest& request) {
    BRIVANTA_TRY(auto content, pin_from_clipboard());
    if (std::holds_alternative<ClipboardPinText>(content)) {
        return core::Error::unavailable({"文字贴图尚不可用，请复制图片后再贴图", "Text pins aren't available yet; copy an image to pin it"});
    }
    auto& image = std::get<ClipboardPinImage>(content);
    // A capture copy's exact place wins unless `--at` names another.
    if (const auto* exact = std::get_if<clipboard::ExactPlacement>(&image.placement); exact && !request.position) {
        return open_image_at(app, std::move(image.image), {exact->x, exact->y}, std::nullopt, exact->scale == 1.0f);
    }
    return open_image_at(app, std::move(image.image), start_point(request), std::nullopt, false);
}

core::Result<void> run_mode(ui::App& app, const PinProcessRequest& request, const PinProcessServices& services) {
    const std::string& label = request.label;
    if (label == "--pin-file") return pin_file(app, request, services);
    if (label == "--pin-record") {
        if (!request.record_id) return core::Error::bad_input({"缺少贴图记录编号", "The pin record id is missing"});
        return restore_workspace_pin(app, *request.record_id);
    }
    if (label == "--pin-restore") return restore_last_closed_pin(app);
    if (label == "--pin-session-restore") {
        BRIVANTA_TRY(const auto opened, restore_pin_session(app));
        if (opened == 0) app.quit();
        return core::ok();
    }
    return pin_clipboard(app, request);
}

} // namespace

void install_pin_context(ui::App& app, const PinProcessServices& services) {
    const auto settings = settings::load_settings(services.places);
    PinContext context;
    context.data_dir = services.data_dir;
    context.places = services.places;
    context.clipboard = services.clipboard;
    context.workspace_root = pin::pin_workspace_root(services.data_dir);
    context.runtime_dir = services.runtime_dir;
    context.choose_save_path = services.choose_save_path;
    context.zoom_anchor = static_cast<std::uint8_t>(settings.pin_zoom_anchor);
    context.restore_closed_pins = settings.restore_closed_pins;
    context.environment = services.environment;
    app.set_global(std::move(context));
    if (services.chrome.make) app.set_global(services.chrome);
}

namespace {

// A pin its capture did not take (the capture window gone, changed or no longer waiting): only a
// window that still carries this pin's own mark is taken down, with its record.
void roll_back_capture_pin(ui::App& app, ui::WindowHandle handle) {
    const ui::Window* window = app.window(handle);
    if (!window) return;
    const auto native = window->native_window();
    if (platform::window_system().get_window_property(native, kPinMarkProperty).value_or(0) != native) return;
    (void)app.update_root<PinView>(handle, [](PinView& view, ui::Window& w) { discard_pin(view, w); });
}

}  // namespace

core::Result<void> open_capture_pin(ui::App& app, const PinProcessServices& services, CapturePinRequest request) {
    if (!app.has_global<PinContext>()) install_pin_context(app, services);
    PinOpenRequest open;
    open.image = std::move(request.image);
    open.x = request.x;
    open.y = request.y;
    open.exact_placement = true;
    open.setup.window_shadow = false;
    if (request.document) {
        BRIVANTA_TRY(auto document, pin::restore_pin_raster_document(*request.document, pin::installed_font_family));
        open.annotations = std::move(document);
        open.capture_source = std::move(request.source);
        open.capture_metadata = std::move(request.document->capture_source);
    }
    open.presented = [&app, presented = std::move(request.presented)](core::Result<ui::WindowHandle> shown) {
        if (!shown) {
            (void)presented(std::unexpected(std::move(shown).error()));
            return;
        }
        const ui::Window* window = app.window(*shown);
        if (!window) return;  // closed before its first answer: nothing to hand over or take down
        const ShownCapturePin pin{*shown,
                                  {window->native_window(), static_cast<std::uint32_t>(::getpid()), platform::current_thread_id()},
                                  window->present_serial()};
        if (!presented(pin)) roll_back_capture_pin(app, *shown);
    };
    BRIVANTA_TRY(const auto handle, open_raster_pin(app, std::move(open)));
    (void)handle;
    return core::ok();
}

CapturePinRequest capture_pin_request(const capture_view::PinHandoffRequest& request, capture_view::PinReport report) {
    const auto& content = request.content;
    CapturePinRequest pin;
    if (content.document) {
        pin.image = std::make_shared<const image::BgraImage>(content.pixels);
        pin.x = content.area.x;
        pin.y = content.area.y;
        pin.document = content.document;
        pin.source = content.source;
    } else {
        const auto margin = [](std::uint32_t outer, std::uint32_t inner) {
            return static_cast<std::int32_t>((std::int64_t{outer} - std::int64_t{inner}) / 2);
        };
        pin.image = std::make_shared<const image::BgraImage>(content.rendered);
        pin.x = content.area.x - margin(content.rendered.width, content.area.width);
        pin.y = content.area.y - margin(content.rendered.height, content.area.height);
    }
    pin.presented = [report = std::move(report)](core::Result<ShownCapturePin> shown) {
        capture_view::PinFirstShowReport answer;
        if (shown) {
            answer.pin_window = shown->window;
            answer.presented_serial = shown->presented_serial;
        } else {
            answer.failure = shown.error().message().zh;
        }
        return report(std::move(answer));
    };
    return pin;
}

core::Result<void> run_pin_process(const PinProcessRequest& request, PinProcessServices services) {
    BRIVANTA_TRY(auto app, ui::App::create());
    install_pin_context(*app, services);

    ErrorSlot slot = std::make_shared<std::optional<core::Error>>();
    app->run([&request, &services, slot](ui::App& running) {
        auto done = run_mode(running, request, services);
        if (!done) {
            *slot = std::move(done).error();
            running.quit();
        }
    });
    app.reset();
    if (*slot) return std::unexpected(std::move(**slot));
    return core::ok();
}

} // namespace brivanta::pin_window
