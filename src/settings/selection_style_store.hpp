#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "settings/stored_records.hpp"

// selection-style.json: the selection finish (corners, shadow, border) as a chosen preset look,
// the current style and remembered per-preset looks.
namespace brivanta::settings {

inline constexpr std::uint64_t kSelectionStyleMaxBytes = 32768;
inline constexpr std::size_t kPresetCount = 5;
// Preset names in preset order; "raw" keeps no remembered look.
inline constexpr std::array<std::string_view, kPresetCount> kPresetNames{"raw", "round", "card", "stroke", "window"};

struct SelectionFinishStyle {
    float corner_radius = 12;
    std::uint32_t shadow_color = 0xFF000000;
    float shadow_blur = 10;
    float shadow_opacity = 0.36f;
    std::uint32_t border_color = 0xFFFFFFFF;
    float border_thickness = 2;
    std::uint8_t corner = 0;
    std::uint8_t shadow = 0;
    std::uint8_t border = 0;
    std::uint8_t border_inside = 0;
    std::uint8_t remember = 0;
    friend bool operator==(const SelectionFinishStyle&, const SelectionFinishStyle&) = default;
};

using PresetTable = std::array<SelectionFinishStyle, kPresetCount>;

// A colour as stored: eight hexadecimal digits after an optional "#" or "0x".
std::optional<std::uint32_t> parse_selection_color(std::string_view text);
// Not-a-number becomes 0; radius 0-60 (12 when corners are on at 0), blur 0-48, opacity 0-1,
// border 0-8 (at least 1 when the border is on).
void clamp_selection_finish_style(SelectionFinishStyle& style);

Json style_fields_value(const SelectionFinishStyle& style);
// A stored look over a base style: each value is taken only when in range (colours only when they
// read); everything else keeps the base's value.
SelectionFinishStyle style_fields_from_look(const SelectionFinishStyle& base, const Json& look);
settings::SelectionFile selection_file_from_style(const SelectionFinishStyle& current, std::size_t preset_index,
                                                        const std::optional<PresetTable>& presets);

struct SelectionStyleState {
    PresetTable presets;
    SelectionFinishStyle current;
    std::size_t preset_index = 0;
    bool had_looks = false;
};

// The built-in preset styles belong to the selection finish; the loader applies the remembered
// looks over the table it is given. Never fails.
SelectionStyleState load_selection_style(const std::filesystem::path& data_dir, const PresetTable& built_in);

}  // namespace brivanta::settings
