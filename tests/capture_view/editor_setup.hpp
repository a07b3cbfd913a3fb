#pragma once

// States put straight into the editor a capture view hosts, where the steps that lead to them would
// be long or where no step leaves exactly that state (a gesture half done, a tool chosen without
// what choosing one commits, a stamp moved with nothing else). Everything else a test does to the
// editor goes through the host's `apply` and its own operations.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "annotation/editor/editor.hpp"
#include "capture_view/state/editor_host.hpp"

namespace brivanta::capture_view::testing {

// The current tool, nothing committed, ended or remembered on the way.
inline void set_tool_alone(EditorHost& host, annotation::Tool tool) { host.writable_editor().tool = tool; }

inline void hold_gesture(EditorHost& host, annotation::PendingGesture gesture) {
    host.writable_editor().gesture = std::move(gesture);
}

inline void hold_text_edit(EditorHost& host, std::optional<annotation::TextEdit> edit) {
    host.writable_editor().text_edit = std::move(edit);
}

// The open text edit works on a stored object.
inline void mark_text_edit_existing(EditorHost& host) { host.writable_editor().text_edit->existing = true; }

inline void hover_object(EditorHost& host, std::optional<annotation::ObjectId> id) { host.writable_editor().hovered = id; }

// The selection as given, outside the group scope's rules.
inline void select_alone(EditorHost& host, std::optional<annotation::ObjectId> selected,
                         std::vector<annotation::ObjectId> multi_selection = {}) {
    auto& editor = host.writable_editor();
    editor.selected = selected;
    editor.multi_selection = std::move(multi_selection);
}

inline void select_node(EditorHost& host, std::optional<std::pair<annotation::ObjectId, std::uint64_t>> node) {
    host.writable_editor().selected_node = node;
}

inline void set_working_style(EditorHost& host, const annotation::AnnotationStyle& style) {
    host.writable_editor().working_style = style;
}

// The style a tool remembers; none forgets it.
inline void set_tool_style(EditorHost& host, annotation::Tool tool, std::optional<annotation::AnnotationStyle> style) {
    auto& styles = host.writable_editor().tool_styles;
    if (style) {
        styles[tool] = *style;
    } else {
        styles.erase(tool);
    }
}

inline void place_canvas(EditorHost& host, const annotation::EditorRect& canvas) { host.writable_editor().canvas = canvas; }

inline void place_area(EditorHost& host, std::optional<annotation::EditorRect> area) { host.writable_editor().area = area; }

inline void set_crop_mask_alone(EditorHost& host, std::optional<annotation::LassoMask> mask) {
    host.writable_editor().document.crop_mask = std::move(mask);
}

inline void set_document_revision(EditorHost& host, std::uint64_t revision) {
    host.writable_editor().document.revision = revision;
}

inline void set_change_stamp(EditorHost& host, std::uint64_t stamp) { host.writable_editor().document.change_stamp = stamp; }

// The hosts redraw as if the editor had changed.
inline void ask_redraw(EditorHost& host) { ++host.writable_editor().change_counter; }

// The watermark input holds typed text.
inline void type_into_watermark(EditorHost& host, std::string text) {
    host.writable_editor().watermark.input_text = std::move(text);
}

}  // namespace brivanta::capture_view::testing
