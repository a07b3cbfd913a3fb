/*
 * Sizes, checks and refits the window of a pin whose picture carries a finish style. Resizing by
 * zoom passes its rectangle through check_pin_window_bounds(), and fit_pin_to_preview() tests its
 * candidates the same way after the present window has failed the layout. Fitting moves the pin's
 * mode in and out of its fitting state, and the placement remembers a situation that failed. The
 * zoom is stored only once a rectangle has passed, just before that rectangle is applied.
 */
#include "pin_window/pin_finish_frame.hpp"

#include <algorithm>

#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_view.hpp"
#include "pin_window/pin_view_utility.hpp"
#include "platform/layered_window.hpp"

namespace brivanta::pin_window {

namespace {

// How often a shrink that is still refused is tried again, each time 9/10 of the last.
constexpr int kFitAttempts = 64;

// A width or height below 1 is raised before the cast: -5 becomes 1, where a bare cast to unsigned
// would give a huge size.
DesktopRect desktop_rect_of(const platform::PhysicalRect& rect) {
    return {rect.x, rect.y, static_cast<std::uint32_t>(std::max(rect.width, 1)),
            static_cast<std::uint32_t>(std::max(rect.height, 1))};
}

// Fitting ends annotation editing: the toolbar closes (a drawing under way stays in the layer).
void close_annotation_toolbar(PinView& view) {
    if (!view.annotations().toolbar_shown()) return;
    view.annotations().set_mode(false);
    view.annotations().set_toolbar_shown(false);
    if (view.chrome()) (void)view.chrome()->set_toolbar_shown(false);
}

// The pin starts to shrink to fit. Only its message shows until it fits, so what the pointer or
// the keys were doing ends: a window gesture or drawing stroke lets the pointer go (the stroke
// stays in the layer), colour picking hides its magnifier, an open title input gives the keys
// back to the pin (Esc closes it).
void start_fitting(PinView& view, ui::Window& window) {
    close_annotation_toolbar(view);
    const PinMode& mode = view.mode();
    // The mode is held by reference, so these questions and the picking test below have to be
    // asked before start_fitting() changes it; the answers are used afterwards to release the
    // pointer and move the focus.
    const bool held = mode.gesture() || mode.is<PinDrawing>();
    const bool editing = mode.is<PinTitleEditing>();
    if (mode.picking() && view.chrome()) view.chrome()->hide_colour_magnifier();
    view.mode().start_fitting();
    view.click_guard().clear();
    if (held) window.release_pointer();
    if (editing) window.focus(view.focus_handle());
}

} // namespace

std::optional<SelectionFinishStyle> pin_finish_style(std::optional<SelectionFinishStyle> style) {
    if (!style || !selection_finish::selection_finish_has_effect(*style)) return std::nullopt;
    return style;
}

PinSize pin_framed_size(const PinView& view) {
    const auto& frame = *view.current_frame();
    if (auto framed = finish_frame_output_size(frame.width, frame.height, view.presentation().finish())) {
        return {framed->width, framed->height};
    }
    return {frame.width, frame.height};
}

DesktopRect pin_visible_desktop() {
    const auto desktop = platform::virtual_desktop_rect();
    return desktop ? desktop_rect_of(*desktop) : DesktopRect{0, 0, 1, 1};
}

core::Result<AppearanceGeometry> pin_appearance_geometry(const PinView& view, std::uint32_t client_width,
                                                         std::uint32_t client_height) {
    const auto& finish = view.presentation().finish();
    if (!finish) return core::Error::internal("贴图没有外观");
    const auto& frame = *view.current_frame();
    // The client size decides scale and position here, not the pin's stored zoom, so a size the
    // window has not taken yet can be asked about too.
    const ClientFit fit = fit_finish_frame_in_client(frame.width, frame.height, finish, client_width, client_height,
                                                     view.presentation().exact());
    return pin_presentation_preview_geometry({0, 0, frame.width, frame.height}, *finish, fit.position_x, fit.position_y,
                                             fit.scale);
}

core::Result<void> check_pin_window_bounds(const PinView& view, const platform::PhysicalRect& rect, bool exact) {
    const auto& finish = view.presentation().finish();
    if (!finish) return core::ok();
    const auto& frame = *view.current_frame();
    return layout_pin_presentation(frame.width, frame.height, finish, desktop_rect_of(rect), pin_visible_desktop(), exact);
}

core::Result<void> resize_pin_window_to_finish_frame(PinView& view, ui::Window& window) {
    const PinSize framed = pin_framed_size(view);
    const float zoom = clamp_pin_zoom(framed.width, framed.height, view.zoom());
    const bool exact = view.presentation().exact();
    const PinSize size = scaled_pin_window_size(exact, framed.width, framed.height, zoom);
    const platform::PhysicalRect now = pin_window_rect(view, window);
    // Half the size difference moves the corner: from x 100 and width 400, a new width of 300
    // gives 150 and one of 500 gives 50, with the middle at 300 both times. The casts keep the
    // subtraction signed, since growing makes it negative.
    const platform::PhysicalRect rect{now.x + (now.width - static_cast<std::int32_t>(size.width)) / 2,
                                      now.y + (now.height - static_cast<std::int32_t>(size.height)) / 2,
                                      static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)};
    // A refusal returns here, before the zoom is stored, so zoom and window stay in step.
    BRIVANTA_TRY_VOID(check_pin_window_bounds(view, rect, exact));
    view.presentation().set_zoom(zoom);
    apply_pin_window_bounds(view, window, rect);
    return core::ok();
}

core::BilingualText pin_preview_resize_text() {
    return {"正在调整贴图尺寸以适应预览范围…", "Resizing pin to fit the preview area…"};
}

bool fit_pin_to_preview(PinView& view, ui::Window& window) {
    const auto& finish = view.presentation().finish();
    if (!finish) {
        view.mode().end_fitting();
        return false;
    }
    const bool exact = view.presentation().exact();
    const platform::PhysicalRect now = window.physical_bounds();
    const DesktopRect client = desktop_rect_of(now);
    const DesktopRect desktop = pin_visible_desktop();
    const auto& frame = *view.current_frame();
    const auto fits = layout_pin_presentation(frame.width, frame.height, finish, client, desktop, exact);
    PinPlacement& placement = view.placement();
    if (fits) {
        view.mode().end_fitting();
        placement.fit_found();
        // Only the fitting message is taken down, so another status text stays.
        if (view.status().text() == pin_preview_resize_text()) view.status().clear();
        return false;
    }
    // A closing pin shows the message too, but stays closing.
    if (!view.mode().is<PinFitting>() && !view.mode().is<PinClosing>()) start_fitting(view, window);
    const PinPlacement::FitSituation situation{now, desktop};
    // Without this, a pin that cannot fit would repeat the whole search at each render; a change
    // of the window's rectangle or of the desktop makes the situation differ and allows a new try.
    if (placement.failed_fit() == situation) return true;
    // A rectangle already accepted and on its way needs no shrink.
    if (placement.pending() && check_pin_window_bounds(view, *placement.pending(), exact)) return true;
    auto candidate = fit_pin_client_to_presentation(frame.width, frame.height, finish, client, desktop, exact);
    // Used when a candidate exists but no attempt passes the check; a missing candidate brings its
    // own error below.
    core::Error failure = core::Error::internal("显示区域变化后无法生成预算内贴图预览");
    if (candidate) {
        platform::PhysicalRect rect{candidate->x, candidate->y, static_cast<std::int32_t>(candidate->width),
                                    static_cast<std::int32_t>(candidate->height)};
        for (int attempt = 0; attempt < kFitAttempts; ++attempt) {
            const ClientFit fit = fit_finish_frame_in_client(frame.width, frame.height, finish,
                                                             static_cast<std::uint32_t>(rect.width),
                                                             static_cast<std::uint32_t>(rect.height), exact);
            if (check_pin_window_bounds(view, rect, exact)) {
                // The zoom comes from the fit in this very rectangle, so later sizing by zoom
                // starts from what the window shows.
                view.presentation().set_zoom(static_cast<float>(fit.scale));
                view.status().set(pin_preview_resize_text());
                apply_pin_window_bounds(view, window, rect);
                return true;
            }
            // The corner stays put while both sides shrink: 1000 × 500 becomes 900 × 450, then 810
            // × 405. Integer division rounds down, and a side of 1 would give 0 without the lower
            // bound.
            const platform::PhysicalRect smaller{rect.x, rect.y, std::max(1, rect.width * 9 / 10),
                                                 std::max(1, rect.height * 9 / 10)};
            // Only 1 × 1 maps to itself (a side of 2 still drops to 1), so further attempts would
            // repeat the same test.
            if (smaller == rect) break;
            rect = smaller;
        }
    } else {
        failure = std::move(candidate).error();
    }
    placement.fit_failed(situation);
    const auto reason = failure.message();
    view.status().set({"贴图预览调整失败：" + reason.zh, "Could not resize pin preview: " + reason.en});
    return true;
}

} // namespace brivanta::pin_window
