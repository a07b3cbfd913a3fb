/*
 * Two routes lead from the pointer to the caret and anchor kept in `view.pointer`. A press inside
 * the open edit sets them at once and starts a drag, which later moves extend and the release
 * ends. A Text tool press on an existing object opens that object's edit, is held in the pointer
 * state, and sets them only at the release. Both routes turn a pixel into a text offset through
 * the layout of the edited object at the session's scale factor.
 */
#include "capture_view/capture_text_press.hpp"

#include <cstdlib>
#include <utility>
#include <variant>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/outline.hpp"
#include "annotation/text/edit_boundary.hpp"

namespace brivanta::capture_view {

namespace {

// Canvas pixels and document points share origin and scale here, so only the number type changes.
annotation::Point document_point(core::Point<std::int32_t> p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Shift is left out on purpose of the test, so a Shift press still counts as plain for the Text
// tool.
bool ctrl_alt_win_fn(const ui::Modifiers& m) { return m.control || m.alt || m.platform || m.function; }

// The text offset under a document point in the open edit's object; none without a layout.
std::optional<std::size_t> offset_under(const CaptureView& view, annotation::Point point) {
    // Reads `text_edit` without a check, so the caller must have made sure that an edit is open.
    const auto& edited = view.editing.editor().text_edit->object;
    annotation::TextPress at;
    at.point = point;
    // The same point stands for press and release because a position is wanted, not a range; only
    // the caret end of the answer is used.
    const auto placed = annotation::text_selection_from_pointer({view.session.scale_factor(), std::nullopt}, edited, at, point);
    if (!placed) return std::nullopt;
    return placed->caret;
}

// The press record still describes the editor: same tool, area, scope, revision and object,
// and nothing else going on.
bool text_press_still_valid(const annotation::AnnotationEditor& editor, const annotation::TextPress& press) {
    // The edit was opened at the press, and the editor may have moved on before the release. Each
    // condition guards against placing offsets that were meant for another state of the document.
    if (editor.tool != annotation::Tool::Text || editor.area != press.area ||
        annotation::editor_current_scope(editor) != press.scope || editor.document.revision != press.revision ||
        !std::holds_alternative<std::monostate>(editor.gesture) || editor.lasso_result || editor.watermark.input_text) {
        return false;
    }
    // The object may be gone or altered, so it is looked up again and compared with the one in the
    // press record. The open edit must also belong to that existing object, as the offsets go into
    // its text.
    const auto* stored = annotation::document_find_object(editor.document, press.id);
    return stored != nullptr && annotation::annotation_equals(*stored, press.object) && editor.text_edit &&
           editor.text_edit->existing && editor.text_edit->id == press.id;
}

}  // namespace

// With a text of 5 bytes this gives anchor 0 and caret 5, so the whole text is selected. With no
// edit open both ends are 0.
void reset_text_caret(CaptureView& view) {
    const std::size_t end = view.editing.editor().text_edit ? view.editing.editor().text_edit->object.text.size() : 0;
    view.input_holds.end_composition();
    view.pointer.end_caret_drag();
    view.pointer.forget_kept_anchor();
    view.pointer.place_caret(0, end);
}

bool press_in_open_text_edit(CaptureView& view, const PointerEvent& event, float tolerance, CaptureHost& host) {
    if (!view.editing.editor().text_edit) return false;
    const auto& edited = view.editing.editor().text_edit->object;
    const auto point = document_point(event.pixel);
    const bool text = edited.tool == annotation::Tool::Text;
    // Only a Text object gets the tolerance around it; for other objects that carry text the point
    // must hit without any margin. Up to the offset check nothing in the view has changed, so a
    // false return leaves the press whole for the caller.
    if (!annotation::annotation_hit_test(edited, point, text ? tolerance : 0.0f, true)) return false;
    const auto offset = offset_under(view, point);
    if (!offset) return false;
    const std::string_view content = edited.text;
    // The offset is brought to a text boundary so the caret does not split a character; the word
    // search below works from the raw offset.
    const std::size_t caret = annotation::previous_text_boundary(content, *offset);
    if (event.click_count == 2 && text) {
        // A double click takes the word under the point, and nothing follows the pointer.
        if (const auto word = annotation::text_word_range(content, *offset)) {
            view.pointer.place_caret(word->first, word->second);
            view.pointer.end_caret_drag();
            // Forgetting the clicks keeps this double click from pairing with the next press. As
            // no drag follows, the press and the pointer capture end here and do not wait for the
            // release.
            reset_capture_view_timers(view);
            view.pointer_press.end();
            host.release_pointer_capture();
            return true;
        }
    }
    if (event.click_count > 1) {
        // Further clicks (and a double click off any word) take the whole text.
        view.pointer.place_caret(0, content.size());
    } else if (event.modifiers.shift) {
        // Sorting the ends loses the direction, so it is passed on separately: anchor 8 and caret
        // 3 become start 3, end 8 and a reversed flag of true, which still tells which end is
        // fixed.
        const auto [start, end] = std::minmax(view.pointer.text_caret().anchor, view.pointer.text_caret().caret);
        const auto placed = annotation::text_selection_for_position(content, start, end,
                                                                    view.pointer.text_caret().caret < view.pointer.text_caret().anchor, caret, true);
        view.pointer.place_caret(placed.anchor, placed.caret);
    } else {
        view.pointer.place_caret(caret, caret);
    }
    // The drag also starts after a whole-text click, so moving on from there reselects from anchor
    // 0 to the pointer.
    view.pointer.begin_caret_drag();
    return true;
}

bool drag_text_selection(CaptureView& view, core::Point<std::int32_t> pixel) {
    if (!view.pointer.text_caret().drag_selecting || !view.editing.editor().text_edit) return false;
    const auto offset = offset_under(view, document_point(pixel));
    // Without a layout the last caret stays, so the selection does not collapse during the drag.
    if (!offset || *offset == view.pointer.text_caret().caret) return false;
    view.pointer.place_caret(view.pointer.text_caret().anchor, *offset);
    return true;
}

bool end_text_drag_selection(CaptureView& view, CaptureHost& host) {
    // When no caret drag was running the release belongs to someone else, so the press record and
    // the capture must stay untouched.
    if (!view.pointer.end_caret_drag()) return false;
    view.pointer_press.end();
    host.release_pointer_capture();
    return true;
}

bool text_tool_press(CaptureView& view, const PointerEvent& event, float tolerance, bool busy, CaptureHost& host) {
    if (event.button != ui::MouseButton::left || ctrl_alt_win_fn(event.modifiers)) return false;
    annotation::TextPressOptions options;
    options.restrict_to_area = true;
    options.tolerance = tolerance;
    options.scale = view.session.scale_factor();
    auto press = annotation::begin_text_press(view.editing.editor(), document_point(event.pixel), options);
    if (!press) return false;
    // The press is also refused until the session is activated. It is dropped without being held,
    // so the later release finds nothing pending.
    if (busy || !view.session.activated()) {
        capture_view_cancel_transient(view);
        host.release_pointer_capture();
        return true;
    }
    annotation::editor_begin_text_edit(view.editing.writable_editor(), true, press->id, press->point);
    // The editor may not have opened the requested edit; holding the press anyway would tie the
    // release to the wrong text.
    if (!view.editing.editor().text_edit || view.editing.editor().text_edit->id != press->id) {
        capture_view_cancel_transient(view);
        host.release_pointer_capture();
        return true;
    }
    // The caret may still carry offsets from an earlier edit that lie past the end of this text,
    // so it is reset before the release can use it.
    reset_text_caret(view);
    view.pointer.hold_text_press(std::move(*press));
    return true;
}

bool finish_text_press(CaptureView& view, const PointerEvent& event, CaptureHost& host) {
    auto press = view.pointer.take_text_press();
    if (!press) return false;
    const auto release = document_point(event.pixel);
    // Either axis alone can make it a drag. At scale 1.5 the limit is 4.5 pixels: a move of 4 is a
    // click, a move of 5 is a drag.
    const float slop = 3.0f * view.session.scale_factor();
    press->drag = std::abs(release.x - press->point.x) >= slop || std::abs(release.y - press->point.y) >= slop;
    // When this fails the edit stays as it is and the caret keeps its place; only the transient
    // state below is cleared.
    if (!ctrl_alt_win_fn(event.modifiers) && text_press_still_valid(view.editing.editor(), *press)) {
        const auto placed = annotation::text_selection_from_pointer({view.session.scale_factor(), std::nullopt},
                                                                    view.editing.editor().text_edit->object, *press, release);
        if (placed) view.pointer.place_caret(placed->anchor, placed->caret);
    }
    capture_view_cancel_transient(view);
    host.release_pointer_capture();
    return true;
}

}  // namespace brivanta::capture_view
