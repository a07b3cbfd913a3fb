#include "annotation/editor/editor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"

namespace brivanta::annotation {

namespace {

constexpr float kNoTurn = 0.0001F;

bool has_radius_memory(Tool tool) {
    return tool == Tool::Rectangle || tool == Tool::Mosaic || tool == Tool::HighlighterRect ||
           tool == Tool::Blur || tool == Tool::Spotlight;
}

const DocumentEntry* find_entry(const AnnotationDocument& document, ObjectId id) {
    const auto it = std::find_if(document.entries.begin(), document.entries.end(),
                                 [&](const DocumentEntry& e) { return e.id == id; });
    return it == document.entries.end() ? nullptr : &*it;
}

// Const and mutable access alike.
template <class Gesture>
auto new_object_of(Gesture& gesture) -> decltype(&std::get_if<DrawGesture>(&gesture)->object) {
    if (auto* draw = std::get_if<DrawGesture>(&gesture)) return &draw->object;
    if (auto* arrow = std::get_if<ArrowSecondClickGesture>(&gesture)) return &arrow->object;
    if (auto* polyline = std::get_if<PolylineGesture>(&gesture)) return &polyline->object;
    return nullptr;
}

std::vector<ObjectId> raw_selection(const AnnotationEditor& editor) {
    if (editor.multi_selection.size() >= 2) return editor.multi_selection;
    if (editor.selected) return {*editor.selected};
    return {};
}

} // namespace

bool area_fits_canvas(const EditorRect& area, const EditorRect& canvas) {
    return area_selection::fits_canvas(area, canvas);
}

AnnotationEditor new_annotation_editor(const EditorRect& canvas, std::optional<EditorRect> area) {
    AnnotationEditor editor;
    editor.canvas = canvas;
    editor.area = area;
    return editor;
}

bool editor_is_calm(const AnnotationEditor& editor) {
    return std::holds_alternative<std::monostate>(editor.gesture) && !editor.text_edit &&
           !editor.lasso_result && !editor.watermark.input_text;
}

bool annotation_supports_radius(const AnnotationObject& object) {
    switch (object.tool) {
    case Tool::Rectangle:
    case Tool::HighlighterRect:
    case Tool::Spotlight:
        return true;
    case Tool::Mosaic:
    case Tool::Blur:
        return !object.effect_regions.has_value();
    default:
        return false;
    }
}

bool tool_remembers_style(Tool tool) {
    return tool != Tool::Crop && tool != Tool::Edit && tool != Tool::Lasso &&
           tool != Tool::SmartMosaic;
}

AnnotationStyle editor_tool_style(const AnnotationEditor& editor) {
    AnnotationStyle style = editor.working_style;
    const auto remembered = editor.tool_styles.find(editor.tool);
    const AnnotationStyle* r =
        remembered == editor.tool_styles.end() ? nullptr : &remembered->second;
    if (editor.tool == Tool::Highlighter && r != nullptr)
        style.highlighter_shape = r->highlighter_shape;
    if (gesture_new_object(editor.gesture) != nullptr) return style;
    // A selected object lent its radius to the working style; the tool keeps its own.
    const std::size_t selected = editor_selection_ids(editor).size();
    if (selected >= 2 || (selected >= 1 && has_radius_memory(editor.tool))) {
        switch (editor.tool) {
        case Tool::Rectangle:
            style.radius =
                r == nullptr ? 0.0F : (r->rectangle_radii ? (*r->rectangle_radii)[0] : r->radius);
            style.rectangle_radii = r == nullptr ? std::nullopt : r->rectangle_radii;
            break;
        case Tool::Mosaic:
        case Tool::Blur:
            style.effect_radius = r == nullptr ? 0.0F : r->effect_radius;
            break;
        default:
            style.radius = r == nullptr ? 0.0F : r->radius;
            break;
        }
    }
    return style;
}

void style_take_object_radii(AnnotationStyle& style, const AnnotationObject& object) {
    const AnnotationStyle& s = object.style;
    switch (object.tool) {
    case Tool::Rectangle:
        style.radius = s.rectangle_radii ? (*s.rectangle_radii)[0] : s.radius;
        style.rectangle_radii = s.rectangle_radii;
        break;
    case Tool::Mosaic:
    case Tool::Blur:
        style.effect_radius = s.effect_radius;
        break;
    default:
        style.radius = s.radius;
        break;
    }
}

std::vector<ObjectId> selection_ids_in_scope(const AnnotationEditor& editor,
                                             const std::vector<ObjectId>& ids) {
    const GroupPath scope = editor_current_scope(editor);
    std::set<ScopeUnit> units;
    for (const ObjectId id : ids) {
        const DocumentEntry* entry = find_entry(editor.document, id);
        if (entry == nullptr) continue;
        if (auto unit = object_scope_unit(*entry, scope)) units.insert(*unit);
    }
    std::vector<ObjectId> widened;
    if (units.empty()) return widened;
    for (const DocumentEntry& entry : editor.document.entries) {
        const auto unit = object_scope_unit(entry, scope);
        if (unit && units.contains(*unit)) widened.push_back(entry.id);
    }
    return widened;
}

std::vector<ObjectId> editor_selection_ids(const AnnotationEditor& editor) {
    return selection_ids_in_scope(editor, raw_selection(editor));
}

std::vector<SelectionItem> editor_selected_objects(const AnnotationEditor& editor) {
    if (const auto* transform = std::get_if<TransformGesture>(&editor.gesture))
        return transform->copies;
    std::vector<SelectionItem> items;
    for (const ObjectId id : editor_selection_ids(editor)) {
        if (const AnnotationObject* object = document_find_object(editor.document, id))
            items.emplace_back(id, *object);
    }
    return items;
}

std::optional<GroupId> editor_enter_target(const AnnotationEditor& editor) {
    const GroupPath scope = editor_current_scope(editor);
    std::optional<ScopeUnit> common;
    for (const ObjectId id : editor_selection_ids(editor)) {
        const DocumentEntry* entry = find_entry(editor.document, id);
        const auto unit = entry == nullptr ? std::nullopt : object_scope_unit(*entry, scope);
        if (!unit || !unit->is_group || (common && *common != *unit)) return std::nullopt;
        common = unit;
    }
    if (!common) return std::nullopt;
    return common->id;
}

bool editor_select_in_scope(AnnotationEditor& editor, ObjectId id) {
    editor.multi_selection = selection_ids_in_scope(editor, {id});
    const bool listed = std::find(editor.multi_selection.begin(), editor.multi_selection.end(),
                                  id) != editor.multi_selection.end();
    editor.selected = listed ? std::optional(id) : std::nullopt;
    editor.selected_node.reset();
    editor.hovered.reset();
    return listed;
}

void editor_clear_selection(AnnotationEditor& editor) {
    editor.selected.reset();
    editor.multi_selection.clear();
    editor.selected_node.reset();
}

std::optional<AnnotationObject> editor_pending_local_fill(const AnnotationEditor& editor) {
    const auto* draw = std::get_if<DrawGesture>(&editor.gesture);
    if (draw == nullptr || draw->object.tool != Tool::LocalFill || draw->fill_ready) return std::nullopt;
    return draw->object;
}

bool editor_replace_pending_local_fill(AnnotationEditor& editor, const AnnotationObject& copied, AnnotationObject filled) {
    const auto pending = editor_pending_local_fill(editor);
    if (!pending || !annotation_equals(*pending, copied)) return false;
    auto& draw = std::get<DrawGesture>(editor.gesture);
    draw.object = std::move(filled);
    draw.fill_ready = true;
    ++editor.change_counter;
    return true;
}

const AnnotationObject* gesture_new_object(const PendingGesture& gesture) {
    return new_object_of(gesture);
}

AnnotationObject* gesture_new_object(PendingGesture& gesture) { return new_object_of(gesture); }

bool spotlight_looks_equal(const AnnotationStyle& a, const AnnotationStyle& b) {
    return a.color == b.color && a.width == b.width && a.opacity == b.opacity;
}

void style_take_spotlight_look(AnnotationStyle& target, const AnnotationStyle& look) {
    target.color = look.color;
    target.width = look.width;
    target.opacity = look.opacity;
}

const AnnotationObject* editor_focused_object(const AnnotationEditor& editor) {
    if (editor.text_edit) return &editor.text_edit->object;
    if (!editor.selected) return nullptr;
    const ObjectId id = *editor.selected;
    const DocumentEntry* entry = find_entry(editor.document, id);
    if (entry == nullptr || !object_group_path_starts_with(*entry, editor_current_scope(editor)))
        return nullptr;
    if (const auto* transform = std::get_if<TransformGesture>(&editor.gesture)) {
        const auto copy = std::find_if(transform->copies.begin(), transform->copies.end(),
                                       [&](const SelectionItem& item) { return item.first == id; });
        return copy == transform->copies.end() ? nullptr : &copy->second;
    }
    if (const auto* object = std::get_if<ObjectGesture>(&editor.gesture);
        object != nullptr && object->id == id) {
        return &object->working;
    }
    return &entry->object;
}

ObjectId editor_insert_object(AnnotationEditor& editor, AnnotationObject object) {
    AnnotationDocument& document = editor.document;
    const GroupMembership membership = path_to_membership(editor_current_scope(editor));
    const ObjectId id = ++document.id_clock;
    DocumentEntry entry{membership.group, std::move(object), membership.nested_groups, id};
    const std::uint64_t index = document.entries.size();
    document_execute_command(document, {InsertCommand{std::move(entry), index}});
    return id;
}

void editor_revalidate_scope(AnnotationEditor& editor) {
    const GroupPath scope = editor_current_scope(editor);
    if (scope != editor.group_path) {
        editor.group_path = scope;
        ++editor.scope_generation;
        ++editor.change_counter;
        editor_clear_selection(editor);
        return;
    }
    const auto in_scope = [&](ObjectId id) {
        const DocumentEntry* entry = find_entry(editor.document, id);
        return entry != nullptr && object_group_path_starts_with(*entry, scope);
    };
    if (editor.selected && !in_scope(*editor.selected)) {
        editor.selected.reset();
        editor.selected_node.reset();
    }
    std::erase_if(editor.multi_selection, [&](ObjectId id) { return !in_scope(id); });
}

void editor_sync_selection_state(AnnotationEditor& editor) {
    if (!std::holds_alternative<std::monostate>(editor.gesture) || editor.text_edit) return;
    if (editor.selected_node && (editor_selection_ids(editor).size() != 1 ||
                                 editor.selected != editor.selected_node->first)) {
        editor.selected_node.reset();
    }
    if (!editor.selected) return;
    if (const AnnotationObject* object = document_find_object(editor.document, *editor.selected)) {
        editor.working_style = object->style;
    } else {
        editor.selected.reset();
        editor.selected_node.reset();
    }
}

void editor_arrange(AnnotationEditor& editor, bool to_front) {
    document_arrange_objects(editor.document, editor_selection_ids(editor), to_front);
}

bool editor_group(AnnotationEditor& editor, bool group) {
    if (!editor_commit_gesture(editor)) return false;
    editor_commit_text_edit(editor);
    const std::vector<ObjectId> ids = editor_selection_ids(editor);
    const bool changed =
        document_group_objects(editor.document, ids, editor_current_scope(editor), group);
    editor_revalidate_scope(editor);
    editor.multi_selection = ids;
    editor.selected = ids.empty() ? std::nullopt : std::optional(ids.back());
    editor_sync_selection_state(editor);
    return changed;
}

std::vector<ObjectId> editor_duplicate(AnnotationEditor& editor) {
    return document_duplicate_objects(editor.document, editor_selection_ids(editor),
                                      editor_current_scope(editor));
}

void editor_rotate_selection(AnnotationEditor& editor, float degrees) {
    if (!editor_commit_gesture(editor)) return;
    if (editor.tool == Tool::Watermark) {
        rotate_watermark_object(editor, true, degrees);
        return;
    }
    editor_commit_text_edit(editor);
    std::vector<SelectionItem> items = editor_selected_objects(editor);
    if (!(std::fabs(degrees) >= kNoTurn) || items.empty()) return;
    // One object turns about its own centre, so it stays where it is; several turn about the
    // middle of the box their turned shapes cover.
    Point centre = rect_centre(annotation_bounds(items.front().second));
    if (items.size() > 1) {
        std::vector<RegionRect> boxes;
        for (const auto& item : items)
            boxes.push_back(annotation_rotated_bounds(item.second));
        centre = rect_centre(region_union_bounds(boxes));
    }
    for (auto& item : items)
        annotation_rotate_about(item.second, centre, degrees);
    document_replace_objects(editor.document, items, std::monostate{});
    ++editor.change_counter;
}

void rotate_watermark_object(AnnotationEditor& editor, bool relative, float degrees) {
    editor_close_watermark_input(editor);
    if (!editor.watermark.layer) return;
    const ObjectId id = *editor.watermark.layer;
    const AnnotationObject* stored = document_find_object(editor.document, id);
    if (stored == nullptr) return;
    const float angle = relative ? degrees : -stored->rotation;
    if (!(std::fabs(angle) >= kNoTurn)) return;
    AnnotationObject turned = *stored;
    annotation_rotate_about(turned, rect_centre(annotation_bounds(turned)), angle);
    document_replace_object(editor.document, id, std::move(turned));
    editor_sync_watermark_state(editor, id);
    ++editor.change_counter;
}

core::Result<void> editor_set_composite_effect(AnnotationObject& object,
                                               std::vector<RegionRect> regions, bool managed) {
    if ((object.tool != Tool::Mosaic && object.tool != Tool::Blur) || regions.empty() ||
        regions.size() > kMaxEffectRegions ||
        !std::all_of(regions.begin(), regions.end(), region_is_sane)) {
        return core::Error::bad_input(
            {"复合效果需要有效的马赛克/模糊区域（最多4096个）",
             "A composite effect needs valid mosaic or blur regions (at most 4096)"});
    }
    const Rect box = region_union_bounds(regions);
    if (!std::isfinite(box.width) || !std::isfinite(box.height) || !(box.width > 0.0F) ||
        !(box.height > 0.0F)) {
        return core::Error::bad_input({"复合效果区域范围无效或溢出",
                                       "The composite effect's regions are invalid or overflow"});
    }
    object.points = {{box.x, box.y}, {box.x + box.width, box.y + box.height}};
    object.rotation = 0.0F;
    object.effect_regions =
        EffectRegions{std::make_shared<const std::vector<RegionRect>>(std::move(regions)), managed};
    return core::ok();
}

WatermarkInputIdentity watermark_input_identity(const WatermarkEditState& state) {
    return {state.layer, state.instance, state.input_token};
}

void reset_watermark_edit_state(WatermarkEditState& state) {
    if (state.input_token == std::numeric_limits<std::uint64_t>::max()) {
        std::fputs("水印输入令牌计数耗尽\n", stderr);
        std::abort();
    }
    ++state.input_token;
    state.input_text.reset();
    state.merge_key.reset();
    state.last_commit.reset();
}

bool close_watermark_input(WatermarkEditState& state, const WatermarkInputIdentity& identity) {
    if (watermark_input_identity(state) != identity) return false;
    state.input_text.reset();
    return true;
}

void editor_close_watermark_input(AnnotationEditor& editor) {
    const bool active = editor.watermark.input_text.has_value();
    close_watermark_input(editor.watermark, watermark_input_identity(editor.watermark));
    if (active) ++editor.change_counter;
    reset_watermark_edit_state(editor.watermark);
}

void editor_sync_watermark_state(AnnotationEditor& editor, std::optional<ObjectId> selected) {
    const auto is_layer = [&](std::optional<ObjectId> id) {
        const AnnotationObject* object = id ? document_find_object(editor.document, *id) : nullptr;
        return object != nullptr && object->tool == Tool::Watermark;
    };
    std::optional<ObjectId> layer;
    if (is_layer(selected)) {
        layer = selected;
    } else if (is_layer(editor.watermark.layer)) {
        layer = editor.watermark.layer;
    } else {
        // The topmost layer is the one a watermark edit continues.
        for (const DocumentEntry& entry : editor.document.entries) {
            if (entry.object.tool == Tool::Watermark) layer = entry.id;
        }
    }
    editor.watermark.layer = layer;
    ++editor.watermark.instance;
    reset_watermark_edit_state(editor.watermark);
    if (editor.tool == Tool::Watermark && layer) {
        editor.working_style = document_find_object(editor.document, *layer)->style;
    }
    editor.watermark_synced_stamp = editor.document.change_stamp;
}

} // namespace brivanta::annotation
