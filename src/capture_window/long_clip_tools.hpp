#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/editor/editor.hpp"
#include "capture_window/long_clip_palette.hpp"
#include "core/bilingual_text.hpp"
#include "core/geometry.hpp"
#include "long_clip/clip_view.hpp"
#include "toolbar/toolbar_store.hpp"
#include "ui/element.hpp"

// The clip editor's tools column and its tool palette: the Clip tool cuts the image, Select works
// on annotations, the capture toolbar's tools and groups draw, and a group button or the library
// button opens a palette over the image to pick a tool from. Digits pick the same: 1 Clip,
// 2 Select, 3 … 8 the toolbar's entries, 9 the lasso, 0 the library.
namespace brivanta::capture_window {

// The palettes: a toolbar group's (its index 0 … 5), the library of all tools, none.
inline constexpr std::uint8_t kClipLibraryPalette = 6;

struct ClipToolAction {
    enum class Kind : std::uint8_t { select_tool, toggle_palette };
    Kind kind = Kind::select_tool;
    std::uint8_t value = 0;  // a tool, or a palette
    friend bool operator==(const ClipToolAction&, const ClipToolAction&) = default;
};

struct ClipToolButton {
    std::uint32_t id = 0;
    std::string icon;  // "icons/<name>.svg"
    core::BilingualText label;
    core::BilingualText tooltip;
    bool selected = false;
    bool highlighted = false;
    bool badge = false;  // opens a palette
    ClipToolAction action;
};

// The tool of the focused annotation, else the editor's own.
annotation::Tool effective_clip_tool(const annotation::AnnotationEditor& editor);

// The display name of a toolbar group (0 Shapes … 5 Erase).
core::BilingualText clip_tool_group_label(std::uint8_t group);

// The column's buttons in order: Clip, Select, one per toolbar entry, Library.
std::vector<ClipToolButton> clip_tool_column_buttons(const annotation::AnnotationEditor& editor,
                                                     const toolbar::ToolbarConfig& config, std::uint8_t open_popup);

// Where the open palette lies over the canvas (logical pixels) and how wide its two columns are.
struct ClipToolPaletteLayout {
    float left = 0, top = 0, width = 0, max_height = 0, cell_width = 0;
};
ClipToolPaletteLayout clip_tool_palette_layout(const core::RectF& canvas);

struct ClipToolPaletteSection {
    core::BilingualText title;  // empty in a group's palette
    std::vector<annotation::Tool> tools;
    std::uint32_t first_button = 0;
};
struct ClipToolPalette {
    core::BilingualText title;
    std::string icon;
    std::vector<ClipToolPaletteSection> sections;
};
// The palette `open_popup` names; none when it names no palette.
std::optional<ClipToolPalette> clip_tool_palette(std::uint8_t open_popup);

// A click of the column or the palette: picking a tool closes the palette, a palette button opens
// its palette or closes it when it is open.
void apply_clip_tool_action(long_clip::LongClipView& view, ClipToolAction action);

// The digit keys of the clip editor: what a plain, unrepeated digit does; none for other keys and
// for a digit whose toolbar entry does not exist (the editor swallows every plain digit).
std::optional<ClipToolAction> clip_tool_digit_action(std::string_view key, const toolbar::ToolbarConfig& config);

// The column (in `tools_column`) and, while one is open, the palette (over the canvas).
ui::Element long_clip_tools_column(const std::vector<ClipToolButton>& buttons, float column_width,
                                   const ClipChromePalette& palette, const std::function<void(ClipToolAction)>& act);
std::optional<ui::Element> long_clip_tool_palette(std::uint8_t open_popup, annotation::Tool current, const core::RectF& canvas,
                                                  const ClipChromePalette& palette, const std::function<void(ClipToolAction)>& act);

}  // namespace brivanta::capture_window
