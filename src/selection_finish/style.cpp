#include "selection_finish/style.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/ui_language.hpp"

namespace brivanta::selection_finish {
namespace {

// The preset table: radius, shadow, blur, opacity, border colour, thickness and the switches.
constexpr SelectionLookTable kPresets = [] {
    SelectionLookTable table{};
    // Radius, shadow colour, blur, opacity, border colour, thickness; corner, shadow, border,
    // inside and remember switches.
    table[0] = kPlainFinish;
    table[1] = {12, 0xFF000000, 10, 0.36f, 0xFFFFFFFF, 2, 1, 0, 0, 0, 0};
    table[2] = {12, 0xFF000000, 16, 0.42f, 0xFFFFFFFF, 2, 1, 1, 0, 0, 0};
    table[3] = {8, 0xFF000000, 10, 0.36f, 0xFFFFFFFF, 3, 1, 0, 1, 0, 0};
    table[4] = {10, 0xFF000000, 20, 0.45f, 0xFF9AA5B1, 1, 1, 1, 1, 0, 0};
    return table;
}();

}  // namespace

std::uint32_t ceil_saturated(double value) {
    const double up = std::ceil(value);
    if (!(up > 0)) return 0;
    return up >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(up);
}

SelectionFinishStyle copy_clamped_selection_finish_style(SelectionFinishStyle& style) {
    clamp_selection_finish_style(style);
    return style;
}

SelectionFinishStyle get_selection_finish_preset(SelectionFinishPreset preset) {
    return kPresets[std::min<std::size_t>(static_cast<std::size_t>(preset), kPresetCount - 1)];
}

SelectionLookTable list_selection_finish_presets() { return kPresets; }

std::string_view selection_finish_preset_label(std::uint8_t preset) {
    switch (preset) {
    case 1: return settings::pick_ui_text("圆角", "Rounded");
    case 2: return settings::pick_ui_text("卡片", "Card");
    case 3: return settings::pick_ui_text("描边", "Outline");
    case 4: return settings::pick_ui_text("窗口", "Window");
    default: return settings::pick_ui_text("原样", "Plain");
    }
}

std::optional<SelectionFinishPreset> parse_selection_finish_preset(std::string_view text) {
    const auto index = settings::selection_preset_index(text);
    if (!index) return std::nullopt;
    return static_cast<SelectionFinishPreset>(*index);
}

std::string_view selection_finish_preset_name(SelectionFinishPreset preset) {
    return settings::kPresetNames[std::min<std::size_t>(static_cast<std::size_t>(preset), kPresetCount - 1)];
}

void sanitize_selection_finish_style(SelectionLookTable& table, SelectionFinishPreset preset,
                                     SelectionFinishStyle& style) {
    if (preset == SelectionFinishPreset::Raw) return;
    clamp_selection_finish_style(style);
    SelectionFinishStyle look = style;
    look.remember = 0;
    table[std::min<std::size_t>(static_cast<std::size_t>(preset), kPresetCount - 1)] = look;
}

SelectionFinishPreset infer_selection_finish_preset(const SelectionFinishStyle& style) {
    return static_cast<SelectionFinishPreset>(settings::infer_selection_preset(style));
}

bool shadow_is_visible(const SelectionFinishStyle& clamped) {
    return clamped.shadow && (clamped.shadow_color >> 24) >= 1 && clamped.shadow_opacity > 0 && clamped.shadow_blur > 0;
}

bool border_is_visible(const SelectionFinishStyle& clamped) {
    return clamped.border && (clamped.border_color >> 24) >= 1 && clamped.border_thickness > 0;
}

float outside_border_thickness(const SelectionFinishStyle& clamped) {
    return border_is_visible(clamped) && !clamped.border_inside ? clamped.border_thickness : 0.0f;
}

bool selection_finish_has_effect(SelectionFinishStyle& style) {
    clamp_selection_finish_style(style);
    return style.corner || shadow_is_visible(style) || border_is_visible(style);
}

Margins compute_selection_finish_margins(SelectionFinishStyle& style) {
    clamp_selection_finish_style(style);
    const std::uint32_t shadow = shadow_is_visible(style)
                                     ? ceil_saturated(static_cast<double>(style.shadow_blur) +
                                                      static_cast<double>(outside_border_thickness(style)))
                                     : 0;
    const std::uint32_t border = ceil_saturated(outside_border_thickness(style));
    const std::uint32_t margin = std::max(shadow, border);
    return {margin, margin, margin, margin};
}

RoundedContentShape compute_selection_finish_corner_radius(SelectionFinishStyle& style, std::uint32_t width,
                                                           std::uint32_t height) {
    clamp_selection_finish_style(style);
    const double radius =
        style.corner ? std::min(static_cast<double>(style.corner_radius), std::min(width, height) * 0.5) : 0.0;
    return {radius, width, height};
}

float selection_finish_control_value(FinishParameterKind kind, const SelectionFinishStyle& style) {
    switch (kind) {
    case FinishParameterKind::CornerRadius: return style.corner ? style.corner_radius : 0.0f;
    case FinishParameterKind::ShadowBlur: return style.shadow ? style.shadow_blur : 0.0f;
    case FinishParameterKind::ShadowOpacity: return std::round(style.shadow_opacity * 1000.0f) / 10.0f;
    case FinishParameterKind::BorderThickness: return style.border ? style.border_thickness : 0.0f;
    }
    return 0.0f;
}

}  // namespace brivanta::selection_finish
