/*
 * Builds the list of objects to draw by laying the editor's unfinished work over copies of the
 * document's entries, which stay untouched. The order is fixed: the running gesture, then the text
 * being edited, then the shared spotlight look, then the watermark being typed. The spotlight
 * functions keep one look across the document's spotlights, the remembered tool style and the
 * working style, with a spotlight in a running gesture taking precedence. The last functions bring
 * the smart mosaic effect into the editor, either from the document or from a finished result that
 * still fits it.
 */
#include "annotation/editor/render_list.hpp"

#include <algorithm>

#include "annotation/editor/group_scope.hpp"

namespace brivanta::annotation {

namespace {

using Slot = std::pair<std::optional<ObjectId>, AnnotationObject>;

constexpr std::uint32_t kLocalFillPreviewColour = 0x3399FF;
constexpr float kLocalFillPreviewOpacity = 0.4F;

bool is_spotlight(const AnnotationObject& object) { return object.tool == Tool::Spotlight; }

bool document_has_spotlight(const AnnotationDocument& document) {
    return std::any_of(document.entries.begin(), document.entries.end(),
                       [](const DocumentEntry& e) { return is_spotlight(e.object); });
}

// The LocalFill being drawn shows as a thin blue stroke until its fill has been computed.
AnnotationObject local_fill_preview(AnnotationObject object) {
    // Changes a copy, so the gesture's own object stays a LocalFill. Points and stroke width are
    // kept, while dashes and smoothing are switched off so that the style's settings do not alter
    // the stroke.
    object.tool = Tool::Pen;
    object.style.color = kLocalFillPreviewColour;
    object.style.opacity = kLocalFillPreviewOpacity;
    object.style.dashed = false;
    object.style.pencil_smooth = false;
    object.style.polyline_smooth = false;
    object.style.highlighter_blend = HighlighterBlend::Alpha;
    return object;
}

// The spotlight a running gesture changes, whose look every spotlight shows meanwhile.
const AnnotationObject* gesture_spotlight(const PendingGesture& gesture) {
    // The pointer returned leads into the gesture, so it must not outlive it or be used after the
    // gesture changes.
    if (const auto* object = std::get_if<ObjectGesture>(&gesture)) {
        return is_spotlight(object->working) ? &object->working : nullptr;
    }
    if (const auto* transform = std::get_if<TransformGesture>(&gesture)) {
        // When several spotlights are transformed together, the last one in the list sets the
        // look.
        const auto last =
            std::find_if(transform->copies.rbegin(), transform->copies.rend(),
                         [](const SelectionItem& item) { return is_spotlight(item.second); });
        return last == transform->copies.rend() ? nullptr : &last->second;
    }
    const AnnotationObject* drawn = gesture_new_object(gesture);
    return drawn != nullptr && is_spotlight(*drawn) ? drawn : nullptr;
}

// Replaces the object in its slot, so it keeps its place in the stacking order. Slots without an
// id never match, and an id that is not listed changes nothing.
void substitute(std::vector<Slot>& slots, ObjectId id, const AnnotationObject& object) {
    for (auto& slot : slots) {
        if (slot.first == id) slot.second = object;
    }
}

bool holds(const std::vector<Slot>& slots, ObjectId id) {
    return std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.first == id; });
}

} // namespace

AnnotationObject editor_watermark_layer_object(const AnnotationEditor& editor) {
    AnnotationObject layer;
    // A stored layer keeps its own style and box. Without one, a new layer takes the working style
    // and spans the area, or the whole canvas when no area is set.
    const AnnotationObject* stored =
        editor.watermark.layer ? document_find_object(editor.document, *editor.watermark.layer)
                               : nullptr;
    if (stored != nullptr) {
        layer = *stored;
    } else {
        const EditorRect box = editor.area.value_or(editor.canvas);
        layer.tool = Tool::Watermark;
        layer.style = editor.working_style;
        const auto x = static_cast<float>(box.x);
        const auto y = static_cast<float>(box.y);
        layer.points = {{x, y},
                        {x + static_cast<float>(box.width), y + static_cast<float>(box.height)}};
    }
    // The typed text replaces the text in both cases, even when it is empty; without input a
    // stored layer keeps its own.
    if (editor.watermark.input_text) layer.text = *editor.watermark.input_text;
    return layer;
}

std::vector<AnnotationObject> editor_render_objects(const AnnotationEditor& editor) {
    std::vector<Slot> slots;
    slots.reserve(editor.document.entries.size() + 2);
    for (const DocumentEntry& entry : editor.document.entries)
        slots.emplace_back(entry.id, entry.object);

    // A drawn object that is not valid yet is left out of the list. It has no document entry, so
    // its slot gets no id.
    if (const AnnotationObject* drawn = gesture_new_object(editor.gesture);
        drawn && annotation_is_valid(*drawn)) {
        if (drawn->tool == Tool::LocalFill) {
            slots.emplace_back(std::nullopt, local_fill_preview(*drawn));
        } else if (is_spotlight(*drawn) && !document_has_spotlight(editor.document)) {
            slots.emplace(slots.begin(), std::nullopt,
                          *drawn); // the first spotlight dims beneath everything
        } else {
            slots.emplace_back(std::nullopt, *drawn);
        }
    } else if (const auto* object = std::get_if<ObjectGesture>(&editor.gesture)) {
        substitute(slots, object->id, object->working);
    } else if (const auto* transform = std::get_if<TransformGesture>(&editor.gesture)) {
        for (const auto& [id, copy] : transform->copies)
            substitute(slots, id, copy);
    } else if (const auto* erase = std::get_if<EraseGesture>(&editor.gesture)) {
        // Objects marked by the eraser disappear from the list while the document still holds
        // them. Slots without an id are kept.
        std::erase_if(slots, [&](const Slot& s) {
            return s.first && std::find(erase->marked.begin(), erase->marked.end(), *s.first) !=
                                  erase->marked.end();
        });
    }

    // An existing object is replaced in place. The `holds` check covers one that is no longer
    // listed: `substitute` would do nothing then and the text would vanish, so it is appended like
    // a new one.
    if (const auto& edit = editor.text_edit; edit && annotation_is_valid(edit->object)) {
        if (edit->existing && holds(slots, edit->id)) {
            substitute(slots, edit->id, edit->object);
        } else {
            slots.emplace_back(std::nullopt, edit->object);
        }
    }

    // Runs after the gesture and text copies are in place; done earlier, a substituted copy would
    // overwrite the look with its own.
    if (const AnnotationObject* look = gesture_spotlight(editor.gesture)) {
        const AnnotationStyle style = look->style;
        for (auto& slot : slots) {
            if (is_spotlight(slot.second)) style_take_spotlight_look(slot.second.style, style);
        }
    }

    if (editor.watermark.input_text) {
        AnnotationObject layer = editor_watermark_layer_object(editor);
        const auto& target = editor.watermark.layer;
        // A listed layer is replaced even when the typed text is blank, so clearing the input
        // shows at once. A new layer is added only once it has some text.
        if (target && holds(slots, *target)) {
            substitute(slots, *target, layer);
        } else if (!text_is_blank(layer.text)) {
            // A new layer goes directly above the document's first spotlight, or to the very
            // bottom without one: Pen, Spotlight, Arrow becomes Pen, Spotlight, watermark, Arrow.
            const auto& entries = editor.document.entries;
            const auto first =
                std::find_if(entries.begin(), entries.end(),
                             [](const DocumentEntry& e) { return is_spotlight(e.object); });
            auto at = slots.begin();
            if (first != entries.end()) {
                // The spotlight is looked up by id because slots may have been added or erased, so
                // its index in the document need not match. If the eraser has marked it, the
                // search ends at the end of the list and the layer is appended there.
                at = std::find_if(slots.begin(), slots.end(),
                                  [&](const Slot& s) { return s.first == first->id; });
                if (at != slots.end()) ++at;
            }
            slots.emplace(at, std::nullopt, std::move(layer));
        }
    }

    std::vector<AnnotationObject> objects;
    objects.reserve(slots.size());
    for (auto& slot : slots)
        objects.push_back(std::move(slot.second));
    return objects;
}

// Extends a list of replacements so that the document's spotlights end up with the look of
// `style`; without a style the list comes back unchanged. With spotlights 1, 2 and 3, where 1 is
// already listed and 2 already has the look, just 3 is added.
std::vector<ObjectReplacement>
collect_spotlight_look_updates(const AnnotationEditor& editor,
                               std::vector<ObjectReplacement> replacements,
                               const std::optional<AnnotationStyle>& style) {
    if (!style) return replacements;
    for (const DocumentEntry& entry : editor.document.entries) {
        if (!is_spotlight(entry.object)) continue;
        const auto listed =
            std::find_if(replacements.begin(), replacements.end(),
                         [&](const ObjectReplacement& r) { return r.first == entry.id; });
        if (listed != replacements.end()) {
            // The look goes into the replacement already listed, which keeps its other changes and
            // avoids a second entry for the same id.
            style_take_spotlight_look(listed->second.style, *style);
        } else if (!spotlight_looks_equal(entry.object.style, *style)) {
            AnnotationObject copy = entry.object;
            style_take_spotlight_look(copy.style, *style);
            replacements.emplace_back(entry.id, std::move(copy));
        }
    }
    return replacements;
}

void editor_adopt_spotlight_look(AnnotationEditor& editor) {
    std::optional<AnnotationStyle> look;
    // A spotlight in the running gesture wins over the document; otherwise the last spotlight
    // entry supplies the look. With neither, nothing changes.
    if (const AnnotationObject* in_use = gesture_spotlight(editor.gesture)) look = in_use->style;
    if (!look) {
        const auto& entries = editor.document.entries;
        const auto last =
            std::find_if(entries.rbegin(), entries.rend(),
                         [](const DocumentEntry& e) { return is_spotlight(e.object); });
        if (last != entries.rend()) look = last->object.style;
    }
    if (!look) return;
    // An existing remembered style keeps everything but the look; a missing one starts from the
    // tool's default.
    auto [remembered, inserted] =
        editor.tool_styles.try_emplace(Tool::Spotlight, tool_default_style(Tool::Spotlight));
    style_take_spotlight_look(remembered->second, *look);
    // With another tool active, the working style belongs to that tool and is left alone.
    if (editor.tool == Tool::Spotlight) style_take_spotlight_look(editor.working_style, *look);
}

void editor_adopt_smart_mosaic_look(AnnotationEditor& editor) {
    if (editor.tool != Tool::SmartMosaic) return;
    const auto& entries = editor.document.entries;
    // Searches from the end of the entries, so the last managed effect wins. Without one, the
    // current effect and working style stay.
    const auto last = std::find_if(entries.rbegin(), entries.rend(), [](const DocumentEntry& e) {
        return annotation_is_managed_effect(e.object);
    });
    if (last == entries.rend()) return;
    editor.smart_mosaic_effect = {last->object.tool, last->object.style};
    editor.working_style = last->object.style;
}

// Returns false for a result that no longer fits: another tool, a different change stamp, a
// gesture that may depend on the document, or an expected object that is gone or differs. These
// checks come before the first write, so a refused result leaves the editor as it was.
bool editor_apply_smart_mosaic_result(AnnotationEditor& editor, const SmartMosaicResult& result) {
    // A pending new object does not depend on the document, so it does not block the result.
    const bool gesture_allows = std::holds_alternative<std::monostate>(editor.gesture) ||
                                std::holds_alternative<DrawGesture>(editor.gesture) ||
                                std::holds_alternative<ArrowSecondClickGesture>(editor.gesture);
    if (editor.tool != Tool::SmartMosaic || editor.document.change_stamp != result.change_stamp ||
        !gesture_allows) {
        return false;
    }
    for (const auto& [id, object] : result.expected) {
        const AnnotationObject* stored = document_find_object(editor.document, id);
        if (stored == nullptr || !annotation_equals(*stored, object)) return false;
    }
    std::vector<ObjectId> removals;
    for (const auto& pair : result.expected) {
        // The object to be replaced must not be on the removal list as well: with 4, 5 and 6
        // expected and 5 replaced, 4 and 6 are removed and 5 gets the new object.
        if (!(result.replace && result.object && pair.first == result.id))
            removals.push_back(pair.first);
    }
    if (result.object && !result.replace) {
        document_insert_object(editor.document, *result.object);
    } else if (result.object) {
        document_apply_object_changes(editor.document, {{result.id, *result.object}}, removals, {});
    } else {
        // A result without an object clears the expected ones and adds nothing.
        document_apply_object_changes(editor.document, {}, removals, {});
    }
    editor.smart_mosaic_effect = result.effect;
    editor.working_style = result.effect.style;
    editor_drop_group_scope(editor);
    // The host redraws when this counter moves, and radius snapshots taken before it stop
    // matching.
    ++editor.change_counter;
    return true;
}

} // namespace brivanta::annotation
