/*
 * Turns edits of the selection's finish into a new style and preset on the view's output. The
 * setters wrap their arguments in a FinishCommand, and apply_selection_finish_command() runs it on
 * local copies, clamps the result and hands it to the output only if something changed. A refused
 * command therefore leaves the view as it was. Hovering a preset is kept apart in the view's
 * finish preview: it yields a look to show but does not touch the chosen style.
 */
#include "capture_view/finish_operations.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/editor/editor.hpp"

namespace brivanta::capture_view {

namespace {

using selection_finish::SelectionFinishPreset;
using settings::SelectionFinishStyle;

// Presets run from 0 to 4. This bound guards each index into the looks table, so it has to grow
// together with the table.
constexpr std::uint8_t kLastPreset = 4;

// The preset a plain style's switches name once it gained an effect.
std::uint8_t preset_of_switches(SelectionFinishStyle style) {
    // The style came by value, so setting remember here affects the inference alone and not the
    // caller's style.
    style.remember = 1;
    return static_cast<std::uint8_t>(selection_finish::infer_selection_finish_preset(style));
}

struct CommandEffect {
    SelectionFinishStyle& style;
    std::uint8_t& preset;
    const settings::PresetTable& looks;

    bool operator()(const finish_command::SelectPreset& select) const {
        if (select.preset > kLastPreset) return false;
        // Copying a whole look would overwrite remember too, so the current value is saved and put
        // back.
        const auto remember = style.remember;
        preset = select.preset;
        style = looks[preset];
        style.remember = remember;
        return true;
    }
    bool operator()(const finish_command::SetValue& set) const {
        // A radius, blur or thickness of 0 switches its part off; any other value switches it on.
        const bool on = set.value > 0;
        // Switching a part off keeps its last size: a radius of 12 set to 0 clears corner but
        // leaves corner_radius at 12. Opacity has no switch of its own; it arrives in percent, so
        // 35 is stored as 0.35.
        switch (set.kind) {
        case FinishParameterKind::CornerRadius:
            style.corner = on;
            if (on) style.corner_radius = set.value;
            break;
        case FinishParameterKind::ShadowBlur:
            style.shadow = on;
            if (on) style.shadow_blur = set.value;
            break;
        case FinishParameterKind::ShadowOpacity: style.shadow_opacity = set.value / 100.0f; break;
        case FinishParameterKind::BorderThickness:
            style.border = on;
            if (on) style.border_thickness = set.value;
            break;
        }
        return true;
    }
    bool operator()(const finish_command::BorderSide& side) const {
        style.border = 1;
        style.border_inside = side.inside;
        return true;
    }
    bool operator()(const finish_command::SetColor& set) const {
        if (set.part == 0) {
            style.shadow = 1;
            style.shadow_color = set.argb;
        } else if (set.part == 1) {
            style.border = 1;
            style.border_color = set.argb;
        } else {
            return false;
        }
        return true;
    }
    bool operator()(const finish_command::Reset&) const {
        const auto remember = style.remember;
        // Reset takes the look from get_selection_finish_preset() and not from the looks table,
        // which SelectPreset reads and which may hold a changed look.
        style = selection_finish::get_selection_finish_preset(static_cast<SelectionFinishPreset>(preset));
        style.remember = remember;
        return true;
    }
};

}  // namespace

float finish_parameter_maximum(FinishParameterKind kind) {
    switch (kind) {
    case FinishParameterKind::CornerRadius: return 60;
    case FinishParameterKind::ShadowBlur: return 48;
    case FinishParameterKind::ShadowOpacity: return 100;
    case FinishParameterKind::BorderThickness: return 8;
    }
    return 0;
}

bool selection_finish_editable(const CaptureView& view) {
    if (view.session.closing() || view.jobs.saving() || view.jobs.refresh()) return false;
    const auto& editor = view.editing.editor();
    return annotation::editor_is_calm(editor) && !editor.lasso_result && !editor.document.crop_mask;
}

bool apply_selection_finish_command(CaptureView& view, const FinishCommand& command) {
    if (!selection_finish_editable(view)) return false;
    auto style = view.output.finish_style();
    // A stored preset above 4 counts as 4, so Reset and the comparison below work with a preset in
    // range.
    auto preset = std::min(view.output.finish_preset(), kLastPreset);
    if (!std::visit(CommandEffect{style, preset, view.output.finish_looks()}, command)) return false;
    // Clamping comes before the comparison, so a command whose result is clamped back to the
    // current style reports no change.
    settings::clamp_selection_finish_style(style);
    // On preset 0, setting a shadow blur of 20 turns the shadow on, and the preset is then
    // inferred from the switches. An explicit SelectPreset is exempt, or choosing preset 0 could
    // be overruled at once.
    if (preset == 0 && !std::holds_alternative<finish_command::SelectPreset>(command)) preset = preset_of_switches(style);
    if (style == view.output.finish_style() && preset == view.output.finish_preset()) return false;
    view.output.choose_finish(style, preset);
    return true;
}

bool select_selection_finish_preset(CaptureView& view, std::uint8_t preset) {
    return apply_selection_finish_command(view, finish_command::SelectPreset{preset});
}

bool set_selection_finish_parameter(CaptureView& view, FinishParameterKind kind, float value) {
    if (!selection_finish_editable(view) || !std::isfinite(value) || value < 0 || value > finish_parameter_maximum(kind))
        return false;
    // An unchanged value skips the command but still returns true: the result says that the value
    // was acceptable, not that the style changed.
    if (value != selection_finish::selection_finish_control_value(kind, view.output.finish_style()))
        apply_selection_finish_command(view, finish_command::SetValue{kind, value});
    return true;
}

bool set_selection_finish_border_side(CaptureView& view, bool inside) {
    return apply_selection_finish_command(view, finish_command::BorderSide{inside});
}

bool set_selection_finish_color(CaptureView& view, int part, std::uint32_t argb) {
    // Has to be read before the command, which turns the switch on itself. A part other than 0
    // reads the border here, but the command refuses parts above 1 or below 0, so nothing is
    // marked for them.
    const bool was_on = (part == 0 ? view.output.finish_style().shadow : view.output.finish_style().border) != 0;
    if (!apply_selection_finish_command(view, finish_command::SetColor{part, argb})) return false;
    // The switch this edit turned on is the view's own at the next save.
    if (!was_on) view.output.mark_switch_turned_on(static_cast<std::uint8_t>(part));
    return true;
}

bool reset_selection_finish_preset(CaptureView& view) {
    return apply_selection_finish_command(view, finish_command::Reset{});
}

bool set_selection_finish_hover_preset(CaptureView& view, std::uint8_t preset, bool hovered) {
    if (preset > kLastPreset) return false;
    return view.finish_preview.hover(preset, hovered);
}

bool end_selection_finish_preview(CaptureView& view) {
    // Asked before end(), because the look depends on the hovered preset that end() clears.
    const bool shown = finish_preset_preview_look(view).has_value();
    view.finish_preview.end();
    return shown;
}

bool step_selection_finish_preset_by_wheel(CaptureView& view, float steps) {
    if (!selection_finish_editable(view) || !std::isfinite(steps) || steps == 0) return false;
    const float whole = view.finish_preview.take_wheel_steps(steps);
    if (whole == 0) return false;
    // A positive turn moves towards Raw, the first preset.
    const auto target = std::clamp(static_cast<float>(view.output.finish_preset()) - whole, 0.0f, static_cast<float>(kLastPreset));
    // From preset 3 a turn of +2 gives 1; from preset 1 it gives -1, which is clamped to 0. At
    // either end the preset may stay the same, yet the step still counts as taken.
    select_selection_finish_preset(view, static_cast<std::uint8_t>(target));
    return true;
}

std::optional<settings::SelectionFinishStyle> finish_preset_preview_look(const CaptureView& view) {
    const auto hovered = view.finish_preview.hovered();
    // The range check comes first because hovered indexes the table below. The look is then
    // clamped as the command would clamp it, so the preview matches what choosing the preset
    // gives.
    if (hovered > kLastPreset || hovered == view.output.finish_preset() || !selection_finish_editable(view)) return std::nullopt;
    auto look = view.output.finish_looks()[hovered];
    settings::clamp_selection_finish_style(look);
    return look;
}

}  // namespace brivanta::capture_view
