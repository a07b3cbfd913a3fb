#pragma once

#include <filesystem>
#include <map>

#include "annotation/style.hpp"
#include "annotation/style_presets.hpp"
#include "annotation/tool.hpp"
#include "core/error.hpp"
#include "settings/stored_records.hpp"

// The style each drawing tool remembers across captures, as tool-presets.json stores it. The
// record, its reading and the range checks are the style's own (annotation/style_presets).
namespace brivanta::toolbar {

using annotation::AnnotationStyle;
using annotation::FontCatalogue;
using annotation::Tool;

// Each tool's entry read over the tool's reader base (annotation/tool_styles).
std::map<Tool, AnnotationStyle> read_tool_preset_styles(const settings::PresetsFile& file, const FontCatalogue& fonts);
core::Result<std::map<Tool, AnnotationStyle>> load_tool_preset_styles(const std::filesystem::path& data_dir,
                                                                      const FontCatalogue& fonts);

}  // namespace brivanta::toolbar
