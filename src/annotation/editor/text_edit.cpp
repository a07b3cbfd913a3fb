/*
 * Runs in-place text editing on a working copy in the editor and sizes its box from the text
 * layout. Beginning an edit copies a stored object or builds a new one; later text changes alter
 * that copy and end in a refit, which sets the width first and then the height, because the height
 * depends on where lines wrap. `auto_width` decides whether the refit may move the right edge.
 */
#include "annotation/editor/text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/text/layout.hpp"
#include "core/utf8.hpp"

namespace brivanta::annotation {

namespace {

// Wide enough that no line wraps.
constexpr float kUnwrappedWidth = 1'000'000.0F;
constexpr float kBackgroundPadding = 8.0F;
constexpr float kNaturalWidthSlack = 2.0F;
// A new watermark starts as this box.
constexpr Point kNewWatermarkSize{300.0F, 60.0F};

// The sizing helpers index points 0 and 1 directly, so each public one checks this first.
bool is_sized_text(const AnnotationObject& object) {
    return object.tool == Tool::Text && object.points.size() >= 2;
}

// The point holding the larger x; the box's right edge.
Point& right_point(AnnotationObject& object) {
    return object.points[0].x > object.points[1].x ? object.points[0] : object.points[1];
}

} // namespace

std::optional<float> text_natural_width(const AnnotationObject& object) {
    if (!is_sized_text(object)) return std::nullopt;
    AnnotationObject unwrapped = object;
    // Only the right edge of a copy moves, so the layout sees the real font and text but has no
    // reason to wrap.
    right_point(unwrapped).x = std::min(object.points[0].x, object.points[1].x) + kUnwrappedWidth;
    const auto layout = layout_text_annotation(unwrapped);
    if (!layout) return std::nullopt;
    float widest = 0.0F;
    for (const TextLine& line : layout->lines)
        widest = std::max(widest, line.width);
    // Rounded up with one unit to spare, so the widest line doesn't wrap at its own width: 100.2
    // becomes 102, or 110 with a background.
    return std::ceil(widest + 1.0F) + (object.style.text.background ? kBackgroundPadding : 0.0F);
}

void apply_text_natural_width(AnnotationObject& object, float width) {
    if (!is_sized_text(object)) return;
    const float left = std::min(object.points[0].x, object.points[1].x);
    right_point(object).x = left + width;
}

void refresh_text_box_height(AnnotationObject& object) {
    if (!is_sized_text(object)) return;
    const auto layout = layout_text_annotation(object);
    // Point 0 is the vertical anchor and point 1 is placed below it, whichever of them is on the
    // right. Without a layout, font size 20 gives a height of 30.
    object.points[1].y =
        object.points[0].y + (layout ? layout->height : 1.5F * object.style.font_size);
}

bool text_box_at_natural_width(const AnnotationObject& object) {
    const auto natural = text_natural_width(object);
    return natural && std::fabs(annotation_bounds(object).width - *natural) <= kNaturalWidthSlack;
}

void editor_begin_text_edit(AnnotationEditor& editor, bool existing, ObjectId id, Point at) {
    if (existing && !editor_object_in_scope(editor, id)) return;
    if (editor_pending_local_fill(editor)) return;
    editor_commit_text_edit(editor);
    AnnotationObject object;
    if (existing) {
        // Copied after the commit above, so the working copy starts from the document as that
        // commit left it.
        object = *document_find_object(editor.document, id);
    } else {
        object = new_annotation_object(editor.tool, at, editor.working_style);
    }
    if (!existing && object.tool == Tool::Text) {
        // Leaves exactly two points, as the sizing helpers need; both the width and the height are
        // then derived from the text.
        object.points.resize(1);
        object.points.push_back(at);
        if (const auto natural = text_natural_width(object))
            apply_text_natural_width(object, *natural);
        refresh_text_box_height(object);
        const Rect box = annotation_bounds(object);
        // The 4 is half the background padding, so the text rather than its box starts at the
        // pressed x. Vertically the box is centred on the point: with y 50 and height 30 it spans
        // 35 to 65.
        const float left = object.style.text.background ? at.x - 4.0F : at.x;
        annotation_translate(object, left - box.x, at.y - (box.y + box.height * 0.5F));
        editor.auto_width = true;
    } else {
        // An object with a single point gets its second corner here, so (10, 20) leads to (310,
        // 80). Existing objects with two points ignore `at`.
        if (object.points.size() < 2 && !object.points.empty()) {
            object.points.push_back({at.x + kNewWatermarkSize.x, at.y + kNewWatermarkSize.y});
        }
        // A box whose width differs from its text's need keeps that width while typing; one that
        // matches goes on growing and shrinking with the text.
        editor.auto_width = object.tool == Tool::Text && text_box_at_natural_width(object);
    }
    editor.text_edit = TextEdit{existing, id, std::move(object), false};
    ++editor.change_counter;
}

void editor_open_selected_text(AnnotationEditor& editor) {
    if (!editor_commit_gesture(editor) || !editor.selected) return;
    const ObjectId id = *editor.selected;
    const AnnotationObject* object = document_find_object(editor.document, id);
    if (object == nullptr) return;
    if (object->tool == Tool::Text && !object->points.empty()) {
        editor_begin_text_edit(editor, true, id, object->points[0]);
    } else if (object->tool == Tool::Watermark) {
        editor_set_tool(editor, Tool::Watermark);
    }
}

void editor_replace_edit_text(AnnotationEditor& editor, std::string text) {
    text = annotation_input_text(text);
    if (editor.text_edit) {
        AnnotationObject& object = editor.text_edit->object;
        if (object.rich) {
            // Object copies share their rich text through the pointer, so the runs are changed in
            // a fresh copy and swapped in. This has to happen while `object.text` still holds the
            // old text to compare against.
            auto rich = std::make_shared<RichText>(*object.rich);
            sync_rich_text_to_text(*rich, object.text, text);
            object.rich = std::move(rich);
        }
        object.text = std::move(text);
        editor.text_edit->changed = true;
        ++editor.change_counter;
    }
    editor_refit_text_edit(editor);
}

void editor_refit_text_edit(AnnotationEditor& editor) {
    if (!editor.text_edit) return;
    AnnotationObject& object = editor.text_edit->object;
    // Taken before resizing, since the rotation is re-anchored from the centre the box had.
    const Point centre = rect_centre(annotation_bounds(object));
    if (editor.auto_width) {
        if (const auto natural = text_natural_width(object))
            apply_text_natural_width(object, *natural);
    }
    refresh_text_box_height(object);
    annotation_reanchor_rotation(object, centre);
    ++editor.change_counter;
}

std::string annotation_input_text(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        // Bytes of multi-byte UTF-8 characters are 0x80 or above and would be negative in a signed
        // char, hence dropped by the comparison below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        kept.push_back(c);
    }
    return kept;
}

void editor_replace_edit_range(AnnotationEditor& editor, std::size_t start, std::size_t end,
                               std::string_view text) {
    if (editor.text_edit) {
        AnnotationObject& object = editor.text_edit->object;
        const std::string inserted = annotation_input_text(text);
        const std::string_view old_text = object.text;
        // The bounds are tested before the boundary checks, and the 32-bit limit keeps the casts
        // below lossless. Equal offsets are a plain insertion. In "a€b" the range 1 to 4 fits,
        // while 2 lies inside the euro sign.
        const bool fits = start <= end && end <= old_text.size() &&
                          end <= std::numeric_limits<std::uint32_t>::max() &&
                          core::is_utf8_boundary(old_text, start) && core::is_utf8_boundary(old_text, end);
        if (fits) {
            if (object.rich) {
                auto rich = std::make_shared<RichText>(*object.rich);
                // `old_text` is a view into `object.text`, so the runs must be updated before the
                // string is modified.
                replace_rich_text_range(*rich, old_text, static_cast<std::uint32_t>(start),
                                        static_cast<std::uint32_t>(end), inserted);
                object.rich = std::move(rich);
            }
            object.text.replace(start, end - start, inserted);
            editor.text_edit->changed = true;
            ++editor.change_counter;
        }
    }
    editor_refit_text_edit(editor);
}

bool editor_discard_text_edit(AnnotationEditor& editor) {
    if (!editor.text_edit) return false;
    editor.auto_width = false;
    // A text box drag works on the open edit and must end with it; other gestures are kept.
    if (std::holds_alternative<TextBoxDragGesture>(editor.gesture)) editor.gesture = std::monostate{};
    editor.text_edit.reset();
    ++editor.change_counter;
    return true;
}

} // namespace brivanta::annotation
