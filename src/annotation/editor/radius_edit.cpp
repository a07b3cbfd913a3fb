/*
 * Builds snapshots of the radii that the selection or the working style shows, and writes a chosen
 * radius back if the snapshot still matches the editor. Both apply functions take the same path:
 * check the range against the snapshot's maximum, rebuild the snapshot and compare, return false
 * if the value changes nothing, then write. Selected objects are changed through
 * `editor_change_targets`, after which the focused object's radius is carried into the working
 * style. With no usable object, the edited style goes through `editor_apply_style` instead. The
 * four-corner panel contains the single-radius summary, so whatever makes the summary stale makes
 * the panel stale too.
 */
#include "annotation/editor/radius_edit.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/editor/target_edit.hpp"

namespace brivanta::annotation {

namespace {

const core::BilingualText kOutOfRange{"圆角超出当前可调范围",
                                      "The radius is outside the adjustable range"};
const core::BilingualText kStale{"对象或选择已经改变，请重新打开圆角参数",
                                 "The object or selection changed; reopen the radius setting"};
const core::BilingualText kUnsupported{"所选对象不支持圆角",
                                       "The selected object doesn't support corner radius"};
const core::BilingualText kNotRectangle{"所选对象不是矩形", "The selected object is not a rectangle"};

// The tools whose working style `editor_set_adjustable_radius` may change while nothing is
// selected; with another tool it answers `kUnsupported`.
bool is_radius_tool(Tool tool) {
    return tool == Tool::Rectangle || tool == Tool::Mosaic || tool == Tool::HighlighterRect ||
           tool == Tool::Blur || tool == Tool::Spotlight;
}

// The object as the user sees it now: a gesture's working or moving copy, else the document's.
const AnnotationObject* live_object(const AnnotationEditor& editor, ObjectId id) {
    // The gesture copies come before the document, which still holds the object as it was before
    // the gesture. Reading the document first would show the old radius during a drag.
    if (const auto* single = std::get_if<ObjectGesture>(&editor.gesture);
        single != nullptr && single->id == id) {
        return &single->working;
    }
    if (const auto* transform = std::get_if<TransformGesture>(&editor.gesture)) {
        for (const auto& item : transform->copies) {
            if (item.first == id) return &item.second;
        }
    }
    // May give null, so callers test the pointer before using it.
    return document_find_object(editor.document, id);
}

// The per-corner radii win over the common `radius` when both are present. Code that sets a common
// radius must therefore also fill `rectangle_radii` if it is set, or the old corners stay in
// force.
std::array<float, 4> style_corners(const AnnotationStyle& style) {
    return style.rectangle_radii.value_or(
        std::array<float, 4>{style.radius, style.radius, style.radius, style.radius});
}

// A selected Rectangle with per-corner radii that has a corner other than `value`.
bool corner_differs(const AnnotationEditor& editor, const std::vector<ObjectId>& ids, float value) {
    return std::any_of(ids.begin(), ids.end(), [&](ObjectId id) {
        const AnnotationObject* object = live_object(editor, id);
        if (object == nullptr || object->tool != Tool::Rectangle || !object->style.rectangle_radii)
            return false;
        const auto& corners = *object->style.rectangle_radii;
        // Written as a negated equality so that a NaN corner counts as different.
        return std::any_of(corners.begin(), corners.end(), [&](float c) { return !(c == value); });
    });
}

// Both ends are allowed: with a maximum of 50, 0 and 50 pass and 50.5 does not. -0 passes as well,
// and NaN and infinity fail.
bool in_range(float value, float maximum) {
    return std::isfinite(value) && value >= 0.0F && value <= maximum;
}

bool same_float(float a, float b) { return a == b; }

} // namespace

// `revision` and `change_counter` take part in the comparison, so a snapshot goes stale when
// either moves, even if the radii stayed the same. The sizes are compared first because the loop
// indexes both lists together.
bool radius_summary_equals(const RadiusSummary& a, const RadiusSummary& b) {
    if (a.values.size() != b.values.size()) return false;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (a.values[i].first != b.values[i].first ||
            !same_float(a.values[i].second, b.values[i].second)) {
            return false;
        }
    }
    return a.primary == b.primary && a.selection_ids == b.selection_ids &&
           a.selection_count == b.selection_count && a.revision == b.revision &&
           a.change_counter == b.change_counter && same_float(a.value, b.value) &&
           same_float(a.maximum, b.maximum) && a.mixed == b.mixed && a.tool == b.tool &&
           a.current_tool == b.current_tool;
}

RadiusSummary editor_selection_style_summary(const AnnotationEditor& editor) {
    RadiusSummary summary;
    summary.primary = editor.selected;
    summary.revision = editor.document.revision;
    summary.change_counter = editor.change_counter;
    summary.current_tool = editor.tool;
    const AnnotationObject* representative = nullptr;
    // An object being drawn hides the selection: the ids and the count stay empty, and a drawn
    // object without a radius leaves the summary to the current tool and the working style.
    if (const AnnotationObject* drawn = gesture_new_object(editor.gesture)) {
        if (annotation_supports_radius(*drawn)) representative = drawn;
    } else {
        summary.selection_ids = editor_selection_ids(editor);
        summary.selection_count = summary.selection_ids.size();
        // `selection_ids` keeps the whole selection, while `values` takes just the objects with a
        // finite radius. The first of those represents the selection until the primary object
        // turns up: with A, B and C selected and C primary, C ends up as the representative, but
        // if C has no radius, A stays.
        for (const ObjectId id : summary.selection_ids) {
            const AnnotationObject* object = live_object(editor, id);
            if (object == nullptr || !annotation_supports_radius(*object)) continue;
            const float value = style_adjustable_radius(object->tool, object->style);
            if (!std::isfinite(value)) continue;
            summary.values.emplace_back(id, value);
            if (representative == nullptr || id == editor.selected) representative = object;
        }
    }
    if (representative != nullptr) {
        summary.tool = representative->tool;
        summary.value = style_adjustable_radius(representative->tool, representative->style);
    } else {
        summary.tool = editor.tool;
        summary.value = style_adjustable_radius(editor.tool, editor.working_style);
    }
    // The maximum grows past 50 to the largest radius in use, so a radius of 72 gives 72 and that
    // value can still be chosen again.
    summary.maximum = std::max(50.0F, summary.value);
    for (const auto& [id, value] : summary.values)
        summary.maximum = std::max(summary.maximum, value);
    // `values` has one number for an object, which cannot show four different corners, so the
    // corners of selected rectangles are looked at separately.
    summary.mixed = std::any_of(summary.values.begin(), summary.values.end(),
                                [&](const auto& v) { return !same_float(v.second, summary.value); }) ||
                    corner_differs(editor, summary.selection_ids, summary.value);
    return summary;
}

// Has to run before the new radius reaches the object: afterwards the object's radius would equal
// `radius` and the early return below would skip the tool's style. A running gesture, a multiple
// selection and a rectangle with per-corner radii leave the remembered style alone.
void editor_remember_tool_radius(AnnotationEditor& editor, float radius) {
    if (!std::holds_alternative<std::monostate>(editor.gesture) ||
        editor_selection_ids(editor).size() != 1) {
        return;
    }
    const AnnotationObject* focused = editor_focused_object(editor);
    if (focused == nullptr || (focused->tool != Tool::Rectangle && focused->tool != Tool::Spotlight))
        return;
    if (focused->style.radius == radius || focused->style.rectangle_radii) return;
    // A tool without a remembered style starts from its default style, and just the radius is
    // replaced; an existing entry keeps its other settings.
    editor.tool_styles.try_emplace(focused->tool, tool_default_style(focused->tool))
        .first->second.radius = radius;
}

core::Result<bool> editor_set_adjustable_radius(AnnotationEditor& editor,
                                                const RadiusSummary& snapshot, float value) {
    // The range is tested before staleness, so a value that fails both is answered with
    // `kOutOfRange`.
    if (!in_range(value, snapshot.maximum)) return core::Error::bad_input(kOutOfRange);
    if (!radius_summary_equals(editor_selection_style_summary(editor), snapshot))
        return core::Error::bad_input(kStale);
    value = value + 0.0F; // -0 counts as 0
    if (!snapshot.values.empty()) {
        // The corner check matters for a rectangle with corners 8, 8, 8 and 20: if its single
        // number is 8, choosing 8 must still count as a change so that the last corner follows.
        const bool all_equal =
            std::all_of(snapshot.values.begin(), snapshot.values.end(),
                        [&](const auto& v) { return v.second == value; }) &&
            !corner_differs(editor, snapshot.selection_ids, value);
        if (all_equal) return false;
        editor_remember_tool_radius(editor, value);
        editor_change_targets(editor, [&](AnnotationObject& object) {
            apply_object_style_edit(RadiusValueStyleEdit{value}, object);
        });
        // The working style takes the new radius from here on as well, in the field the focused
        // tool uses: `effect_radius` for Mosaic and Blur, `radius` for the others.
        const AnnotationObject* focused = editor_focused_object(editor);
        if (focused != nullptr && annotation_supports_radius(*focused)) {
            AnnotationStyle& w = editor.working_style;
            if (focused->tool == Tool::Mosaic || focused->tool == Tool::Blur) {
                w.effect_radius = value;
            } else {
                w.radius = value;
                // Without the fill, `style_corners` would go on reading the old four corners and
                // ignore the new `radius`.
                if (w.rectangle_radii) w.rectangle_radii->fill(value);
            }
        }
        return true;
    }
    // No object offered a finite radius. If something is selected, the value is refused rather
    // than diverted into the working style, where the user would not see it on the selection.
    if (snapshot.selection_count != 0 || !is_radius_tool(snapshot.tool))
        return core::Error::bad_input(kUnsupported);
    // Compares with the working style and not with `snapshot.value`, which comes from the drawn
    // object while one is being drawn.
    if (style_adjustable_radius(snapshot.tool, editor.working_style) == value) return false;
    AnnotationStyle copy = editor.working_style;
    if (snapshot.tool == Tool::Mosaic || snapshot.tool == Tool::Blur) {
        copy.effect_radius = value;
    } else {
        copy.radius = value;
        if (copy.rectangle_radii) copy.rectangle_radii->fill(value);
    }
    editor_apply_style(editor, copy);
    return true;
}

bool corner_panel_equals(const CornerRadiusPanel& a, const CornerRadiusPanel& b) {
    // Equal sizes are required first, because the loop below indexes both lists with one counter.
    if (!radius_summary_equals(a.summary, b.summary) || a.rectangles.size() != b.rectangles.size())
        return false;
    for (std::size_t i = 0; i < a.rectangles.size(); ++i) {
        if (a.rectangles[i].first != b.rectangles[i].first ||
            !annotation_style_equals(a.rectangles[i].second, b.rectangles[i].second)) {
            return false;
        }
    }
    if (a.reference.has_value() != b.reference.has_value() ||
        (a.reference && !annotation_style_equals(*a.reference, *b.reference))) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (!same_float(a.corners[i], b.corners[i])) return false;
    }
    return a.corner_mixed == b.corner_mixed && same_float(a.maximum, b.maximum) &&
           a.linked == b.linked;
}

// Shows the selected rectangles and leaves other selected objects out. With no rectangle selected,
// there is a panel only when nothing is selected and the summary's tool is Rectangle; it then
// describes the rectangle being drawn or the working style.
std::optional<CornerRadiusPanel> editor_corner_radius_panel(const AnnotationEditor& editor) {
    CornerRadiusPanel panel;
    panel.summary = editor_selection_style_summary(editor);
    for (const auto& [id, object] : editor_selected_objects(editor)) {
        if (object.tool == Tool::Rectangle) panel.rectangles.emplace_back(id, object.style);
    }
    std::vector<AnnotationStyle> listed;
    if (panel.rectangles.empty()) {
        if (panel.summary.selection_count != 0 || panel.summary.tool != Tool::Rectangle)
            return std::nullopt;
        const AnnotationObject* drawn = gesture_new_object(editor.gesture);
        panel.reference = drawn != nullptr ? drawn->style : editor.working_style;
        listed.push_back(*panel.reference);
    } else {
        // The first rectangle is a fallback for when the primary object is not a rectangle or
        // there is none.
        panel.reference = panel.rectangles.front().second;
        for (const auto& [id, style] : panel.rectangles) {
            if (editor.selected == id) panel.reference = style;
            listed.push_back(style);
        }
    }
    panel.corners = style_corners(*panel.reference);
    // A reference with a negative or non-finite corner gives no panel, and
    // `editor_apply_corner_radii` reports that as stale.
    for (const float corner : panel.corners) {
        if (!std::isfinite(corner) || corner < 0.0F) return std::nullopt;
    }
    panel.maximum = 50.0F;
    std::size_t with_radii = 0;
    // Corners are compared position by position with the reference. With a reference of 10, 10,
    // 10, 10 and another rectangle of 10, 60, 10, 10, just the second entry of `corner_mixed` is
    // set and the maximum becomes 60.
    for (const AnnotationStyle& style : listed) {
        const std::array<float, 4> corners = style_corners(style);
        for (std::size_t i = 0; i < 4; ++i) {
            if (!same_float(corners[i], panel.corners[i])) panel.corner_mixed[i] = true;
            panel.maximum = std::max(panel.maximum, corners[i]);
        }
        if (style.rectangle_radii) ++with_radii;
    }
    // Counts styles that carry per-corner radii, whatever their values: none of three gives
    // Linked, three of three Unlinked, one of three Mixed. Four equal per-corner radii still count
    // as Unlinked.
    panel.linked = with_radii == 0                 ? CornerLinkState::Linked
                   : with_radii == listed.size() ? CornerLinkState::Unlinked
                                                 : CornerLinkState::Mixed;
    return panel;
}

core::Result<bool> editor_apply_corner_radii(AnnotationEditor& editor,
                                             const CornerRadiusPanel& snapshot,
                                             const CornerRadiusEdit& edit) {
    for (const auto& corner : edit.corners) {
        if (corner && !in_range(*corner, snapshot.maximum)) return core::Error::bad_input(kOutOfRange);
    }
    const auto current = editor_corner_radius_panel(editor);
    if (!current || !corner_panel_equals(*current, snapshot)) return core::Error::bad_input(kStale);
    if (!snapshot.rectangles.empty()) {
        // Tries the edit on the styles in the snapshot first, so an edit that leaves them equal
        // returns false without touching the document.
        const bool unchanged = std::all_of(
            snapshot.rectangles.begin(), snapshot.rectangles.end(), [&](const auto& rectangle) {
                return annotation_style_equals(apply_corner_radius_edit(rectangle.second, edit),
                                               rectangle.second);
            });
        if (unchanged) return false;
        editor_change_targets(editor, [&](AnnotationObject& object) {
            apply_object_style_edit(CornerRadiiStyleEdit{edit}, object);
        });
        // Both fields are copied together, even when `rectangle_radii` is empty: leftover
        // per-corner radii in the working style would otherwise override the new common radius.
        const AnnotationObject* focused = editor_focused_object(editor);
        if (focused != nullptr && focused->tool == Tool::Rectangle) {
            editor.working_style.radius = focused->style.radius;
            editor.working_style.rectangle_radii = focused->style.rectangle_radii;
        }
        return true;
    }
    if (!snapshot.reference) return core::Error::bad_input(kNotRectangle);
    // The edit starts from the reference, so while a rectangle is being drawn its style is the
    // base, not the working style.
    const AnnotationStyle result = apply_corner_radius_edit(*snapshot.reference, edit);
    if (annotation_style_equals(result, *snapshot.reference)) return false;
    editor_apply_style(editor, result);
    return true;
}

} // namespace brivanta::annotation
