#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/tool.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// The tool picker behind "More drawing tools": every drawing tool in four sections, and what
// choosing one does on the pin; with the small interface-text utilities of the same family.
namespace brivanta::pin_window {

// Not a tool: the picker's "Crop a copy…" item, which runs the pin's crop-a-copy command.
inline constexpr std::uint8_t kPickerCropCopy = 25;
// The highlighted tool while the pin is not annotating.
inline constexpr std::uint8_t kNoTool = 25;

struct PickerItem {
    std::string_view id;
    std::string_view label_zh;
    std::string_view label_en;
    std::uint8_t code = 0;  // a `Tool`, or kPickerCropCopy
};

struct PickerSection {
    std::string_view title_zh;
    std::string_view title_en;
    std::span<const PickerItem> items;
};

std::span<const PickerSection> pin_tool_picker_sections();

// What choosing an item needs of the pin and its annotation view.
class PinToolPickerHost {
public:
    virtual ~PinToolPickerHost() = default;
    // Finishes a pending local fill of the annotation view.
    virtual core::Result<void> complete_local_fill() = 0;
    virtual void set_status(const core::BilingualText& text) = 0;
    // Leaves the picker state of the annotation view, gives the keyboard back to the pin (after the
    // current cycle) and closes the picker window.
    virtual void close_picker() = 0;
    virtual void crop_a_copy() = 0;
    virtual core::Result<void> apply_annotation_mode(bool on) = 0;
    // Selects the tool exactly as a toolbar tool button does.
    virtual void select_tool(annotation::Tool tool) = 0;
};

// The click on an item: the picker stays open only when a pending fill cannot be finished.
void choose_picker_item(PinToolPickerHost& host, std::uint8_t code);

// The tool shown active in the picker.
std::uint8_t picker_highlighted_tool(bool annotation_mode, std::uint8_t current_tool);

// The font family at `index` of the installed list (vertical "@" families left out), or
// "Microsoft YaHei UI" for index 0 and past the end.
std::string font_family_name_at(std::span<const std::string> families, std::size_t index);
// The first entry equal under ASCII case folding (A-Z only).
std::optional<std::size_t> find_font_family_index(std::span<const std::string> families, std::string_view name);
// The installed families as the two lookups above take them; built once.
std::span<const std::string> installed_font_family_names();

// The width of an interface text in "Microsoft YaHei UI": ceil(advance) + 1 logical px.
float measure_ui_text_width(std::string_view text, int pixel_size, int weight);

}  // namespace brivanta::pin_window
