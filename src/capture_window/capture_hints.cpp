/*
 * Turns the state of the capture view into input for the canvas module's small overlays. The card
 * and the chip exclude each other: both look at the status text and at the two awaited clicks, the
 * card refusing when one is present and the chip requiring one. Both hand over canvas pixels
 * together with the scale factor, while the help's monitor is divided by the scale here.
 */
#include "capture_window/capture_hints.hpp"

#include <algorithm>
#include <variant>

#include "canvas/capture_hints.hpp"
#include "capture_view/capture_help_context.hpp"
#include "settings/quick_action_recipe.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::CaptureView;

core::RectF to_f(const image::PixelRect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width), static_cast<float>(r.height)};
}

// The capture's current screen, physical pixels (one canvas pixel each).
image::PixelRect current_screen(const CaptureView& view) {
    // An index outside the list, as with an empty list, makes the whole canvas stand in for the
    // screen.
    return view.frozen.screen_index() < view.frozen.screens().size() ? view.frozen.screens()[view.frozen.screen_index()] : capture_view::canvas_rect(view);
}

core::PointF pointer_of(const CaptureView& view) {
    return {static_cast<float>(view.pointer.position().x), static_cast<float>(view.pointer.position().y)};
}

bool arrow_waits_for_end(const CaptureView& view) {
    return std::holds_alternative<annotation::ArrowSecondClickGesture>(view.editing.editor().gesture);
}

bool polyline_placed(const CaptureView& view) {
    return std::holds_alternative<annotation::PolylineGesture>(view.editing.editor().gesture);
}

}  // namespace

std::optional<ui::Element> capture_hint_card(const CaptureView& view) {
    // The card helps the first steps: it goes once an area exists or is being drawn, and gives way
    // to the chip while a status text or an awaited click is shown.
    if (view.session.closing() || view.jobs.refresh() || view.editing.editor().area || view.pointer_press.active() || view.popup.is_open() ||
        !view.output.status_message().empty() || arrow_waits_for_end(view) || polyline_placed(view) ||
        !capture_view::shortcut_hints_visible(view.switches.key_hints_setting())) {
        return std::nullopt;
    }
    canvas::HintCardInput input;
    input.placement.monitor = to_f(current_screen(view));
    input.placement.scale_factor = view.session.scale_factor();
    input.placement.pointer = pointer_of(view);
    if (view.selection.hover_target()) input.placement.hover = to_f(*view.selection.hover_target());
    // The placement flag and the text are set together, so the placement knows of the extra line
    // exactly when there is one.
    if (view.quick.recipe()) {
        input.placement.quick_action = true;
        input.quick_action_text = settings::format_quick_action_summary(*view.quick.recipe());
    }
    input.light_theme = view.switches.light_appearance();
    return canvas::hint_card(input);
}

std::optional<ui::Element> capture_status_chip(const CaptureView& view) {
    if (view.session.closing()) return std::nullopt;
    canvas::StatusChipInput input;
    input.status = view.output.status_message();
    input.arrow_waits_for_end = arrow_waits_for_end(view);
    input.polyline = polyline_placed(view);
    // Tests the three inputs just filled; the rest is worked out only when there is something to
    // show.
    if (input.status.empty() && !input.arrow_waits_for_end && !input.polyline) return std::nullopt;
    // An empty screen list still counts as one screen.
    input.screen_count = std::max<std::size_t>(view.frozen.screens().size(), 1);
    input.monitor = to_f(current_screen(view));
    input.scale_factor = view.session.scale_factor();
    input.pointer = pointer_of(view);
    if (const auto area = capture_view::selection_rect(view)) input.selection = to_f(*area);
    input.light_theme = view.switches.light_appearance();
    return canvas::status_chip(input);
}

ui::Bounds capture_help_monitor(const CaptureView& view) {
    auto point = view.pointer.position();
    if (const auto area = capture_view::selection_rect(view)) {
        // The centre in whole canvas pixels, with halves cut off: an area at x 100 and 301 wide
        // gives 100 + 150 = 250.
        point = {static_cast<std::int32_t>(area->x + area->width / 2), static_cast<std::int32_t>(area->y + area->height / 2)};
    }
    const auto index = capture_view::screen_index_at(view, point);
    // When no screen holds the point, the current screen is used, so the caller gets a rectangle
    // either way.
    const auto screen = index ? view.frozen.screens()[*index] : current_screen(view);
    // A scale of zero or less counts as 1 to keep the division defined. At 1.5, a screen at x 1920
    // and 2880 wide becomes one at 1280 and 1920 wide.
    const float s = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0f;
    return {{static_cast<float>(screen.x) / s, static_cast<float>(screen.y) / s},
            {static_cast<float>(screen.width) / s, static_cast<float>(screen.height) / s}};
}

}  // namespace brivanta::capture_window
