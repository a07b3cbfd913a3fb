#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// The per-tool style memory: what each drawing tool draws with next, and the live store behind
// tool-presets.json that the host saves it into.

// The pairs to persist: every remembered style, then the current tool's live style (unless the
// tool keeps none), so the live one wins when the pairs are stored in order.
std::vector<std::pair<Tool, AnnotationStyle>> editor_tool_styles(const AnnotationEditor& editor);

const AnnotationStyle* find_tool_style_entry(const std::map<Tool, AnnotationStyle>& styles, Tool tool);

// Whether the Highlighter draws straight lines: its remembered style, else the working style
// while it is the current tool.
bool editor_highlighter_is_line(const AnnotationEditor& editor);
// Sets the Highlighter's shape in its memory (created from the tool's style when missing) and in
// the working style.
void editor_set_highlighter_shape(AnnotationEditor& editor, HighlighterShape shape);

// Spotlights share one look (colour, width, opacity).
bool editor_spotlight_in_focus(const AnnotationEditor& editor);
// The look a change from `old_style` to `new_style` gives the spotlights; none when no spotlight
// is in focus or the look did not change.
std::optional<AnnotationStyle> spotlight_style_update(const AnnotationEditor& editor,
                                                      const AnnotationStyle& old_style,
                                                      const AnnotationStyle& new_style);
void editor_remember_spotlight_style(AnnotationEditor& editor,
                                     const std::optional<AnnotationStyle>& update);

// The live preset store: the current entries, the entries as last loaded or saved, and the tools
// whose current entry differs from the saved one. A tool at its built-in default has no entry.
struct ToolPresets {
    std::map<Tool, AnnotationStyle> current;
    std::map<Tool, AnnotationStyle> saved;
    std::set<Tool> changed;
};

// The tool's preset, else its built-in default.
AnnotationStyle tool_preset_style(const ToolPresets& presets, Tool tool);
// Stores a sanitised style for a drawing tool (Rectangle to PixelEraser); true when the store
// changed.
bool update_tool_preset(ToolPresets& presets, Tool tool, const AnnotationStyle& style);
// Seeds the editor's memory from the store for every drawing tool.
void seed_tool_styles(AnnotationEditor& editor, const ToolPresets& presets);
// Passes every pair of `editor_tool_styles` to the store; true when it changed.
bool persist_tool_styles(const AnnotationEditor& editor, ToolPresets& presets);

} // namespace brivanta::annotation
