#include "settings/selection_style_store.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/store/json_file_store.hpp"
#include "settings/config_recovery.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::settings {
namespace {

float clamp_finite(float value, float low, float high) { return std::isnan(value) ? 0.0f : std::clamp(value, low, high); }
bool in_range(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

StyleFields fields_of(const SelectionFinishStyle& style) {
    return {style.corner != 0, style.corner_radius, style.shadow != 0, fmt::format("{:08x}", style.shadow_color),
            style.shadow_blur, style.shadow_opacity, style.border != 0, fmt::format("{:08x}", style.border_color),
            style.border_thickness, style.border_inside != 0, style.remember != 0};
}

core::StoreFileSpec<SelectionFile> store_spec(const std::filesystem::path& data_dir) {
    auto spec = core::described_store_spec<SelectionFile>(data_dir / "selection-style.json", kSelectionStyleMaxBytes);
    spec.report_set_aside = settings::note_store_set_aside;
    return spec;
}

}  // namespace

std::optional<std::uint32_t> parse_selection_color(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    else if (text.starts_with("0x")) text.remove_prefix(2);
    if (text.size() != 8 || text.front() == '+') return std::nullopt;
    return settings::parse_u32_hex(text);
}

void clamp_selection_finish_style(SelectionFinishStyle& style) {
    style.corner_radius = clamp_finite(style.corner_radius, 0, 60);
    if (style.corner && style.corner_radius == 0) style.corner_radius = 12;
    style.shadow_blur = clamp_finite(style.shadow_blur, 0, 48);
    style.shadow_opacity = clamp_finite(style.shadow_opacity, 0, 1);
    style.border_thickness = clamp_finite(style.border_thickness, 0, 8);
    if (style.border && style.border_thickness < 1) style.border_thickness = 1;
}

Json style_fields_value(const SelectionFinishStyle& style) { return core::json::write_tree_value(fields_of(style)); }

SelectionFinishStyle style_fields_from_look(const SelectionFinishStyle& base, const Json& look) {
    const StyleFields base_fields = fields_of(base);
    const Json defaults = style_fields_value(base);
    const auto decodes = [&](const Json& tree) { return core::json::read_tree_value(tree, base_fields).has_value(); };
    const Json repaired = look.is_object() ? core::decode_over_defaults(look, defaults, decodes) : defaults;
    const StyleFields fields = core::json::read_tree_value(repaired, base_fields).value_or(base_fields);
    SelectionFinishStyle out = base;
    if (in_range(fields.corner_radius, 0, 60)) out.corner_radius = fields.corner_radius;
    if (in_range(fields.shadow_blur, 0, 48)) out.shadow_blur = fields.shadow_blur;
    if (in_range(fields.shadow_opacity, 0, 1)) out.shadow_opacity = fields.shadow_opacity;
    if (in_range(fields.border_thickness, 0, 8)) out.border_thickness = fields.border_thickness;
    if (auto color = parse_selection_color(fields.shadow_color)) out.shadow_color = *color;
    if (auto color = parse_selection_color(fields.border_color)) out.border_color = *color;
    out.corner = fields.corner_enabled;
    out.shadow = fields.shadow_enabled;
    out.border = fields.border_enabled;
    out.border_inside = fields.border_inside;
    out.remember = fields.remember_enabled;
    return out;
}

SelectionFile selection_file_from_style(const SelectionFinishStyle& current, std::size_t preset_index,
                                        const std::optional<PresetTable>& presets) {
    SelectionFile file;
    file.preset = std::string(kPresetNames[std::min(preset_index, kPresetCount - 1)]);
    file.current = style_fields_value(current);
    if (presets) {
        Json looks = Json::object();
        for (std::size_t i = 1; i < kPresetCount; ++i) looks[std::string(kPresetNames[i])] = style_fields_value((*presets)[i]);
        file.looks = std::move(looks);
    }
    return file;
}

SelectionStyleState load_selection_style(const std::filesystem::path& data_dir, const PresetTable& built_in) {
    SelectionStyleState state{built_in, SelectionFinishStyle{}, 0, false};
    std::optional<SelectionFile> file;
    const auto spec = store_spec(data_dir);
    auto loaded = core::load_store_file(spec);
    if (loaded) file = std::move(*loaded);
    else settings::note_store_recovery(spec.path, loaded.error());
    if (file) {
        state.current = style_fields_from_look(SelectionFinishStyle{}, file->current);
        clamp_selection_finish_style(state.current);
        if (file->looks) {
            state.had_looks = true;
            for (const auto& [name, look] : file->looks->items()) {
                const auto found = std::find(kPresetNames.begin() + 1, kPresetNames.end(), name);
                if (found == kPresetNames.end()) continue;
                const auto index = static_cast<std::size_t>(found - kPresetNames.begin());
                state.presets[index] = style_fields_from_look(built_in[index], look);
            }
        }
        const auto named = std::find(kPresetNames.begin(), kPresetNames.end(), file->preset);
        // FIXME: an unknown preset name should be derived from the current style's flags by the
        // selection finish's own rule; until that lands it reads as the first preset.
        if (named != kPresetNames.end()) state.preset_index = static_cast<std::size_t>(named - kPresetNames.begin());
    }
    clamp_selection_finish_style(state.current);
    return state;
}

}  // namespace brivanta::settings
