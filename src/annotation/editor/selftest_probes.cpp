/*
 * Puts the editor into known states for a self-test and checks what its operations left behind.
 * The probes only read the editor; those that return text give nothing on success and a failure
 * message otherwise. Some compare with values taken earlier, so strokes, bounds or the revision
 * must be recorded before the operation under test. The setters go through the editor's normal
 * style and tool functions where they can, so a test exercises the same paths as ordinary editing.
 */
#include "annotation/editor/selftest_probes.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/editor/style_step.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/editor/tool_memory.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/object_groups.hpp"

namespace brivanta::annotation {

namespace {

// Room for float rounding when positions are compared after a move.
constexpr float kSpacingSlack = 0.01F;

const DocumentEntry* entry_of(const AnnotationDocument& document, ObjectId id) {
    const auto it = std::find_if(document.entries.begin(), document.entries.end(),
                                 [&](const DocumentEntry& e) { return e.id == id; });
    return it == document.entries.end() ? nullptr : &*it;
}

} // namespace

// Hands back the working style from before the change, so the caller can restore it afterwards.
AnnotationStyle selftest_apply_default_style(AnnotationEditor& editor) {
    const AnnotationStyle previous = editor.working_style;
    editor_apply_style(editor, default_annotation_style());
    return previous;
}

void selftest_apply_large_parameters(AnnotationEditor& editor) {
    // Starts from the working style, so fields not set here, such as the colour, keep their
    // values.
    AnnotationStyle style = editor.working_style;
    style.width = 48;
    style.block_size = 32;
    style.opacity = 1;
    style.radius = 20;
    style.font_size = 56;
    style.dashed = true;
    editor_apply_style(editor, style);
}

std::optional<std::string> probe_history_emptied(const AnnotationEditor& editor, const std::string& failure) {
    // The undo stack must be empty too: a document whose objects were merely deleted would still
    // hold steps. The redo stack is not looked at.
    if (editor.document.entries.empty() && editor.document.undo_stack.empty()) return std::nullopt;
    return failure;
}

StrokeRecord record_strokes(const AnnotationEditor& editor) {
    // Objects are stored by value along with the revision and the number of undo steps, so later
    // edits to the document do not alter the record.
    StrokeRecord record{{}, editor.document.revision, editor.document.undo_stack.size()};
    for (const DocumentEntry& entry : editor.document.entries)
        record.objects.push_back(entry.object);
    return record;
}

std::optional<std::string> probe_next_stroke(const AnnotationEditor& editor, const StrokeRecord& before) {
    const auto& entries = editor.document.entries;
    const bool same_objects =
        entries.size() == before.objects.size() &&
        std::equal(entries.begin(), entries.end(), before.objects.begin(),
                   [](const DocumentEntry& e, const AnnotationObject& o) { return annotation_equals(e.object, o); });
    // Equal objects are not enough: a change that was made and reversed could leave them the same,
    // while the revision or step count would show it.
    if (same_objects && editor.document.revision == before.revision &&
        editor.document.undo_stack.size() == before.steps && !editor_highlighter_is_line(editor))
        return std::nullopt;
    return "切下一笔手绘修改了选中拉线/历史";
}

std::optional<std::string> probe_group_click_move(const AnnotationEditor& editor,
                                                  const std::vector<RecordedBounds>& before, float dx,
                                                  float dy) {
    // Meant for a group of two: clicking one member must have selected both.
    if (editor_selection_ids(editor).size() != 2) return "点击组合成员没有选中完整组合";
    for (const RecordedBounds& recorded : before) {
        const AnnotationObject* object = document_find_object(editor.document, recorded.id);
        if (object == nullptr) return "组合移动没有保留成员间距";
        const Rect now = annotation_rotated_bounds(*object);
        // Every member must have moved by the same (dx, dy), which keeps their spacing. Recorded
        // at x 10 and moved by 5, 15.005 passes and 15.02 fails. The negated `<=` also makes a NaN
        // position fail, which a plain `>` would let through.
        if (!(std::fabs(now.x - recorded.bounds.x - dx) <= kSpacingSlack) ||
            !(std::fabs(now.y - recorded.bounds.y - dy) <= kSpacingSlack)) {
            return "组合移动没有保留成员间距";
        }
    }
    return std::nullopt;
}

std::optional<std::string> probe_group_copy(const AnnotationEditor& editor, GroupId original) {
    const std::vector<ObjectId> selected = editor_selection_ids(editor);
    const bool mixed = std::any_of(selected.begin(), selected.end(), [&](ObjectId id) {
        const DocumentEntry* entry = entry_of(editor.document, id);
        // An id without an entry counts as a failure, like a member of the original group.
        if (entry == nullptr) return true;
        const GroupPath path = entry_group_path(*entry);
        // The whole path is searched, so the original group is found at any nesting level.
        return std::find(path.begin(), path.end(), original) != path.end();
    });
    // The numbers fit a document that held just one group of two: the copy makes four objects,
    // with the two new ones selected.
    if (editor.document.entries.size() != 4 || selected.size() != 2 || mixed) return "复制组合混入了原组合";
    return std::nullopt;
}

bool probe_radius_handles_hidden(const AnnotationEditor& editor, float scale, std::optional<float> zoom) {
    float tolerance = 6.0F * scale;
    // Converts the reach from screen to document size: scale 1.5 gives 9, and at zoom 2 that
    // becomes 4.5. Without a zoom the scaled value is used as it is.
    if (zoom) tolerance /= *zoom;
    return editor_radius_handles(editor, tolerance).empty();
}

bool probe_radius_undone(const AnnotationEditor& editor, std::uint64_t revision) {
    // Besides no gesture at all, an arrow awaiting its second click and a polyline being placed
    // are accepted as settled.
    const bool settled = std::holds_alternative<std::monostate>(editor.gesture) ||
                         std::holds_alternative<ArrowSecondClickGesture>(editor.gesture) ||
                         std::holds_alternative<PolylineGesture>(editor.gesture);
    const AnnotationObject* focused = editor_focused_object(editor);
    // The matching revision shows the document is back where it was, and the filled redo stack
    // shows that it got there by an undo.
    return settled && editor.document.revision == revision && !editor.document.redo_stack.empty() &&
           focused != nullptr && style_adjustable_radius(focused->tool, focused->style) == 0.0F;
}

void apply_arrow_kind(AnnotationEditor& editor, ArrowHead head) {
    apply_style_edit(editor, [head](AnnotationStyle& s) {
        // Read before any field changes. Only an arrow that already has a head is adjusted for
        // Dart: heads at both ends become one at the end, with a solid line. A line without heads
        // just takes the new kind.
        const bool had_heads = s.arrow_start || s.arrow_end;
        s.arrow_head = head;
        if (head == ArrowHead::Dart && had_heads) {
            s.arrow_start = false;
            s.arrow_end = true;
            s.dashed = false;
        }
    });
}

void toggle_text_decoration(AnnotationEditor& editor, bool outline) {
    apply_style_edit(editor, [outline](AnnotationStyle& s) {
        // Flips one flag per call and leaves the other alone, so calling twice restores the style.
        if (outline) {
            s.text.outline = !s.text.outline;
        } else {
            s.text.background = !s.text.background;
        }
    });
}

void selftest_clear_for_text(AnnotationEditor& editor) {
    // The gesture and the text edit are dropped while the document they were started on still
    // exists; afterwards they would refer to objects that are gone.
    editor_end_gesture(editor);
    editor_discard_text_edit(editor);
    // A fresh document also discards the undo and redo steps, so a test cannot step back into
    // earlier content.
    editor.document = AnnotationDocument{};
    // The scope may name a group of the old document, so it returns to the top level, and the
    // generation is raised to mark the change.
    editor.group_path.clear();
    ++editor.scope_generation;
    editor_clear_selection(editor);
    editor_set_tool(editor, Tool::Text);
    // The style is applied last, with nothing selected and Text already the tool, so it goes to
    // the text about to be typed.
    AnnotationStyle style = default_annotation_style();
    style.color = 0x202020;
    editor_apply_style(editor, style);
    ++editor.change_counter;
}

} // namespace brivanta::annotation
