#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/selection_style_store.hpp"

// The selection finish: the frame a finished capture may wear (rounded corners, a soft shadow in a
// transparent margin, a border inside or outside the edge), its five presets, the one clamping
// rule every consumer applies first, and what a style alone answers (does it change the output,
// the margin it adds, the corner radius at a content size). The style record itself is the one
// `selection-style.json` stores (settings/selection_style_store).
namespace brivanta::selection_finish {

using settings::SelectionFinishStyle;

enum class SelectionFinishPreset : std::uint8_t { Raw = 0, Round = 1, Card = 2, Stroke = 3, Window = 4 };
inline constexpr std::size_t kPresetCount = settings::kPresetCount;
// Where a preset is optional, this value stands for none.
inline constexpr std::uint8_t kNoPreset = 5;

// The Raw preset's look: every switch off, so it changes nothing. Where a capture's own finish
// does not apply (pin editing, long clips, masked output), this is the finish.
inline constexpr SelectionFinishStyle kPlainFinish{12, 0xFF000000, 10, 0.36f, 0xFFFFFFFF, 2, 0, 0, 0, 0, 0};

// The look the user last gave each preset; slot 0 always holds the Raw preset.
using SelectionLookTable = settings::PresetTable;

// The content's rounded rectangle, spanning 0..width × 0..height.
struct RoundedContentShape {
    double radius = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const RoundedContentShape&, const RoundedContentShape&) = default;
};

// This style's margins are always four equal values.
struct Margins {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
    friend bool operator==(const Margins&, const Margins&) = default;
};

// What an inline finish control edits.
enum class FinishParameterKind : std::uint8_t { CornerRadius = 0, ShadowBlur = 1, ShadowOpacity = 2, BorderThickness = 3 };

// NaN to 0; radius 0-60 (12 when corners are on and it is 0), blur 0-48, opacity 0-1, border
// 0-8 (at least 1 when the border is on). Idempotent. The store clamps what it reads by it too.
using settings::clamp_selection_finish_style;
SelectionFinishStyle copy_clamped_selection_finish_style(SelectionFinishStyle& style);

// The row of the preset table; the plain default (nothing stored) equals the Raw row.
SelectionFinishStyle get_selection_finish_preset(SelectionFinishPreset preset);
SelectionLookTable list_selection_finish_presets();
// "原样"/"Plain", "圆角"/"Rounded", "卡片"/"Card", "描边"/"Outline", "窗口"/"Window" in the
// interface language; values other than 1-4 give the Raw label.
std::string_view selection_finish_preset_label(std::uint8_t preset);
// The stored names "raw" … "window", exactly.
std::optional<SelectionFinishPreset> parse_selection_finish_preset(std::string_view text);
std::string_view selection_finish_preset_name(SelectionFinishPreset preset);

// Stores the clamped style, not remembered, as the preset's look; the Raw slot is never replaced.
void sanitize_selection_finish_style(SelectionLookTable& table, SelectionFinishPreset preset,
                                     SelectionFinishStyle& style);
// The preset a style's switches name when none is stored (Raw unless it is remembered).
SelectionFinishPreset infer_selection_finish_preset(const SelectionFinishStyle& style);

// The ceiling of a pixel extent as u32, saturated at both ends (NaN and negatives give 0): how
// margins and corner bands round.
std::uint32_t ceil_saturated(double value);

// Visibility after clamping.
bool shadow_is_visible(const SelectionFinishStyle& clamped);
bool border_is_visible(const SelectionFinishStyle& clamped);
// `border_thickness` for a visible border outside the edge, else 0.
float outside_border_thickness(const SelectionFinishStyle& clamped);

bool selection_finish_has_effect(SelectionFinishStyle& style);
Margins compute_selection_finish_margins(SelectionFinishStyle& style);
RoundedContentShape compute_selection_finish_corner_radius(SelectionFinishStyle& style, std::uint32_t width,
                                                           std::uint32_t height);

// The number an inline control shows, read without clamping: the radius, blur or thickness (0
// while its switch is off) or the opacity in percent with one decimal whatever the switch.
float selection_finish_control_value(FinishParameterKind kind, const SelectionFinishStyle& style);

}  // namespace brivanta::selection_finish
