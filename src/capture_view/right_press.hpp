#pragma once

#include <cstdint>

#include "annotation/editor/editor.hpp"
#include "annotation/tool.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"

// What a right-button press on the capture window does. The view gathers the facts, this decides,
// the view carries the step out. A right press never draws: it closes what is open, backs out of
// what is being drawn, or steps back from the area.
namespace brivanta::capture_view {

struct RightPressFacts {
    bool finish_preview = false;        // the finish frame is previewed: nothing but the timer reset
    bool hidden_toolbar_menu = false;   // the hidden-toolbar menu is open
    bool overlay_menu = false;          // an overlay menu mode is shown
    bool idle_without_tool = false;     // `capture_view_is_idle_without_tool`
    bool hover_target = false;          // a window or control is hovered
    bool desktop_capture = true;
    annotation::Tool tool = annotation::Tool::Crop;
    bool area_drag = false;             // the editor's gesture is an area drag
    bool lasso_pending = false;         // a lasso is being drawn
    // The editor is idle, or holds a pending press or a polyline gesture.
    bool editor_settled = true;
    bool pending_press = false;
    bool drawing_arrow = false;
    bool drawing_polyline = false;
    bool text_edit = false;
    bool image_session = false;
    bool on_arrow_bend = false;         // within 6 window points of the focused arrow's bend
    bool has_area = false;
    bool area_inside_canvas = true;
    bool pointer_inside_area = false;
    // The hidden-toolbar menu takes the press only while the toolbar is hidden.
    bool toolbar_hidden = false;
    bool editor_idle = true;
};

enum class RightPressStep : std::uint8_t {
    nothing,             // not consumed
    consume,             // consumed, nothing else
    close_hidden_menu,
    close_overlay_menu,
    clear_hover,         // clear the hover target, cancel the pointer interaction, detect again
    end_smart_mosaic,    // end the gesture and cancel the pointer interaction
    smart_mosaic_to_edit,  // ... and select the Edit tool
    end_lasso,           // end the gesture and transient interactions, release the mouse
    lasso_to_edit,       // ... and switch to the Edit tool first
    straighten_arrow,    // straighten the focused arrow, release the mouse
    end_gesture,         // end the pending press or the arrow, release the mouse
    ensure_output_ready, // a polyline or text edit is finished through the output check
    select_edit_tool,
    open_hidden_menu,    // at the pointer
    reselect,            // context action 11
    cancel,              // context action 18
};

// The step; every press first resets the view's pending timers, and unless the hidden-toolbar menu
// is open (or the finish frame is previewed) the pending hint deadline is cleared.
RightPressStep plan_right_press(const RightPressFacts& facts);

// The focused object is an arrow with a bend (a third point) within `tolerance` of `point`, the
// bend taken where the arrow's rotation puts it.
bool arrow_bend_point_hit(const annotation::AnnotationEditor& editor, annotation::Point point, float tolerance);

// The view's facts for a right press at `pixel` (canvas pixels).
RightPressFacts capture_right_press_facts(const CaptureView& view, core::Point<std::int32_t> pixel);

// The right-button press of the capture window: plans the step from the view's facts and carries
// it out. True when the press was consumed.
bool capture_right_press(CaptureView& view, core::Point<std::int32_t> pixel, CaptureHost& host);

}  // namespace brivanta::capture_view
