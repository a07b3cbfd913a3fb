/*
 * Adapts a capture view to the interface the finish rail works with. Reads go to the view on every
 * call, so no copy of its finish state can grow old here; just the parameter switch and the
 * element points are held by the rail object. Most edits pass to a capture_view operation whose
 * result decides whether a redraw is asked for. The view is held by reference and must outlive
 * this object.
 */
#include "capture_window/finish_rail_host.hpp"

#include "capture_view/finish_operations.hpp"
#include "capture_window/save_panel_fields.hpp"
#include "capture_window/selection_finish.hpp"
#include "toolbar/popup_kind.hpp"

namespace brivanta::capture_window {

CaptureFinishRail::CaptureFinishRail(capture_view::CaptureView& view, FinishRailActions actions)
    : view_(view), actions_(std::move(actions)) {}

// Asks for a redraw even when the value stays the same.
void CaptureFinishRail::show_finish_parameters(bool shown) {
    parameters_shown_ = shown;
    changed(true);
}

void CaptureFinishRail::changed(bool redraw) {
    // The callbacks are optional, and calling an empty std::function throws, hence the test before
    // each use.
    if (redraw && actions_.redraw) actions_.redraw();
}

SelectionFinishStyle CaptureFinishRail::finish_style() const {
    auto style = view_.output.finish_style();
    // Callers get a clamped copy. set_finish_parameter compares against this same form, so the
    // `expected` passed there should come from here.
    return selection_finish::copy_clamped_selection_finish_style(style);
}

CaptureFinishRail::ParameterAnswer CaptureFinishRail::set_finish_parameter(save_panel::FinishParameterKind kind,
                                                                           float value,
                                                                           const SelectionFinishStyle& expected) {
    const auto current = finish_style();
    // An edit based on an outdated style is turned away before anything is written, and the answer
    // carries the current style so that the caller can catch up.
    if (current != expected) return {Answer::stale, current};
    // A control left over from a closed popup, or the opacity of a shadow that is off, edits nothing.
    if (!view_.popup.is(toolbar::PopupKind::Finish) ||
        (kind == save_panel::FinishParameterKind::ShadowOpacity && !current.shadow))
        return {Answer::refused, current};
    if (!capture_view::set_selection_finish_parameter(view_, kind, value)) return {Answer::refused, current};
    changed(true);
    // The style is read again after the edit, so the answer shows what the view now holds,
    // clamped, which may differ from `value`.
    return {Answer::applied, finish_style()};
}

void CaptureFinishRail::focus_host(ui::Window& window) {
    if (actions_.focus_canvas) actions_.focus_canvas(window);
}

save_panel::SelectionLookTable CaptureFinishRail::finish_looks() const { return view_.output.finish_looks(); }
std::uint8_t CaptureFinishRail::finish_preset() const { return view_.output.finish_preset(); }
bool CaptureFinishRail::finish_editable() const { return capture_view::selection_finish_editable(view_); }
bool CaptureFinishRail::light_theme() const { return view_.switches.light_appearance(); }

SelectionFinishStyle CaptureFinishRail::effective_finish_style() const {
    // This window always holds a plain desktop capture.
    return effective_selection_finish_style(view_.output.finish_style(), FinishContext::Capture);
}

save_panel::TextFieldFactory CaptureFinishRail::text_fields() const {
    return save_panel_text_fields(view_.switches.light_appearance());
}

void CaptureFinishRail::select_finish_preset(std::uint8_t preset) {
    changed(capture_view::select_selection_finish_preset(view_, preset));
}

// Both entering and leaving a preset come through here, told apart by `hovered`.
void CaptureFinishRail::set_finish_hover_preset(std::uint8_t preset, bool hovered) {
    changed(capture_view::set_selection_finish_hover_preset(view_, preset, hovered));
}

void CaptureFinishRail::step_finish_preset_by_wheel(const ui::ScrollWheelEvent& event) {
    // The event is reduced to wheel notches first; the view's operation never sees the raw scroll
    // event.
    changed(capture_view::step_selection_finish_preset_by_wheel(view_, ui::wheel_notches(event)));
}

void CaptureFinishRail::reset_finish_preset() { changed(capture_view::reset_selection_finish_preset(view_)); }

void CaptureFinishRail::set_finish_border_side(bool inside) {
    changed(capture_view::set_selection_finish_border_side(view_, inside));
}

void CaptureFinishRail::set_finish_color(int part, std::uint32_t argb) {
    changed(capture_view::set_selection_finish_color(view_, part, argb));
}

void CaptureFinishRail::open_finish_color_dialog(int target, std::uint32_t argb, ui::Window&) {
    // While the finish is not editable the request is dropped silently.
    if (actions_.open_color_dialog && capture_view::selection_finish_editable(view_))
        actions_.open_color_dialog(target, argb);
}

void CaptureFinishRail::close_finish_popup(ui::Window& window) {
    // The popup is closed before the focus moves to the canvas, and the focus moves even when no
    // close action was given.
    if (actions_.close_popup) actions_.close_popup();
    focus_host(window);
}

}  // namespace brivanta::capture_window
