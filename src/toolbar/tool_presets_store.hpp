#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#include "annotation/style_presets.hpp"
#include "annotation/tool.hpp"
#include "core/error.hpp"
#include "settings/stored_records.hpp"
#include "settings/tool_presets_save.hpp"

// tool-presets.json: the style last used with each drawing tool. One bad tool entry, or one bad
// value in it, costs only itself.
namespace brivanta::toolbar {

using annotation::Tool;
using annotation::PresetFields;

using settings::kToolPresetsMaxBytes;

// The built-in style of a tool, which a stored entry is read over.
using ToolDefaults = std::function<PresetFields(Tool)>;

// The per-tool memory of a stored file: entries of the tools Rectangle to PixelEraser whose value
// is an object, each read leniently over that tool's defaults; other keys skipped.
std::map<Tool, PresetFields> read_tool_presets(const settings::PresetsFile& file, const ToolDefaults& defaults);

// A read error (a busy lock, an unreadable file) is returned; the caller starts with empty memory.
core::Result<std::map<Tool, PresetFields>> load_tool_presets(const std::filesystem::path& data_dir,
                                                             const ToolDefaults& defaults);

// The older INI form: "[<tool name>]" sections of camelCase keys ("blockSize", "fontSize", …);
// values "true"/"false", numbers, or text. Never fails.
settings::PresetsFile import_legacy_tool_presets(std::string_view text);

}  // namespace brivanta::toolbar
