#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/store/json_file_store.hpp"
#include "settings/stored_records.hpp"

// selection-style.json: the selection finish (corners, shadow, border) as a chosen preset look,
// the current style and remembered per-preset looks. While only the legacy selection-style.ini of
// earlier versions exists, the first load imports it (under the store's lock), writes the JSON
// file and renames the INI file to selection-style.ini.bak.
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

// A style in its stored form (colours as eight lower-case hexadecimal digits) and back; none when
// a stored colour does not read. Numbers pass unclamped both ways.
StyleFields selection_style_fields(const SelectionFinishStyle& style);
std::optional<SelectionFinishStyle> selection_style_from_fields(const StyleFields& fields);

Json style_fields_value(const SelectionFinishStyle& style);
// A stored look over a base style: each value is taken only when in range (colours only when they
// read); everything else keeps the base's value.
SelectionFinishStyle style_fields_from_look(const SelectionFinishStyle& base, const Json& look);
settings::SelectionFile selection_file_from_style(const SelectionFinishStyle& current, std::size_t preset_index,
                                                        const std::optional<PresetTable>& presets);

// The preset index a stored preset name gives: exact names only, none for any other text.
std::optional<std::size_t> selection_preset_index(std::string_view name);

// The preset of a style whose stored name names none, from its switches. A style that is not
// remembered across captures (`remember` off) is raw; otherwise shadow and border give "window",
// the shadow alone "card", the border alone "stroke", corners alone "round", nothing "raw".
std::size_t infer_selection_preset(const SelectionFinishStyle& style);

// The legacy selection-style.ini: "[selection]" (and the lines before any header) sets the current
// style and may name the "preset"; "[look.<name>]" starts a look of a preset other than "raw",
// built over that preset's row of `built_in`; any other header makes the following keys ignored.
// Keys are the camelCase names of the style's fields, booleans "true" or "false", numbers read
// only when finite and in range, colours as stored. Lines that are empty, comments ("#", ";"),
// unknown or unreadable are skipped, so it never fails. The record has `looks` only when a look
// section was read; without a "preset" line the preset is inferred from the current style.
settings::SelectionFile import_legacy_selection_style_ini(std::string_view text,
                                                          const PresetTable& built_in);

// What the file held when it was last loaded or saved: the five looks, the current style (with the
// remember flag), the preset, and whether the file kept a table of looks.
struct SelectionStyleState {
    PresetTable presets;
    SelectionFinishStyle current;
    std::size_t preset_index = 0;
    bool had_looks = false;
    friend bool operator==(const SelectionStyleState&, const SelectionStyleState&) = default;
};

core::StoreFileSpec<SelectionFile> selection_style_spec(const std::filesystem::path& data_dir,
                                                        const PresetTable& built_in);
// The state a stored record gives (none: the defaults over `built_in`).
SelectionStyleState selection_style_state(const std::optional<SelectionFile>& file, const PresetTable& built_in);

// The built-in preset styles belong to the selection finish; the loader applies the remembered
// looks over the table it is given (and the legacy import builds its looks over it). A preset name
// that names no preset, or none at all, is inferred from the current style. Never fails.
SelectionStyleState load_selection_style(const std::filesystem::path& data_dir, const PresetTable& built_in);

}  // namespace brivanta::settings
