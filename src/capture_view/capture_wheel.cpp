/*
 * Sends one wheel event to the hovered window's control layers, to the area's size or to a style
 * value. The view's gates come first, then the presence of a usable area, then the target under
 * the pointer. Part notches collect in `view.wheel` for one target at a time, and the paths that
 * find the wheel blocked or without a target reset it, so that leftovers do not reach a later
 * gesture.
 */
#include "capture_view/capture_wheel.hpp"

#include <variant>

#include "annotation/editor/wheel.hpp"
#include "area_selection/area.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/state/view_gates.hpp"
#include "capture_view/wheel_steps.hpp"

namespace brivanta::capture_view {

namespace {

using annotation::StyleStepKind;

// Steps the style target under the wheel: the current tool's value, or the focused object's, as
// one history step per wheel gesture.
bool wheel_style_target(CaptureView& view, std::uint8_t target, const CaptureWheel& wheel,
                        std::chrono::steady_clock::time_point now) {
    // Returning before the accumulation means that notches turned during a save or a recognition
    // are not counted.
    if (view.jobs.saving() || view.jobs.recognising()) return false;
    const auto steps = accumulate_wheel_steps(view.wheel, target, wheel.notches, now);
    // The smart redaction's own style comes with its controller; its blocks are not stepped here.
    if (view.editing.editor().tool == annotation::Tool::SmartMosaic) return false;
    const annotation::PixelPoint pointer{wheel.pixel.x, wheel.pixel.y};
    // The caller has already taken out the area and none targets, so the cast gives a style kind.
    if (!annotation::editor_wheel_adjust(view.editing.writable_editor(), static_cast<StyleStepKind>(target), steps.whole, steps.gesture,
                                         pointer, capture_hit_tolerance(view))) {
        return false;
    }
    // The cached scene still shows the old value and has to be rebuilt.
    view.scene.invalidate();
    return true;
}

}  // namespace

std::uint8_t wheel_target_at_pointer(const annotation::AnnotationEditor& editor, core::Point<std::int32_t> pixel,
                                     bool shift, bool ctrl, bool drag_busy, bool input_busy) {
    const auto& canvas = editor.canvas;
    if (canvas.width == 0 || canvas.height == 0 || !area_selection::contains(canvas, pixel)) return kWheelTargetNone;
    if (!editor.area || !annotation::area_fits_canvas(*editor.area, canvas) || !area_selection::contains(*editor.area, pixel)) {
        return kWheelTargetNone;
    }
    const auto own = annotation::editor_wheel_target(editor, shift, ctrl);
    // A style target wins even during a drag or while input is busy; those two flags only hold
    // back the area target below.
    if (own != StyleStepKind::Area && own != StyleStepKind::None) return static_cast<std::uint8_t>(own);
    const bool idle = std::holds_alternative<std::monostate>(editor.gesture) && !editor.text_edit;
    if (!shift && !ctrl && !drag_busy && !input_busy && idle) return kWheelTargetArea;
    return kWheelTargetNone;
}

bool capture_view_scroll_wheel(CaptureView& view, const CaptureWheel& wheel, std::chrono::steady_clock::time_point now,
                               CaptureHost& host) {
    if (view.jobs.refresh() || wheel_blocked(view)) {
        view.wheel.reset();
        return false;
    }
    // Done before the target is chosen, so the view's pointer agrees with the position of this
    // event.
    view.pointer.move_to(wheel.pixel);
    if (!selection_rect(view)) {
        // Before an area the wheel walks into and out of the controls of the hovered window.
        if (view.wheel.target() == kWheelTargetArea) view.wheel.reset();
        if (!host.step_control_layer(wheel.notches)) return false;
        view.wheel.reset();
        return true;
    }
    const auto& m = wheel.modifiers;
    const auto target = wheel_target_at_pointer(view.editing.editor(), wheel.pixel, m.shift, m.control, pointer_held(view),
                                                view.input_holds.keyboard_elsewhere());
    if (target == kWheelTargetNone) {
        view.wheel.reset();
        return false;
    }
    if (target != kWheelTargetArea) return wheel_style_target(view, target, wheel, now);
    const auto steps = accumulate_wheel_steps(view.wheel, kWheelTargetArea, wheel.notches, now);
    // Two events of 0.5 notch in one gesture add up to one step: the first gives 0 and returns
    // false, the second grows the area by 1.
    return steps.whole != 0 && annotation::editor_grow_area(view.editing.writable_editor(), steps.whole);
}

}  // namespace brivanta::capture_view
