/*
 * Builds the capture window's record from the host's input and offers the basic operations on it.
 * The frozen layers are opened first, because the canvas size, the check of the initial area and
 * the pointer's start are read from them. The selection has no copy of its own: it is the editor's
 * area, written by `set_selection` and checked against the canvas each time `selection_rect` reads
 * it. The cancelling functions differ in reach, from forgetting clicks to ending interactions and
 * releasing the pointer.
 */
#include "capture_view/capture_view.hpp"

#include <algorithm>

#include "annotation/editor/operations.hpp"
#include "area_selection/screen_choice.hpp"
#include "capture_view/capture_host.hpp"
#include "settings/config_recovery.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_view {

namespace {

// The corner goes from unsigned to signed; `selection_rect` makes the opposite conversion.
annotation::EditorRect editor_rect(const PixelRect& rect) {
    return {static_cast<std::int32_t>(rect.x), static_cast<std::int32_t>(rect.y), rect.width, rect.height};
}

}  // namespace

std::uint32_t canvas_width(const CaptureView& view) { return view.frozen.source().canvas.width; }
std::uint32_t canvas_height(const CaptureView& view) { return view.frozen.source().canvas.height; }
PixelRect canvas_rect(const CaptureView& view) { return {0, 0, canvas_width(view), canvas_height(view)}; }

CaptureView new_capture_view(CaptureViewInput input) {
    CaptureView view;
    view.frozen.open(std::move(input.source), std::move(input.screens), input.screen_index, std::move(input.cursor_overlay),
                      input.desktop_origin);
    const auto canvas = canvas_rect(view);
    std::optional<annotation::EditorRect> area;
    // An initial area that does not fit the canvas is dropped, not cut to size, and the view then
    // starts without a selection.
    if (input.initial_area && core::fits_within(*input.initial_area, canvas.width, canvas.height)) {
        area = editor_rect(*input.initial_area);
    }
    view.editing.writable_editor() = annotation::new_annotation_editor(editor_rect(canvas), area);

    // A reference into `input`, which stays valid because the moves below take other members and
    // leave `settings` in place.
    const auto& settings = input.settings;
    view.switches.load(settings, std::move(input.settings_places));
    view.frozen.set_include_cursor(settings.include_cursor);
    view.recognition.set_profile(settings.ocr_profile == settings::OcrProfile::small ? ocr::OcrProfile::Small : ocr::OcrProfile::Tiny);
    view.switches.trace_pin_handoffs(input.pin_handoff_qa);
    view.quick.set_recipe(input.quick_action);
    // The preset index is capped at 4, so a value of 9 is loaded as 4.
    view.output.load_finish(input.finish_style, input.finish_looks, std::min<std::uint8_t>(input.finish_preset, 4));
    auto& memory = input.style_memory;
    view.editing.set_style_data_dir(std::move(memory.data_dir));
    view.editing.set_selection_style_record(memory.selection_style_record);
    view.editing.set_tool_preset_form(std::move(memory.tool_form));
    // The tools draw with the styles remembered from earlier captures.
    view.editing.remember_tool_presets(std::move(memory.tool_presets));

    // The pointer starts at the centre of the start screen, halves rounded down.
    if (view.frozen.screen_index() < view.frozen.screens().size()) {
        const auto& screen = view.frozen.screens()[view.frozen.screen_index()];
        // For a screen at x 1920 with width 1365 the pointer starts at 1920 + 682 = 2602. When the
        // screen index is out of range this step is skipped and the pointer keeps its initial
        // position.
        view.pointer.move_to({static_cast<std::int32_t>(screen.x + screen.width / 2),
                              static_cast<std::int32_t>(screen.y + screen.height / 2)});
    }
    view.session.hold(std::move(input.session_lock));
    view.session.set_window_list(std::move(input.window_list));
    // Damaged settings files that the loaders set aside or could not read are told here once, in
    // the order they were found; a later view of the process finds none left.
    for (const auto& notice : settings::take_store_recovery_notices()) {
        view.output.append_status_notice(notice);
    }
    return view;
}

std::optional<PixelRect> selection_rect(const CaptureView& view) {
    const auto& area = view.editing.editor().area;
    // Negative corners must be refused before the cast below, which would turn -1 into 4294967295.
    if (!area || area->x < 0 || area->y < 0) return std::nullopt;
    const PixelRect rect{static_cast<std::uint32_t>(area->x), static_cast<std::uint32_t>(area->y), area->width, area->height};
    if (!core::fits_within(rect, canvas_width(view), canvas_height(view))) return std::nullopt;
    return rect;
}

// The rectangle is handed on without a check against the canvas; that check happens when
// `selection_rect` reads the area. The SmartMosaic tool takes the change through its own update,
// while the other tools go through the editor's reset for a new area.
void set_selection(CaptureView& view, std::optional<PixelRect> area) {
    std::optional<annotation::EditorRect> rect;
    if (area) rect = editor_rect(*area);
    if (view.editing.editor().tool == annotation::Tool::SmartMosaic) {
        annotation::editor_update_smart_mosaic_area(view.editing.writable_editor(), rect);
    } else {
        annotation::editor_reset_for_area(view.editing.writable_editor(), rect);
    }
}

std::optional<std::size_t> screen_index_at(const CaptureView& view, core::Point<std::int32_t> point) {
    return area_selection::screen_at(view.frozen.screens(), point);
}

// Dropping the text press means a later release no longer places a caret for it. The window's
// pointer capture is not touched here, so a caller that may hold it must release it as well, as
// the text press functions do.
void capture_view_cancel_transient(CaptureView& view) {
    view.pointer.drop_text_press();
    view.replay.drop_first_surface_press();
    // The armed press is gone; a click kept from before still pairs with the next press.
    view.editing.cancel_click_arm();
    view.pointer_press.end();
    view.nudge.end_interaction();
    view.pointer.end_caret_drag();
    view.selection.end_radius_drag();
    view.pointer.end_pen_stroke();
}

// A running press or caret drag is left alone, which is why the double click on a word ends those
// two itself.
void reset_capture_view_timers(CaptureView& view) {
    view.editing.forget_clicks();
    view.replay.drop_first_surface_press();
}

void capture_view_cancel_pointer(CaptureView& view, CaptureHost& host) {
    // Part of a notch collected before the cancel would otherwise count towards the next wheel
    // movement.
    view.wheel.reset();
    capture_view_cancel_transient(view);
    host.release_pointer_capture();
}

void set_status(CaptureView& view, const core::BilingualText& text) {
    view.output.set_status_message(settings::pick_ui_text_pair(text));
}

}  // namespace brivanta::capture_view
