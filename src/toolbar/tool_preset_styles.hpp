#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "annotation/style.hpp"
#include "annotation/tool.hpp"
#include "core/error.hpp"
#include "settings/stored_records.hpp"

// The style each drawing tool remembers across captures: how a stored tool-presets.json record
// becomes a style, the range check, and the style a tool starts with before it remembers one.
namespace brivanta::toolbar {

using annotation::AnnotationStyle;
using annotation::Tool;

// The style missing members of a stored record take.
AnnotationStyle preset_reader_base_style(Tool tool);
// The style of a tool that has no remembered style yet.
AnnotationStyle builtin_tool_style(Tool tool);

// An optional "#" or "0x" and exactly six hexadecimal digits.
std::optional<std::uint32_t> parse_preset_color(std::string_view text);

// The system's font families: the index of a name, and how many there are.
struct FontCatalogue {
    std::function<std::optional<std::uint64_t>(std::string_view)> find;
    std::uint64_t count = 1;
};
// The process's font list (annotation/text/format).
FontCatalogue system_font_catalogue();

// Every value outside its range takes the base's.
AnnotationStyle sanitize_preset_style(Tool tool, const AnnotationStyle& style, const AnnotationStyle& base,
                                      std::uint64_t font_count);
// The stored record of a style (what a missing member reads as).
settings::PresetFields preset_fields_of(const AnnotationStyle& style);
AnnotationStyle style_from_preset(Tool tool, const settings::PresetFields& fields, const AnnotationStyle& base,
                                  const FontCatalogue& fonts);

std::map<Tool, AnnotationStyle> read_tool_preset_styles(const settings::PresetsFile& file, const FontCatalogue& fonts);
core::Result<std::map<Tool, AnnotationStyle>> load_tool_preset_styles(const std::filesystem::path& data_dir,
                                                                      const FontCatalogue& fonts);

}  // namespace brivanta::toolbar
