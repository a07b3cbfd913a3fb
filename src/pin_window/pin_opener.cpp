#include "pin_window/pin_opener.hpp"

#include <algorithm>

#include "pin/content/pin_placement.hpp"
#include "pin_window/pin_action_runner.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_control.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_framed_view.hpp"
#include "pin/content/pin_adjustments.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_startup.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::pin_window {

namespace {

constexpr std::uint64_t kMaxPinPixels = 32'000'000;

platform::PhysicalRect place_window(const PinOpenRequest& request, const PinSize& size) {
    if (request.restored_window) {
        return {request.restored_window->x, request.restored_window->y, static_cast<std::int32_t>(size.width),
                static_cast<std::int32_t>(size.height)};
    }
    const platform::PhysicalRect work = work_area_at(request.x, request.y);
    const pin::ScreenRect wanted{request.x, request.y, static_cast<std::int32_t>(size.width),
                                 static_cast<std::int32_t>(size.height)};
    const pin::ScreenRect area{work.x, work.y, work.width, work.height};
    const auto placed = request.whole_on_work_area && !request.exact_placement
                            ? pin::keep_pin_on_work_area(wanted, area)
                            : pin::clamp_pin_placement(wanted, area,
                                                       request.exact_placement ? pin::ExactPosition::yes : pin::ExactPosition::no);
    return {placed.x, placed.y, placed.width, placed.height};
}

// A capture pin's parts must form one whole: the description matches the source, the image is
// exactly the source's content range, and nothing adjusts it.
core::Result<void> check_capture_content(const PinOpenRequest& request) {
    if (!request.capture_source && !request.capture_metadata) return core::ok();
    const auto& image = *request.image;
    const auto mismatch = [] {
        return core::Error::untranslated(core::ErrorKind::bad_input, "截图贴图完整来源、兼容帧与文档不匹配");
    };
    if (!request.capture_source || !request.capture_metadata || !request.annotations) return mismatch();
    const auto& metadata = *request.capture_metadata;
    if (!pin::capture_source_matches(metadata, *request.capture_source) || image.width != metadata.content[2] ||
        image.height != metadata.content[3] || request.setup.adjustments != pin::WireAdjustments{} ||
        request.setup.history.can_step(false) || request.setup.history.can_step(true)) {
        return mismatch();
    }
    BRIVANTA_TRY_VOID(pin::validate_pin_capture_source(*request.capture_source));
    const pin::SourceRect content{metadata.content[0], metadata.content[1], metadata.content[2], metadata.content[3]};
    if (!pin::capture_source_matches_visible(*request.capture_source, content, image.pixels)) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "截图贴图兼容帧与不可变来源像素不一致");
    }
    return core::ok();
}

} // namespace

core::Result<void> check_pin_image(const image::BgraImage& image) {
    if (image.width < 1 || image.width > 65535 || image.height < 1 || image.height > 65535 ||
        static_cast<std::uint64_t>(image.width) * image.height > kMaxPinPixels || !image.has_consistent_size()) {
        return core::Error::bad_input({"贴图图像尺寸或像素长度无效", "The pin image has an invalid size or pixel length"});
    }
    return core::ok();
}

core::Result<ui::WindowHandle> open_raster_pin(ui::App& app, PinOpenRequest request) {
    if (!request.image) return core::Error::internal("贴图图像为空");
    BRIVANTA_TRY_VOID(check_pin_image(*request.image));
    BRIVANTA_TRY_VOID(check_capture_content(request));
    // A frame that cannot be planned around the picture is refused before anything is made.
    request.setup.finish = pin_finish_style(std::move(request.setup.finish));
    BRIVANTA_TRY_VOID(finish_frame_output_size(request.image->width, request.image->height, request.setup.finish));
    auto setup = std::move(request.setup);
    setup.base = request.image;
    auto view = std::make_shared<PinView>(app, std::move(setup));
    // The window shows the adjusted image; its size follows that.
    if (view->content().adjustments() != pin::WireAdjustments{}) {
        BRIVANTA_TRY(auto adjusted, pin::adjust_pin_pixels(*request.image, view->content().adjustments(), 4));
        view->set_current(std::make_shared<const image::BgraImage>(std::move(adjusted)));
    }
    if (request.annotations && request.capture_source) {
        BRIVANTA_TRY(auto layer, pin_capture_annotation_layer(*request.capture_source, *request.capture_metadata,
                                                              std::move(*request.annotations)));
        view->annotations().set_layer(std::move(layer));
        view->annotations().set_capture(std::move(request.capture_source), std::move(request.capture_metadata));
        view->annotation_changed();
    } else if (request.annotations) {
        BRIVANTA_TRY(auto layer, pin_annotation_layer_with(view->current_frame(), std::move(*request.annotations)));
        view->annotations().set_layer(std::move(layer));
        view->annotation_changed();
    }
    // The window holds the picture in its frame.
    const PinSize framed = pin_framed_size(*view);
    const auto work = work_area_at(request.x, request.y);
    const auto sizing = initial_pin_sizing(framed.width, framed.height, view->zoom(), work, request.exact_placement,
                                           request.restored_window);
    view->presentation().set_zoom(sizing.zoom, sizing.exact);
    const platform::PhysicalRect rect = place_window(request, sizing.size);

    ui::WindowOptions options;
    options.bounds = rect;
    options.title = std::string(settings::pick_ui_text("Lumetra · 贴图", "Lumetra · Pin"));
    options.taskbar = false;
    options.frameless = true;
    // The frame's rounded corners and shadow show the desktop through.
    options.transparent = view->presentation().finish().has_value();
    options.topmost = view->flags().always_on_top();
    options.click_through = view->flags().click_through();
    options.show = false;
    options.focus = false;
    BRIVANTA_TRY(const auto handle, app.open_window(options, [view](ui::Window&) { return view; }));
    ui::Window* window = app.window(handle);
    view->attach(*window);

    // A step that fails once the window exists closes this pin alone; the other pins of the
    // process stay, and the caller reports the error.
    const auto native = window->native_window();
    auto& system = platform::window_system();
    auto marked = system.set_window_property(native, kPinMarkProperty, native);
    if (marked) marked = system.set_window_property(native, kPinOpacityProperty, view->presentation().opacity());
    if (marked) marked = mark_pin_starting(native, request.visible);
    if (!marked) {
        (void)app.close_window(handle);
        return std::unexpected(std::move(marked).error());
    }
    start_pin_geometry_poll(*view, *window);

    // A reopened record decides whether the pin starts hidden, so it registers first. A new pin's
    // record is written once its first frame is presented, still unseen under a compositor, and
    // before the pin is revealed: the write (image, then the record that says active) is not on
    // the road to the first frame, and a pin killed as soon as it shows is kept. The shadow and
    // the title strip come after the reveal: their windows, drawing and uploads hold back nothing,
    // and the glow shows a moment after the pin (without a compositor it stays off the screen).
    const bool reopening = request.claimed.has_value();
    if (reopening) {
        if (auto registered = register_pin_window(*view, *window, std::move(request.claimed)); !registered) {
            (void)app.close_window(handle);
            return std::unexpected(std::move(registered).error());
        }
    }

    PinStartupRequest startup;
    startup.window = handle;
    startup.expected = rect;
    startup.activate = request.activate && request.visible;
    startup.opacity = view->presentation().opacity();
    if (!reopening) {
        startup.before_reveal = [&app, handle] {
            // Never fails for a new pin: a refused record only leaves the pin unregistered.
            (void)app.update_root<PinView>(handle, [](PinView& shown, ui::Window& its_window) {
                (void)register_pin_window(shown, its_window, std::nullopt);
            });
        };
    }
    startup.done = [&app, presented = std::move(request.presented), handle](core::Result<std::uint64_t> outcome) {
        if (outcome) {
            (void)app.update_root<PinView>(handle, [](PinView& shown, ui::Window& its_window) {
                shown.set_up_companions(its_window);
            });
        }
        if (!presented) return;
        if (!outcome) {
            presented(std::unexpected(std::move(outcome).error()));
        } else {
            presented(handle);
        }
    };
    start_pin_startup_presentation(app, std::move(startup));
    return handle;
}

namespace {

constexpr int kEditToolbarDelayMs = 120;

// The picture in its frame, when it has one (a frame that cannot be planned is refused later).
PinSize framed_request_size(const PinOpenRequest& request) {
    const auto& image = *request.image;
    const auto framed = finish_frame_output_size(image.width, image.height, pin_finish_style(request.setup.finish));
    return framed ? PinSize{framed->width, framed->height} : PinSize{image.width, image.height};
}

float fit_scale_at_point(const PinOpenRequest& request) {
    const PinSize size = framed_request_size(request);
    return fit_scale_with_margin(size.width, size.height, work_area_at(request.x, request.y));
}

} // namespace

core::Result<ui::WindowHandle> open_raster_pin_at_point(ui::App& app, PinOpenRequest request) {
    if (!request.image) return core::Error::internal("贴图图像为空");
    request.setup.zoom = fit_scale_at_point(request);
    request.setup.window_shadow = true;
    request.exact_placement = false;
    request.whole_on_work_area = true;
    return open_raster_pin(app, std::move(request));
}

core::Result<ui::WindowHandle> open_edit_pin_at_point(ui::App& app, PinOpenRequest request) {
    BRIVANTA_TRY(const auto handle, open_raster_pin_at_point(app, std::move(request)));
    // The delay lets the pin present itself first, so the toolbar is placed beside a shown pin.
    ui::timer_once(kEditToolbarDelayMs, [&app, handle] {
        (void)app.update_root<PinView>(handle, [](PinView& view, ui::Window& window) {
            if (!view.annotations().toolbar_shown()) run_pin_action(view, PinAction::of(PinCode::Chrome), window);
        });
    }).detach();
    return handle;
}

core::Result<ui::WindowHandle> open_raster_pin_in_rect(ui::App& app, PinOpenRequest request) {
    if (!request.image) return core::Error::internal("贴图图像为空");
    // The opener refuses sides above 65535; held to that here, they stay positive as 32-bit sides.
    const PinSize size = framed_request_size(request);
    const platform::PhysicalRect rect{request.x, request.y, static_cast<std::int32_t>(std::min<std::uint32_t>(size.width, 65535)),
                                      static_cast<std::int32_t>(std::min<std::uint32_t>(size.height, 65535))};
    request.exact_placement = rect_meets_a_monitor(rect);
    request.setup.zoom = request.exact_placement ? 1.0f : fit_scale_at_point(request);
    request.setup.window_shadow = false;
    return open_raster_pin(app, std::move(request));
}

} // namespace brivanta::pin_window
