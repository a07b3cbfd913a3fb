/*
 * Remembers a style for each tool, in the editor's map while it runs and in the presets beyond
 * that. Seeding copies presets into the editor; persisting sends the editor's styles back through
 * the preset update, which stores only what differs from a tool's default and tracks which tools
 * differ from the saved set. Spotlight changes take a separate path: an update is worked out from
 * an old and a new style, then merged into the remembered entry.
 */
#include "annotation/editor/tool_memory.hpp"

#include <algorithm>

#include "annotation/style_presets.hpp"
#include "annotation/text/format.hpp"

namespace brivanta::annotation {

namespace {

// Relies on the enum order: the preset tools are one unbroken range, the same one that seeding
// walks.
bool is_preset_tool(Tool tool) {
    const auto value = static_cast<std::uint8_t>(tool);
    return value >= static_cast<std::uint8_t>(Tool::Rectangle) &&
           value <= static_cast<std::uint8_t>(Tool::PixelEraser);
}

bool entries_equal(const std::map<Tool, AnnotationStyle>& a, const std::map<Tool, AnnotationStyle>& b,
                   Tool tool) {
    const AnnotationStyle* x = find_tool_style_entry(a, tool);
    const AnnotationStyle* y = find_tool_style_entry(b, tool);
    // A missing entry equals only another missing entry.
    if (x == nullptr || y == nullptr) return x == y;
    return annotation_style_equals(*x, *y);
}

bool is_spotlight(const AnnotationObject* object) {
    return object != nullptr && object->tool == Tool::Spotlight;
}

} // namespace

std::vector<std::pair<Tool, AnnotationStyle>> editor_tool_styles(const AnnotationEditor& editor) {
    std::vector<std::pair<Tool, AnnotationStyle>> pairs(editor.tool_styles.begin(),
                                                        editor.tool_styles.end());
    // Appended last, so a tool already in the map can occur twice. Callers that apply the pairs in
    // order end with the style in use now.
    if (tool_remembers_style(editor.tool)) pairs.emplace_back(editor.tool, editor_tool_style(editor));
    return pairs;
}

const AnnotationStyle* find_tool_style_entry(const std::map<Tool, AnnotationStyle>& styles, Tool tool) {
    const auto it = styles.find(tool);
    return it == styles.end() ? nullptr : &it->second;
}

bool editor_highlighter_is_line(const AnnotationEditor& editor) {
    // The remembered entry wins even while the highlighter is the current tool; the working style
    // counts only when there is no entry.
    if (const AnnotationStyle* remembered = find_tool_style_entry(editor.tool_styles, Tool::Highlighter))
        return remembered->highlighter_shape == HighlighterShape::Line;
    return editor.tool == Tool::Highlighter &&
           editor.working_style.highlighter_shape == HighlighterShape::Line;
}

void editor_set_highlighter_shape(AnnotationEditor& editor, HighlighterShape shape) {
    const AnnotationStyle base = editor.tool == Tool::Highlighter ? editor_tool_style(editor)
                                                                   : tool_default_style(Tool::Highlighter);
    // An existing entry keeps its other fields and takes just the shape; `base` is used only when
    // the entry is created.
    editor.tool_styles.try_emplace(Tool::Highlighter, base).first->second.highlighter_shape = shape;
    editor.working_style.highlighter_shape = shape;
    ++editor.change_counter;
}

bool editor_spotlight_in_focus(const AnnotationEditor& editor) {
    if (!std::holds_alternative<std::monostate>(editor.gesture)) {
        if (const auto* transform = std::get_if<TransformGesture>(&editor.gesture)) {
            return std::any_of(transform->copies.begin(), transform->copies.end(),
                               [](const SelectionItem& item) { return is_spotlight(&item.second); });
        }
        if (const auto* single = std::get_if<ObjectGesture>(&editor.gesture))
            return is_spotlight(&single->working);
        // Other gestures count only through the object they are drawing; null yields false.
        return is_spotlight(gesture_new_object(editor.gesture));
    }
    if (editor.text_edit) return false;
    const std::vector<SelectionItem> selected = editor_selected_objects(editor);
    if (selected.empty()) return editor.tool == Tool::Spotlight;
    return std::any_of(selected.begin(), selected.end(),
                       [](const SelectionItem& item) { return is_spotlight(&item.second); });
}

std::optional<AnnotationStyle> spotlight_style_update(const AnnotationEditor& editor,
                                                      const AnnotationStyle& old_style,
                                                      const AnnotationStyle& new_style) {
    if (!editor_spotlight_in_focus(editor) || spotlight_looks_equal(old_style, new_style))
        return std::nullopt;
    std::optional<AnnotationStyle> base;
    if (const auto* transform = std::get_if<TransformGesture>(&editor.gesture)) {
        for (const auto& item : transform->copies) {
            // With several spotlights in the transform, the last one supplies the base.
            if (is_spotlight(&item.second)) base = item.second.style;
        }
    }
    if (!base) {
        if (const auto* single = std::get_if<ObjectGesture>(&editor.gesture);
            single != nullptr && is_spotlight(&single->working)) {
            base = single->working.style;
        } else if (const AnnotationObject* drawn = gesture_new_object(editor.gesture); is_spotlight(drawn)) {
            base = drawn->style;
        }
    }
    if (!base) {
        const auto& entries = editor.document.entries;
        // Searched from the back, so the last spotlight in the document's order is used, and the
        // tool default only when there is none.
        const auto top = std::find_if(entries.rbegin(), entries.rend(), [](const DocumentEntry& e) {
            return e.object.tool == Tool::Spotlight;
        });
        base = top != entries.rend() ? top->object.style : tool_default_style(Tool::Spotlight);
    }
    // Only fields that differ between the two styles are carried over. If the width goes from 4 to
    // 8 and the colour stays, the result has width 8 and the base's own colour and opacity.
    if (old_style.color != new_style.color) base->color = new_style.color;
    if (old_style.width != new_style.width) base->width = new_style.width;
    if (old_style.opacity != new_style.opacity) base->opacity = new_style.opacity;
    return base;
}

void editor_remember_spotlight_style(AnnotationEditor& editor,
                                     const std::optional<AnnotationStyle>& update) {
    if (!update || !editor_spotlight_in_focus(editor)) return;
    // A tool without an entry starts from its default, so fields outside the spotlight look are
    // still filled in.
    style_take_spotlight_look(
        editor.tool_styles.try_emplace(Tool::Spotlight, tool_default_style(Tool::Spotlight)).first->second,
        *update);
}

AnnotationStyle tool_preset_style(const ToolPresets& presets, Tool tool) {
    const AnnotationStyle* entry = find_tool_style_entry(presets.current, tool);
    return entry != nullptr ? *entry : tool_default_style(tool);
}

bool update_tool_preset(ToolPresets& presets, Tool tool, const AnnotationStyle& style) {
    if (!is_preset_tool(tool)) return false;
    const AnnotationStyle old = tool_preset_style(presets, tool);
    // Sanitized before any comparison, so input that reduces to the present preset counts as no
    // change.
    const AnnotationStyle fresh = sanitize_tool_preset(tool, style, old, font_families().size());
    if (annotation_style_equals(fresh, old)) return false;
    if (annotation_style_equals(fresh, tool_default_style(tool))) {
        // A default style is stored as absence, which the lookup above turns back into the
        // default.
        presets.current.erase(tool);
    } else {
        presets.current[tool] = fresh;
    }
    // The mark follows the difference from the saved set, not the fact of an edit: saved width 4
    // changed to 6 marks the tool, and going back to 4 clears it.
    if (entries_equal(presets.current, presets.saved, tool)) {
        presets.changed.erase(tool);
    } else {
        presets.changed.insert(tool);
    }
    return true;
}

void seed_tool_styles(AnnotationEditor& editor, const ToolPresets& presets) {
    for (auto t = static_cast<std::uint8_t>(Tool::Rectangle);
         t <= static_cast<std::uint8_t>(Tool::PixelEraser); ++t) {
        const auto tool = static_cast<Tool>(t);
        // Overwrites whatever the editor remembered for the tool, so seeding belongs before
        // editing.
        editor.tool_styles[tool] = tool_preset_style(presets, tool);
    }
}

bool persist_tool_styles(const AnnotationEditor& editor, ToolPresets& presets) {
    bool changed = false;
    for (const auto& [tool, style] : editor_tool_styles(editor))
        changed = update_tool_preset(presets, tool, style) || changed;
    return changed;
}

} // namespace brivanta::annotation
