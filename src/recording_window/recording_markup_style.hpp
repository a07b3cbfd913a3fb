#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The style of what the user draws during a recording — colour, line width and opacity — and
// the choices the markup style popup offers for it.
namespace brivanta::recording_window {

struct MarkupStyle {
    std::uint32_t colour = 0xFF4B5C;  // 0xRRGGBB
    float width = 4;
    float opacity = 1;
};

inline constexpr std::array<std::uint32_t, 7> kMarkupSwatches{0xFF4B5C, 0xFFD54F, 0x45BB80, 0x4F9CFF,
                                                              0xAA77EE, 0xFFFFFF, 0x171717};
inline constexpr std::array<float, 4> kMarkupWidths{2, 4, 6, 10};
inline constexpr std::array<float, 4> kMarkupOpacities{1.0f, 0.75f, 0.5f, 0.25f};
// A highlighter is broad and faint: its own widths, opacities and the dots that stand for them.
inline constexpr std::array<float, 4> kHighlighterWidths{8, 14, 20, 28};
inline constexpr std::array<float, 4> kHighlighterOpacities{0.2f, 0.35f, 0.5f, 0.65f};
inline constexpr std::array<float, 4> kHighlighterDots{6, 9, 12, 14};

const std::array<float, 4>& markup_width_options(bool highlighter);
const std::array<float, 4>& markup_opacity_options(bool highlighter);

// A width or opacity option is the style's within a hundredth (a two-hundredth for opacity), so
// a value carried through floats still finds its button.
bool markup_width_selected(float style, float option);
bool markup_opacity_selected(float style, float option);
// The style button's swatch never fades below 0.35, so a faint colour stays visible.
float markup_swatch_opacity(float opacity);
// A width button's dot: the width plus 2, at most 14 pixels across.
float markup_width_dot(float width);
// The dot of width button `index` (0–3).
float markup_width_dot_of(std::size_t index, bool highlighter);
// The style as the recorder paints it: 0xAARRGGBB, the opacity rounded to a byte.
std::uint32_t markup_argb(const MarkupStyle& style);

enum class MarkupStyleKind : std::uint8_t { colour, width, opacity };
struct MarkupStyleChoice {
    MarkupStyleKind kind = MarkupStyleKind::colour;
    std::size_t index = 0;
};
// "ann-swatch-3", "ann-width-1", "ann-opacity-2"; none for any other id.
std::optional<MarkupStyleChoice> markup_style_choice_of(std::string_view id);
// Sets the chosen field to its option, a highlighter's options when `highlighter`.
void apply_markup_style_choice(MarkupStyle& style, const MarkupStyleChoice& choice, bool highlighter);

}  // namespace brivanta::recording_window
