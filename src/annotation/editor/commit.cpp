#include "annotation/editor/commit.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/render_list.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"
#include "annotation/lasso_mask.hpp"

namespace brivanta::annotation {

namespace {

constexpr float kMinimumDrawnSize = 4.0F;

void select_only(AnnotationEditor& editor, ObjectId id) {
    editor_clear_selection(editor);
    editor.selected = id;
}

// Strokes count whatever their size; an arrow needs a shaft, anything else a 4 × 4 box.
bool drawn_object_is_big_enough(const AnnotationObject& object) {
    if (!annotation_is_valid(object)) return false;
    switch (object.tool) {
    case Tool::Pen:
    case Tool::Highlighter:
    case Tool::MosaicBrush:
    case Tool::BlurBrush:
    case Tool::LocalFill:
    case Tool::PixelEraser:
        return true;
    case Tool::Arrow:
        return object.points.size() >= 2 &&
               std::hypot(object.points[1].x - object.points[0].x,
                          object.points[1].y - object.points[0].y) >= kMinimumDrawnSize;
    default: {
        const Rect box = annotation_rotated_bounds(object);
        return box.width >= kMinimumDrawnSize && box.height >= kMinimumDrawnSize;
    }
    }
}

std::optional<AnnotationStyle>
last_spotlight_style(const std::vector<ObjectReplacement>& replacements) {
    const auto last =
        std::find_if(replacements.rbegin(), replacements.rend(),
                     [](const ObjectReplacement& r) { return r.second.tool == Tool::Spotlight; });
    if (last == replacements.rend()) return std::nullopt;
    return last->second.style;
}

// Replaces objects as one new step; a changed spotlight hands its look to all the others.
void replace_with_spotlight_look(AnnotationEditor& editor,
                                 std::vector<ObjectReplacement> replacements) {
    const auto look = last_spotlight_style(replacements);
    replacements = collect_spotlight_look_updates(editor, std::move(replacements), look);
    document_replace_objects(editor.document, replacements, std::monostate{});
}

void commit_area_drag(AnnotationEditor& editor, const AreaDragGesture& drag) {
    if (!editor.area || !area_fits_canvas(*editor.area, editor.canvas))
        editor.area = drag.start_area;
    if (editor.area != drag.start_area) editor.lasso_result.reset();
}

void commit_marquee(AnnotationEditor& editor, const MarqueeGesture& marquee) {
    const RegionRect box{std::min(marquee.start.x, marquee.current.x),
                         std::min(marquee.start.y, marquee.current.y),
                         std::fabs(marquee.current.x - marquee.start.x),
                         std::fabs(marquee.current.y - marquee.start.y)};
    const GroupPath scope = editor_current_scope(editor);
    std::vector<ObjectId> hits;
    for (const DocumentEntry& entry : editor.document.entries) {
        if (marquee_hits_object(entry, scope, box)) hits.push_back(entry.id);
    }
    editor.multi_selection = selection_ids_in_scope(editor, hits);
    editor.selected = editor.multi_selection.empty() ? std::nullopt
                                                     : std::optional(editor.multi_selection.back());
    editor_sync_selection_state(editor);
}

void commit_object_gesture(AnnotationEditor& editor, const ObjectGesture& gesture) {
    const AnnotationObject& copy = gesture.working;
    if (!annotation_is_valid(copy)) return;
    const auto* radius = std::get_if<ObjectRadiusDrag>(&gesture.grip);
    if (radius != nullptr && radius->value) style_take_object_radii(editor.working_style, copy);
    const AnnotationObject* stored = document_find_object(editor.document, gesture.id);
    const bool single_radius = (copy.tool == Tool::Rectangle && !copy.style.rectangle_radii) ||
                               copy.tool == Tool::Spotlight;
    if (stored != nullptr && single_radius && stored->style.radius != copy.style.radius) {
        editor.tool_styles.try_emplace(copy.tool, tool_default_style(copy.tool))
            .first->second.radius = copy.style.radius;
    }
    replace_with_spotlight_look(editor, {{gesture.id, copy}});
}

void commit_drawn_object(AnnotationEditor& editor, AnnotationObject object) {
    if (!drawn_object_is_big_enough(object)) return;
    if (annotation_supports_radius(object)) {
        auto& remembered =
            editor.tool_styles.try_emplace(object.tool, tool_default_style(object.tool))
                .first->second;
        style_take_object_radii(remembered, object);
    }
    const Tool tool = object.tool;
    if (tool == Tool::Pen || tool == Tool::LocalFill || tool == Tool::PixelEraser) {
        editor_insert_object(editor, std::move(object));
        editor_clear_selection(editor);
        return;
    }
    if (tool == Tool::Spotlight) {
        const bool first =
            std::none_of(editor.document.entries.begin(), editor.document.entries.end(),
                         [](const DocumentEntry& e) { return e.object.tool == Tool::Spotlight; });
        const auto updates = collect_spotlight_look_updates(editor, {}, object.style);
        const std::size_t index = first ? 0 : editor.document.entries.size();
        select_only(editor,
                    document_insert_object_in_scope(editor.document, std::move(object), updates,
                                                    index, editor_current_scope(editor)));
        return;
    }
    select_only(editor, editor_insert_object(editor, std::move(object)));
}

} // namespace

bool editor_commit_gesture(AnnotationEditor& editor) {
    if (editor_pending_local_fill(editor)) return false;
    PendingGesture gesture = std::exchange(editor.gesture, std::monostate{});
    std::visit(
        [&](auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, AreaDragGesture>) {
                commit_area_drag(editor, g);
            } else if constexpr (std::is_same_v<G, MarqueeGesture>) {
                commit_marquee(editor, g);
            } else if constexpr (std::is_same_v<G, std::monostate> ||
                                 std::is_same_v<G, TextBoxDragGesture>) {
                // Nothing to commit; a text box drag leaves its edit open.
            } else {
                if constexpr (std::is_same_v<G, LassoGesture>) {
                    editor.lasso_result = build_lasso_mask(g.points);
                } else if constexpr (std::is_same_v<G, PolylineGesture>) {
                    if (!g.object.points.empty())
                        g.object.points.pop_back(); // the node under the pointer
                    if (annotation_is_valid(g.object))
                        select_only(editor, editor_insert_object(editor, g.object));
                } else if constexpr (std::is_same_v<G, EraseGesture>) {
                    document_apply_object_changes(editor.document, {}, g.marked, {});
                    editor_clear_selection(editor);
                } else if constexpr (std::is_same_v<G, TransformGesture>) {
                    replace_with_spotlight_look(editor, g.copies);
                } else if constexpr (std::is_same_v<G, ObjectGesture>) {
                    commit_object_gesture(editor, g);
                } else {
                    commit_drawn_object(editor, std::move(g.object));
                }
                ++editor.change_counter;
            }
        },
        gesture);
    editor_revalidate_scope(editor);
    return true;
}

void editor_commit_text_edit(AnnotationEditor& editor) {
    if (editor_pending_local_fill(editor) || !editor.text_edit) return;
    TextEdit edit = std::move(*editor.text_edit);
    editor.text_edit.reset();
    editor.auto_width = false;
    if (std::holds_alternative<TextBoxDragGesture>(editor.gesture))
        editor.gesture = std::monostate{};
    if (annotation_is_valid(edit.object)) {
        if (edit.existing) {
            document_replace_object(editor.document, edit.id, std::move(edit.object));
            select_only(editor, edit.id);
        } else {
            select_only(editor, editor_insert_object(editor, std::move(edit.object)));
        }
    } else if (edit.object.tool == Tool::Text && text_is_blank(edit.object.text)) {
        if (edit.existing) document_remove_object(editor.document, edit.id);
        editor_clear_selection(editor);
    }
    ++editor.change_counter;
    editor_revalidate_scope(editor);
}

} // namespace brivanta::annotation
