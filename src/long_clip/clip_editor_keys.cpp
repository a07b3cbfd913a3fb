/*
 * Decides, in a fixed order, whether a key belongs to the annotation editor. An open text edit
 * comes first, then Escape and Enter for work in progress, then the chords left to the window, the
 * tool keys and finally the editing commands. The order matters because an earlier test hides the
 * key from the later ones. The outcome also tells the window when a gesture or group ended and its
 * pointer interaction has to end too.
 */
#include "long_clip/clip_editor_keys.hpp"

#include <variant>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/text_edit.hpp"

namespace brivanta::long_clip {
namespace {

using annotation::KeyModifiers;

bool none(const KeyModifiers& m) { return !m.control && !m.alt && !m.shift && !m.platform && !m.function; }
bool exactly(const KeyModifiers& m, bool control, bool alt, bool shift) {
    return m.control == control && m.alt == alt && m.shift == shift && !m.platform && !m.function;
}

bool drawing_polyline(const annotation::AnnotationEditor& e) {
    return std::holds_alternative<annotation::PolylineGesture>(e.gesture) ||
           std::holds_alternative<annotation::ArrowSecondClickGesture>(e.gesture);
}

// The open text edit and the pending gesture become steps before a command that works on the
// whole document; false while a local fill still waits for its fill.
bool output_ready(annotation::AnnotationEditor& e) {
    // The gesture goes first: when it can't be committed yet, the text edit is left open and
    // untouched.
    if (!annotation::editor_commit_gesture(e)) return false;
    if (e.text_edit) annotation::editor_commit_text_edit(e);
    return true;
}

// Nothing else holds the editor: no pointer drag, no text edit, no lasso outline, no gesture.
bool idle(const LongClipView& view, const ClipEditorKeyHost& host) {
    const annotation::AnnotationEditor& e = view.editor;
    return !host.pointer_held && !view.state.gesture && !e.text_edit && !e.lasso_result && !e.crop_rect &&
           std::holds_alternative<std::monostate>(e.gesture) && !annotation::editor_pending_local_fill(e);
}

constexpr ClipEditorKeyOutcome kHandled{true, false};
constexpr ClipEditorKeyOutcome kPassed{false, false};

// The command keys, tested in order; "exactly" means no other modifier.
ClipEditorKeyOutcome command_key(annotation::AnnotationEditor& e, const std::string& k, const KeyModifiers& m) {
    // A matching chord counts as handled whatever the editor does with it, so Delete with nothing
    // selected still doesn't reach the clip keys.
    if (k == "delete" && none(m)) annotation::editor_delete_selection(e);
    else if (k == "delete" && exactly(m, false, false, true)) annotation::editor_clear_objects(e);
    else if (k == "d" && exactly(m, true, false, false)) annotation::editor_duplicate_selection(e);
    else if (k == "f2" && none(m)) annotation::editor_open_selected_text(e);
    else if (k == "g" && exactly(m, true, false, false)) (void)annotation::editor_group(e, true);
    else if (k == "g" && exactly(m, true, false, true)) (void)annotation::editor_group(e, false);
    else if ((k == "]" || k == "[") && exactly(m, false, true, false)) annotation::editor_rotate_selection(e, k == "]" ? 15.0f : -15.0f);
    else if ((k == "]" || k == "[") && exactly(m, true, false, false)) annotation::editor_arrange(e, k == "]");
    else return kPassed;
    return kHandled;
}

}  // namespace

ClipEditorKeyOutcome clip_editor_key(LongClipView& view, const ClipEditorKey& key, const ClipEditorKeyHost& host) {
    annotation::AnnotationEditor& e = view.editor;
    const std::string& k = key.key;
    const KeyModifiers& m = key.modifiers;
    const bool escape = k == "escape" && none(m);
    const bool in_group = !annotation::editor_current_scope(e).empty();
    // A drag over an open text edit keeps its keys until it ends.
    if (e.text_edit && host.pointer_held) return kPassed;
    if (e.text_edit) {
        // Ctrl+S reaches the window's save binding; everything else is typing.
        if (k == "s" && exactly(m, true, false, false)) return kPassed;
        // Without a callback the key counts as not taken and goes on to the other bindings.
        return {host.text_key && host.text_key(), false};
    }
    // Tested before palettes and groups, so one Escape gives up one level at a time.
    if (escape && !std::holds_alternative<std::monostate>(e.gesture)) {
        (void)annotation::editor_end_gesture(e);
        return {true, true};
    }
    // Only inside an entered group is the popup closed here; elsewhere Escape is passed on with
    // the popup still open.
    if (escape && in_group && view.state.open_popup != kNoClipPopup) {
        view.state.open_popup = kNoClipPopup;
        return kHandled;
    }
    // When the editor reports that no group was left, the key runs on through the tests below.
    if (escape && in_group && idle(view, host)) {
        if (annotation::editor_leave_group(e)) {
            annotation::editor_close_watermark_input(e);
            view.status.reset();
            return {true, true};
        }
    }
    // Enter is taken even when the commit has to wait, but the pointer is released only once the
    // commit went through.
    if (k == "enter" && none(m) && drawing_polyline(e)) {
        if (output_ready(e)) return {true, true};
        return kHandled;
    }
    // Shift and Alt are not looked at, so Ctrl+Shift+Z is passed on as well; it stands before the
    // tool keys so that they can't claim these letters.
    if (m.control && (k == "c" || k == "s" || k == "z" || k == "y")) return kPassed;
    if (host.tool_key && host.tool_key()) return kHandled;
    if (const ClipEditorKeyOutcome command = command_key(e, k, m); command.handled) return command;
    if (k == "a" && exactly(m, true, false, false)) {
        if (output_ready(e)) annotation::editor_select_all(e);
        return kHandled;
    }
    // Taken only when a node was really deleted; otherwise Backspace stays available to later
    // bindings.
    if (k == "backspace" && none(m)) return {annotation::editor_delete_node(e), false};
    // Shift is allowed here because it sets the step: Shift+Left nudges by (-10, 0), plain Left by
    // (-1, 0).
    if ((k == "left" || k == "right" || k == "up" || k == "down") && !m.control && !m.alt && !m.platform && !m.function) {
        const float step = m.shift ? 10.0f : 1.0f;
        const float dx = k == "left" ? -step : k == "right" ? step : 0;
        const float dy = k == "up" ? -step : k == "down" ? step : 0;
        annotation::editor_nudge_selection(e, dx, dy);
        return kHandled;
    }
    return kPassed;
}

}  // namespace brivanta::long_clip
