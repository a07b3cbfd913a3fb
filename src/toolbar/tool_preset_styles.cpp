/*
 * Builds a full annotation style for each tool that has a stored preset. The presets are first
 * read over the tool's base fields, then expanded over the same base style, so both steps fall
 * back to the same values.
 */
#include "toolbar/tool_preset_styles.hpp"

#include "annotation/tool_styles.hpp"
#include "toolbar/tool_presets_store.hpp"

namespace brivanta::toolbar {
namespace {

std::map<Tool, AnnotationStyle> styles_of(const std::map<Tool, PresetFields>& presets, const FontCatalogue& fonts) {
    std::map<Tool, AnnotationStyle> styles;
    for (const auto& [tool, fields] : presets)
        styles[tool] = annotation::style_from_preset(tool, fields, annotation::preset_reader_base_style(tool), fonts);
    return styles;
}

PresetFields base_fields(Tool tool) { return annotation::preset_fields_of(annotation::preset_reader_base_style(tool)); }

}  // namespace

std::map<Tool, AnnotationStyle> read_tool_preset_styles(const settings::PresetsFile& file, const FontCatalogue& fonts) {
    return styles_of(read_tool_presets(file, base_fields), fonts);
}

// A load error is returned before any style is built, while an absent store gives an empty map.
core::Result<std::map<Tool, AnnotationStyle>> load_tool_preset_styles(const std::filesystem::path& data_dir,
                                                                      const FontCatalogue& fonts) {
    BRIVANTA_TRY(auto presets, load_tool_presets(data_dir, base_fields));
    return styles_of(presets, fonts);
}

}  // namespace brivanta::toolbar
