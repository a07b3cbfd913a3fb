#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "annotation/editor/tool_memory.hpp"
#include "settings/selection_style_store.hpp"
#include "settings/settings_record.hpp"

// What the capture view keeps of its styles across captures, as its host hands it over.
namespace brivanta::capture_view {

// The stored form of a tool's style: its name in tool-presets.json and its record. The forms
// belong to the toolbar, above this view, so the host hands them over.
struct ToolPresetForm {
    std::function<std::string(annotation::Tool)> name;
    std::function<settings::Json(const annotation::AnnotationStyle&)> fields;
    explicit operator bool() const { return name && fields; }
};

// Where the view keeps its styles across captures: the data directory (none: nothing is saved),
// the tool styles and selection-style.json as last loaded, and the stored form of tool styles.
struct StyleMemoryInput {
    std::optional<std::filesystem::path> data_dir;
    annotation::ToolPresets tool_presets;
    settings::SelectionStyleState selection_style_record;
    ToolPresetForm tool_form;
};

}  // namespace brivanta::capture_view
