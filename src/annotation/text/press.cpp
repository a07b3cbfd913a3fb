/*
 * Decides what a press of the Text tool does to text objects and turns it into a caret or
 * selection. begin_text_press runs a chain of refusals and returns a snapshot of the object and
 * editor state; text_selection_from_pointer maps the snapshot's point, and the current pointer
 * during a drag, to text offsets. commit_text_on_outside_press handles the opposite case and
 * closes the open edit when no text object is hit. Area tests work on rounded points, while the
 * handle, body and offset calculations use the exact point.
 */
#include "annotation/text/press.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/object_groups.hpp"
#include "annotation/outline.hpp"
#include "annotation/text/layout.hpp"

namespace brivanta::annotation {

namespace {

// Whether the point, rounded to the pixel grid, lies in [x, x + width) × [y, y + height). A NaN
// coordinate lies nowhere.
bool rounded_point_inside(Point point, double x, double y, double width, double height) {
    // Halves round away from zero and the far edge is excluded: with x = 0 and width = 10, 9.4
    // rounds to 9 and is inside, 9.5 rounds to 10 and is not.
    const double px = std::round(static_cast<double>(point.x));
    const double py = std::round(static_cast<double>(point.y));
    return px >= x && px < x + width && py >= y && py < y + height;
}

bool rounded_point_inside(Point point, const EditorRect& rect) {
    return rounded_point_inside(point, rect.x, rect.y, rect.width, rect.height);
}

// The topmost object of the current scope under the point.
const DocumentEntry* scope_entry_at(const AnnotationEditor& editor, Point point, float tolerance) {
    const GroupPath scope = editor_current_scope(editor);
    const auto& entries = editor.document.entries;
    // The search runs from the back because later entries count as lying on top. The result points
    // into the editor's entries, so it holds only until that vector changes.
    const auto hit = std::find_if(entries.rbegin(), entries.rend(), [&](const DocumentEntry& entry) {
        return object_group_path_starts_with(entry, scope) && annotation_hit_test(entry.object, point, tolerance, true);
    });
    return hit == entries.rend() ? nullptr : &*hit;
}

}  // namespace

bool point_outside_region(Point point, const image::PixelRect& region, std::uint32_t image_width,
                          std::uint32_t image_height) {
    return !core::fits_within(region, image_width, image_height) ||
           !rounded_point_inside(point, region.x, region.y, region.width, region.height);
}

bool point_in_fitting_region(const AnnotationEditor& editor, Point point, const EditorRect& region) {
    return area_fits_canvas(region, editor.canvas) && rounded_point_inside(point, region);
}

bool point_near_object_points(Point point, float tolerance, const AnnotationObject& object) {
    for (const Point& handle : annotation_path_points(object)) {
        if (std::hypot(point.x - handle.x, point.y - handle.y) <= tolerance) return true;
    }
    return false;
}

bool text_body_contains_point(const AnnotationObject& object, Point point, float tolerance, float scale) {
    // Handles win over the body: a press near one is refused even when it is inside the box.
    if (object.tool != Tool::Text || point_near_object_points(point, tolerance, object)) return false;
    Rect box = annotation_bounds(object);
    // The margin applies only when both sides exceed it, so the box cannot shrink to nothing: at
    // scale 1, 20 × 10 becomes 12 × 2, while 20 × 8 stays whole.
    if (box.width > 8 * scale && box.height > 8 * scale) {
        box = {box.x + 4 * scale, box.y + 4 * scale, box.width - 8 * scale, box.height - 8 * scale};
    }
    const Point p = annotation_unrotate_point(object, point);
    return box.x <= p.x && p.x <= box.x + box.width && box.y <= p.y && p.y <= box.y + box.height;
}

bool any_text_object_hit(const std::vector<DocumentEntry>& entries, ObjectId excluded, Point point, float tolerance) {
    for (const DocumentEntry& entry : entries) {
        if (entry.id == excluded) continue;
        const Tool tool = entry.object.tool;
        if ((tool == Tool::Text || tool == Tool::Watermark) && annotation_hit_test(entry.object, point, tolerance, true)) {
            return true;
        }
    }
    return false;
}

std::optional<TextPress> begin_text_press(const AnnotationEditor& editor, Point point, const TextPressOptions& options) {
    // A pending local fill is a drawing gesture, so the calm editor excludes it as well.
    if (editor.tool != Tool::Text || !editor_is_calm(editor)) return std::nullopt;
    if (editor_selection_ids(editor).size() >= 2) return std::nullopt;
    // A non-finite point must stop here, because the canvas test below refuses nothing when there
    // is neither a restriction nor an area.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    if (!rounded_point_inside(point, editor.canvas) && (options.restrict_to_area || editor.area)) return std::nullopt;
    if (options.restrict_to_area && !(editor.area && point_in_fitting_region(editor, point, *editor.area))) {
        return std::nullopt;
    }
    // The focused object's handles block the press even when another object lies under the point.
    if (const AnnotationObject* focused = editor_focused_object(editor);
        focused != nullptr && point_near_object_points(point, options.tolerance, *focused)) {
        return std::nullopt;
    }
    const DocumentEntry* entry = scope_entry_at(editor, point, options.tolerance);
    if (entry == nullptr || selection_ids_in_scope(editor, {entry->id}).size() >= 2 ||
        !text_body_contains_point(entry->object, point, options.tolerance, options.scale)) {
        return std::nullopt;
    }
    return TextPress{entry->object,           point, entry->id, editor.area, editor_current_scope(editor),
                     editor.document.revision, editor.change_counter, false};
}

bool commit_text_on_outside_press(AnnotationEditor& editor, Point point, const OutsidePress& press) {
    if (press.modifier_keys || press.interaction_in_progress || editor.tool != Tool::Text ||
        !std::holds_alternative<std::monostate>(editor.gesture) || !rounded_point_inside(point, press.image)) {
        return false;
    }
    // Without a capture area (a pin's editor) the image alone bounds the press.
    if (editor.area && !rounded_point_inside(point, *editor.area)) return false;
    if (!editor.text_edit || editor.text_edit->object.tool != Tool::Text) return false;
    // This refers into the optional that the commit below may empty, so it must not be read after
    // that call.
    const TextEdit& edit = *editor.text_edit;
    // An edit that cannot be stored yet keeps its text rather than losing it to a stray press.
    if (!annotation_is_valid(edit.object) && !edit.object.text.empty()) return false;
    // The stored entry of the edited object must not count as another text object, or a press on
    // its former place would block the commit.
    const ObjectId own_entry = edit.existing ? edit.id : 0;
    if (annotation_hit_test(edit.object, point, press.tolerance, true) ||
        any_text_object_hit(editor.document.entries, own_entry, point, press.tolerance)) {
        return false;
    }
    // An invalid edit gets this far only with empty text. The result is read back from the editor
    // afterwards rather than assumed.
    editor_commit_text_edit(editor);
    return !editor.text_edit && std::holds_alternative<std::monostate>(editor.gesture);
}

core::Result<AnchorCaret> text_selection_from_pointer(const TextPointerWindow& window, const AnnotationObject& edited,
                                                      const TextPress& press, Point pointer) {
    // An absent, non-finite or non-positive zoom counts as 1, which keeps the division below
    // defined. A scale factor of 1.5 at zoom 2 gives 0.75.
    const bool zoomed = window.view_zoom && std::isfinite(*window.view_zoom) && *window.view_zoom > 0.0F;
    const float scale = window.scale_factor / (zoomed ? *window.view_zoom : 1.0F);
    // The geometry keeps the process text lock until this function returns, so both offsets come
    // from one layout.
    BRIVANTA_TRY(const auto geometry, text_annotation_geometry(edited, scale));
    const Rect box = annotation_bounds(edited);
    const auto offset_under = [&](Point at) {
        // Rotation is undone first, then the box origin removed: with scale 2 and the box at x =
        // 100, an unrotated x of 130 becomes 15.
        const Point p = annotation_unrotate_point(edited, at);
        return text_offset_at_point(geometry, (p.x - box.x) / scale, (p.y - box.y) / scale);
    };
    const std::size_t anchor = offset_under(press.point);
    return AnchorCaret{anchor, press.drag ? offset_under(pointer) : anchor};
}

}  // namespace brivanta::annotation
