#include "pin_window/pin_process.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>

#include "core/named_thread.hpp"
#include "image/image_file_loading.hpp"
#include "ocr/ppocr/warmup.hpp"
#include "pin/content/capture_pin_content.hpp"
#include "pin/content/pin_placement.hpp"
#include "pin/object_restore.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin_window/pin_clipboard.hpp"
#include "pin_window/pin_file_task.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_restore.hpp"
#include "pin_window/pin_startup.hpp"
#include "pin_window/pin_text_pin.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/screen_grab.hpp"
#include "platform/thread_cpu.hpp"
#include "platform/window_system.hpp"
#include "settings/preferences.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

namespace {

// One holder of the mode's failure, read after the application returned.
using ErrorSlot = std::shared_ptr<std::optional<core::Error>>;
using ScreenPoint = std::pair<std::int32_t, std::int32_t>;

// A copy shown at this scale or above counts as shown at its own size.
constexpr float kExactPlacementScale = 0.999f;

// The `--at` point, else the pointer when the mode starts (0, 0 when it cannot be read).
ScreenPoint anchor_point(const PinProcessRequest& request) {
    if (request.position) return *request.position;
    if (auto cursor = platform::cursor_position()) return {cursor->x, cursor->y};
    return {0, 0};
}

PinOpenRequest open_request(image::BgraImage image, ScreenPoint at) {
    PinOpenRequest open;
    open.image = std::make_shared<const image::BgraImage>(std::move(image));
    open.x = at.first;
    open.y = at.second;
    return open;
}

// The pin's top-left beside a long capture's scrolled area: the image fitted to the work area of
// the monitor under the area's centre and centred on the area across the scroll axis.
ScreenPoint initial_pin_position(const image::BgraImage& image, const clipboard::ScrollPlacement& scroll) {
    const auto centre = [](std::int32_t start, std::int32_t length) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{start} + length / 2, INT32_MAX));
    };
    const auto work = work_area_at(centre(scroll.left, scroll.width), centre(scroll.top, scroll.height));
    const auto placed = pin::fit_window_in_work_area(
        image.width, image.height, scroll.axis == clipboard::ScrollAxis::Horizontal,
        {scroll.left, scroll.top, scroll.width, scroll.height}, {work.x, work.y, work.width, work.height});
    return {placed.x, placed.y};
}

core::Result<void> pin_clipboard(ui::App& app, const PinProcessRequest& request) {
    BRIVANTA_TRY(auto content, pin_from_clipboard());
    if (auto* text = std::get_if<ClipboardPinText>(&content)) {
        BRIVANTA_TRY(auto initial, pin::text_pin_from_text(std::move(text->text)));
        const auto at = anchor_point(request);
        BRIVANTA_TRY(const auto handle, open_text_pin_at_point(app, std::move(initial), at.first, at.second));
        (void)handle;
        return core::ok();
    }
    auto& image = std::get<ClipboardPinImage>(content);
    // A recorded place wins unless `--at` names another.
    if (!request.position && !std::holds_alternative<std::monostate>(image.placement)) {
        return open_clipboard_pin_at_placement(app, std::move(image.image), image.placement);
    }
    BRIVANTA_TRY(const auto handle, open_raster_pin_at_point(app, open_request(std::move(image.image), anchor_point(request))));
    (void)handle;
    return core::ok();
}

bool is_file_mode(const PinProcessRequest& request) {
    return request.label == "--pin-file" || request.label == "--pin-edit-file";
}

// A file named on the command line is decoded from the process's start, beside the window
// system's start-up, which it does not need; `loading` stops it when the process ends first.
PinFileDecode start_early_decode(const PinProcessRequest& request, const core::CancelToken& loading,
                               core::NamedThread& thread) {
    if (!is_file_mode(request) || !request.file) return nullptr;
    auto promise = std::make_shared<std::promise<core::Result<image::BgraImage>>>();
    auto decoding = std::make_shared<PinFileDecode::element_type>(promise->get_future());
    thread = core::NamedThread("brivanta-pin-decode", [promise, file = *request.file, loading](core::CancelToken) {
        promise->set_value(image::load_image_file(file, loading));
        return core::ok();
    });
    return decoding;
}

// The file modes end on their own: the task reports a failure, or a cancelled picker, here.
void start_pin_file(ui::App& app, const PinProcessRequest& request, const ErrorSlot& slot,
                    const core::CancelToken& loading, const PinFileDecode& decoding) {
    PinFileTask task;
    task.cancel = loading;
    task.file = request.file;
    task.decoding = decoding;
    task.anchor = anchor_point(request);
    task.edit = request.label == "--pin-edit-file";
    task.pick = desktop_image_picker(app);
    task.ended = [&app, slot](std::optional<core::Error> error) {
        if (error) *slot = std::move(error);
        // The pins already open keep the process running.
        if (app.windows().empty()) app.quit();
    };
    start_pin_file_task(app, std::move(task));
}

core::Result<void> run_mode(ui::App& app, const PinProcessRequest& request, const ErrorSlot& slot,
                            const core::CancelToken& loading, const PinFileDecode& decoding) {
    const std::string& label = request.label;
    if (is_file_mode(request)) {
        start_pin_file(app, request, slot, loading, decoding);
        return core::ok();
    }
    if (label == "--pin-record") {
        if (!request.record_id) return core::Error::bad_input({"缺少贴图记录编号", "The pin record id is missing"});
        return restore_workspace_pin(app, *request.record_id);
    }
    if (label == "--pin-restore") return restore_last_closed_pin(app);
    if (label == "--pin-session-restore") {
        start_workspace_restore(app);
        return core::ok();
    }
    return pin_clipboard(app, request);
}

// The warm-up the settings ask of a pin process: only "always", a second after the start.
std::optional<core::CancelSource> start_pin_ocr_warmup(const PinProcessServices& services) {
    const auto settings = settings::load_settings(services.places);
    if (settings.ocr_warmup != settings::OcrWarmup::always) return std::nullopt;
    const auto profile =
        settings.ocr_profile == settings::OcrProfile::small ? ocr::OcrProfile::Small : ocr::OcrProfile::Tiny;
    return ocr::ppocr::start_ocr_warmup(profile, std::chrono::seconds(1), services.environment);
}

} // namespace

core::Result<void> open_clipboard_pin_at_placement(ui::App& app, image::BgraImage image,
                                                   const clipboard::ClipboardPlacement& placement) {
    core::Result<ui::WindowHandle> opened = core::Error::internal("剪贴板贴图没有落点");
    if (const auto* scroll = std::get_if<clipboard::ScrollPlacement>(&placement)) {
        const auto at = initial_pin_position(image, *scroll);
        opened = open_raster_pin_at_point(app, open_request(std::move(image), at));
    } else if (const auto* exact = std::get_if<clipboard::ExactPlacement>(&placement)) {
        auto open = open_request(std::move(image), {exact->x, exact->y});
        // A copy shown at (nearly) its own size goes back pixel for pixel; a smaller one at its
        // scale, where it stood.
        if (exact->scale >= kExactPlacementScale) {
            opened = open_raster_pin_in_rect(app, std::move(open));
        } else {
            open.setup.zoom = exact->scale;
            open.setup.window_shadow = false;
            opened = open_raster_pin(app, std::move(open));
        }
    }
    if (!opened) return std::unexpected(std::move(opened).error());
    return core::ok();
}

void install_pin_context(ui::App& app, const PinProcessServices& services) {
    const auto settings = settings::load_settings(services.places);
    PinContext context;
    context.data_dir = services.data_dir;
    context.places = services.places;
    context.clipboard = services.clipboard;
    context.workspace_root = pin::pin_workspace_root(services.data_dir);
    context.runtime_dir = services.runtime_dir;
    context.save_fields = services.save_fields;
    context.zoom_anchor = settings.pin_zoom_anchor;
    context.restore_closed_pins = settings.restore_closed_pins;
    context.environment = services.environment;
    context.open_editor = services.open_editor;
    context.others_open = services.others_open;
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
    if (request.document) {
        BRIVANTA_TRY(auto document, pin::restore_pin_raster_document(*request.document, pin::installed_font_family));
        open.annotations = std::move(document);
        open.capture_source = std::move(request.source);
        open.capture_metadata = std::move(request.document->capture_source);
    }
    open.setup.finish = std::move(request.finish);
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
    // The capture's pixels lie on a monitor: the pin covers them one to one.
    BRIVANTA_TRY(const auto handle, open_raster_pin_in_rect(app, std::move(open)));
    (void)handle;
    return core::ok();
}

core::Result<CapturePinRequest> capture_pin_request(const capture_view::PinHandoffRequest& request,
                                                    capture_view::PinReport report) {
    const auto& content = request.content;
    const auto& area = content.area;
    // The selection within the capture it came from (the area alone when none came with it).
    pin::CaptureDesktopRect capture{area.x, area.y, area.width, area.height};
    image::PixelRect selection{0, 0, area.width, area.height};
    if (const auto& source = content.source) {
        const auto offset = [](std::int64_t at, std::int64_t origin) {
            const std::int64_t d = at - origin;
            return d < 0 || d > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(d);
        };
        capture = {source->left, source->top, source->width, source->height};
        selection = {offset(area.x, source->left), offset(area.y, source->top), area.width, area.height};
    }
    BRIVANTA_TRY(auto framed, pin::capture_pin_content(capture, selection,
                                                       content.document ? content.pixels : content.rendered,
                                                       content.style));
    CapturePinRequest pin;
    pin.image = std::make_shared<const image::BgraImage>(std::move(framed.raw));
    pin.x = framed.visible.x;
    pin.y = framed.visible.y;
    pin.finish = pin_finish_style(framed.style);
    if (content.document) {
        pin.document = content.document;
        pin.source = content.source;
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
    // A file still being decoded when the loop ends stops at its next cancel check, so the pool
    // the app's end waits for is free at once. The decode's thread outlives the app.
    const core::CancelSource loading;
    core::NamedThread decode_thread;
    const PinFileDecode decoding = start_early_decode(request, loading.token(), decode_thread);
    auto warmup = start_pin_ocr_warmup(services);
    auto created = ui::App::create();
    if (!created) {
        // No window will take the file: its decode stops now instead of being waited for.
        loading.cancel_and_drop();
        return std::unexpected(std::move(created).error());
    }
    auto app = std::move(*created);
    install_pin_context(*app, services);

    ErrorSlot slot = std::make_shared<std::optional<core::Error>>();
    app->run([&request, &services, slot, &loading, &decoding](ui::App& running) {
        // Pins and their chrome follow the theme setting, and in System mode the desktop's.
        theme::ensure_theme_state(running, [places = services.places] {
            return theme::theme_settings_of(settings::load_settings(places));
        });
        auto done = run_mode(running, request, slot, loading.token(), decoding);
        if (!done) {
            *slot = std::move(done).error();
            running.quit();
        }
    });
    loading.cancel_and_drop();
    app.reset();
    if (warmup) warmup->cancel_and_drop();
    if (*slot) return std::unexpected(std::move(**slot));
    return core::ok();
}

} // namespace brivanta::pin_window
