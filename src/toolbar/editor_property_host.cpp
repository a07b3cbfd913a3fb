/*
 * Connects the property row, its popups and the colour picker to the annotation editor through the
 * host's hooks. Commands arrive as packed words in run_word, which passes the object commands on
 * to edit_selection; styles, colours, wheel turns and typed parameters have paths of their own.
 * Handlers that edit ask the hooks for the editor on each call and give up when there is none.
 * After an edit, edited() is called before changed(); a change of popup alone calls only
 * changed(). The popup and picker kept here feed the state the row and popups are drawn from.
 */
#include "toolbar/editor_property_host.hpp"

#include <bit>
#include <cmath>
#include <utility>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/editor/wheel.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::toolbar {

std::shared_ptr<EditorPropertyHost> EditorPropertyHost::create(EditorPropertyHooks hooks) {
    // Shared ownership is required: the callbacks below use weak_from_this, which yields an empty
    // pointer for an object no shared_ptr owns, and they would then do nothing.
    return std::shared_ptr<EditorPropertyHost>(new EditorPropertyHost(std::move(hooks)));
}

// Returns false for a word without a command, a command not handled here, or an object command
// without an editor. changed() is then not called, and the caller reports the refusal.
bool EditorPropertyHost::run_word(CaptureAction word) {
    const auto command = action_command(word);
    const auto argument = action_argument(word);
    if (!command) return false;
    using enum CaptureCommand;
    switch (*command) {
        case SelectTool:
            // A refused tool shows its own message and still counts as handled, so the general
            // refusal does not replace it.
            if (auto chosen = hooks_.select_tool(static_cast<annotation::Tool>(argument & 0xFF)); !chosen)
                hooks_.show_status(chosen.error().message());
            break;
        case TogglePopup: {
            // The low byte is the popup kind and the next one its sub-index: 0x0203 means kind 3,
            // sub-index 2.
            const auto kind = static_cast<PopupKind>(argument & 0xFF);
            const auto sub_index = static_cast<std::uint8_t>(argument >> 8);
            // Asking for the popup that is already open closes it; the same kind with another
            // sub-index switches to that one.
            popup = popup_matches(popup, kind, sub_index) ? OpenPopup{} : OpenPopup{kind, sub_index};
            break;
        }
        case PickColor:
            if (auto* editor = hooks_.editor()) open_color_picker(ColorTarget::Annotation, editor->working_style.color);
            break;
        // One hook serves both directions; true means redo.
        case Undo: hooks_.undo(false); break;
        case Redo: hooks_.undo(true); break;
        default:
            if (!edit_selection(*command, word)) return false;
    }
    hooks_.changed();
    return true;
}

bool EditorPropertyHost::edit_selection(CaptureCommand command, CaptureAction word) {
    annotation::AnnotationEditor* editor = hooks_.editor();
    if (!editor) return false;
    switch (command) {
        case CaptureCommand::DeleteSelection: annotation::editor_delete_selection(*editor); break;
        case CaptureCommand::ClearAll: annotation::editor_clear_objects(*editor); break;
        case CaptureCommand::Duplicate: annotation::editor_duplicate_selection(*editor); break;
        case CaptureCommand::GroupObjects: annotation::editor_group(*editor, true); break;
        case CaptureCommand::UngroupObjects: annotation::editor_group(*editor, false); break;
        case CaptureCommand::EnterGroup: annotation::editor_enter_group(*editor); break;
        case CaptureCommand::ExitGroup: annotation::editor_leave_group(*editor); break;
        case CaptureCommand::RootGroup: annotation::editor_leave_all_groups(*editor); break;
        // The angle rides in the word's high half.
        case CaptureCommand::RotateSelection:
            // The bits are reinterpreted, not converted: 45.0f travels as 0x42340000, which a
            // numeric cast would turn into 1110704128.
            annotation::editor_rotate_selection(*editor, std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32)));
            break;
        case CaptureCommand::BringToFront: annotation::editor_arrange(*editor, true); break;
        case CaptureCommand::SendToBack: annotation::editor_arrange(*editor, false); break;
        default: return false;
    }
    // Only edited() is called here, because run_word calls changed() for every handled command.
    hooks_.edited();
    return true;
}

// Takes a complete style, so callers start from a copy of working_style and change just the fields
// they mean to.
void EditorPropertyHost::apply_style(const annotation::AnnotationStyle& style) {
    annotation::AnnotationEditor* editor = hooks_.editor();
    if (!editor) return;
    annotation::editor_apply_style(*editor, style);
    hooks_.edited();
    hooks_.changed();
}

void EditorPropertyHost::apply_color(ColorTarget target, std::uint32_t colour) {
    annotation::AnnotationEditor* editor = hooks_.editor();
    if (!editor) return;
    auto style = editor->working_style;
    switch (target) {
        case ColorTarget::Annotation:
            // The annotation colour has its own editor operation and reports the edit itself; it
            // returns so that apply_style does not run as well.
            annotation::editor_apply_color(*editor, colour & 0xFFFFFF);
            hooks_.edited();
            hooks_.changed();
            return;
        case ColorTarget::TextOutline: style.text.outline_color = colour & 0xFFFFFF; break;
        case ColorTarget::TextBackground: style.text.background_color = colour & 0xFFFFFF; break;
        // The finish colours belong to the capture window's finish rail alone.
        case ColorTarget::FinishBorder:
        case ColorTarget::FinishShadow: return;
    }
    apply_style(style);
}

void EditorPropertyHost::open_color_picker(ColorTarget target, std::uint32_t colour) {
    ColorPickerEvents events;
    // The host owns the picker and the picker owns these events, so a strong reference here would
    // keep both alive for good.
    events.apply = [weak = weak_from_this()](ColorTarget applied, std::uint32_t picked) {
        auto self = weak.lock();
        if (!self) return;
        self->apply_color(applied, picked);
        // Cleared only while the picker's popup is the open one, so a popup opened in the meantime
        // stays. The changed() below is needed although apply_color may have called it already,
        // because the popup closes after that.
        if (self->popup.kind == PopupKind::CustomColor) self->popup = {};
        self->hooks_.changed();
    };
    events.cancelled = [weak = weak_from_this()](ColorTarget) {
        auto self = weak.lock();
        if (!self) return;
        if (self->popup.kind == PopupKind::CustomColor) self->popup = {};
        self->hooks_.changed();
    };
    picker = ColorPicker::create(target, colour & 0xFFFFFF, std::move(events), {});
    // The sub-index carries the target, the same pair color_target_anchor_id uses to find the
    // anchor.
    popup = {PopupKind::CustomColor, static_cast<std::uint8_t>(target)};
    hooks_.changed();
}

void EditorPropertyHost::wheel_adjust(WheelAdjustment adjustment, float notches) {
    annotation::AnnotationEditor* editor = hooks_.editor();
    // An infinite or NaN amount must not reach the carry, as every later sum would stay
    // non-finite.
    if (!editor || adjustment == WheelAdjustment::Nothing || !std::isfinite(notches)) return;
    // Touchpads and fine wheels send fractions of a notch, which add up here until a whole step is
    // reached. Three turns of 0.4 reach 1.2, giving one step with 0.2 left over. Truncating
    // towards zero treats both directions alike: -1.5 gives -1 and leaves -0.5.
    wheel_carry_ += notches;
    const auto steps = static_cast<std::int32_t>(std::trunc(wheel_carry_));
    if (steps == 0) return;
    wheel_carry_ -= static_cast<float>(steps);
    // The pointer is over the row, not over the image: no object lies under it.
    const annotation::PixelPoint outside{-1'000'000, -1'000'000};
    // The cast relies on WheelAdjustment and StyleStepKind having matching numeric values, so the
    // two enums must change together. The hooks are called only when the editor reports a change.
    if (annotation::editor_wheel_adjust(*editor, static_cast<annotation::StyleStepKind>(adjustment), steps, std::nullopt,
                                        outside, 0)) {
        hooks_.edited();
        hooks_.changed();
    }
}

PropertyRowEvents EditorPropertyHost::row_events() {
    std::weak_ptr<EditorPropertyHost> weak = weak_from_this();
    // Wraps a function taking the host into a callback that holds it weakly and does nothing once
    // the host is gone.
    const auto with = [weak](auto fn) {
        return [weak, fn](auto&&... args) {
            if (auto self = weak.lock()) fn(*self, std::forward<decltype(args)>(args)...);
        };
    };
    PropertyRowEvents events;
    events.run = with([](EditorPropertyHost& s, CaptureAction word) {
        if (!s.run_word(word)) {
            s.hooks_.show_status(s.hooks_.unoffered);
            // run_word returned before its own changed(), so the status message needs this one.
            s.hooks_.changed();
        }
    });
    events.apply_style = with([](EditorPropertyHost& s, const annotation::AnnotationStyle& style) { s.apply_style(style); });
    events.wheel = with([](EditorPropertyHost& s, WheelAdjustment a, float notches) { s.wheel_adjust(a, notches); });
    // The result can be dropped, since a refused tool has already shown its message in run_word.
    events.switch_tool = with([](EditorPropertyHost& s, annotation::Tool chosen) { (void)s.run_word(select_tool_action(chosen)); });
    events.set_highlighter_straight = with([](EditorPropertyHost& s, bool straight) {
        if (auto* editor = s.hooks_.editor()) {
            auto style = editor->working_style;
            style.highlighter_shape = straight ? annotation::HighlighterShape::Line : annotation::HighlighterShape::Freehand;
            s.apply_style(style);
        }
    });
    events.open_color_picker = with([](EditorPropertyHost& s) {
        if (auto* editor = s.hooks_.editor()) s.open_color_picker(ColorTarget::Annotation, editor->working_style.color);
    });
    events.icons = embedded_icons();
    return events;
}

PropertyRowState EditorPropertyHost::row_state(const annotation::AnnotationEditor& editor, bool light) const {
    return editor_property_row_state(editor, popup, light, registry);
}

PropertyPopupState EditorPropertyHost::popup_state(const annotation::AnnotationEditor& editor, bool light) const {
    // Built on row_state, so the row and the popup agree on the open popup and the registry. The
    // picker is added here because the editor does not hold it.
    auto state = editor_property_popup_state(editor, row_state(editor, light));
    state.picker = picker;
    return state;
}

PropertyPopupEvents EditorPropertyHost::popup_events() {
    std::weak_ptr<EditorPropertyHost> weak = weak_from_this();
    PropertyPopupEvents events;
    events.row = row_events();
    events.apply_color = [weak](std::uint32_t colour) {
        if (auto self = weak.lock()) self->apply_color(ColorTarget::Annotation, colour);
    };
    events.open_color_picker = [weak](ColorTarget target, std::uint32_t colour) {
        if (auto self = weak.lock()) self->open_color_picker(target, colour);
    };
    events.parameter.registry = registry;
    // A committed value is one history step for the selected objects (a radius through the
    // editor's radius edits, its four corners included).
    events.parameter.host.apply = [weak](const parameter_control::ParameterSpec& spec, float value, const auto&,
                                         const auto&, const auto& corners) -> parameter_control::ApplyOutcome {
        auto self = weak.lock();
        annotation::AnnotationEditor* editor = self ? self->hooks_.editor() : nullptr;
        // Without a host or an editor the commit is refused with no message to show.
        if (!editor) return {false, std::nullopt};
        const auto applied = apply_parameter_commit(*editor, spec, value, corners);
        if (!applied) return {false, applied.error().message()};
        // A commit can succeed with false, meaning nothing changed; the hooks then stay quiet, but
        // the outcome is still a success.
        if (*applied) {
            self->hooks_.edited();
            self->hooks_.changed();
        }
        return {true, std::nullopt};
    };
    events.parameter.host.closed = [weak](PopupKind, std::uint8_t) {
        auto self = weak.lock();
        if (!self) return;
        self->popup = {};
        self->hooks_.changed();
    };
    return events;
}

}  // namespace brivanta::toolbar
