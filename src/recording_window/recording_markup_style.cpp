/*
 * Turns the ids of the style popup's buttons into choices and applies them to a `MarkupStyle`.
 * `markup_style_choice_of` checks the index against the ordinary option arrays without knowing the
 * tool, and `apply_markup_style_choice` then uses it unchecked on either set, so the highlighter's
 * arrays must stay as long as the ordinary ones. The other functions derive what is painted from a
 * width, an opacity or a whole style.
 */
#include "recording_window/recording_markup_style.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brivanta::recording_window {
namespace {

// The rest of the id must be one decimal number below `count`: "ann-width-3" gives 3, while
// "ann-width-", "ann-width-1x" and "ann-width-4" give none.
std::optional<std::size_t> index_after(std::string_view id, std::string_view prefix, std::size_t count) {
    if (!id.starts_with(prefix)) return std::nullopt;
    id.remove_prefix(prefix.size());
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), index);
    if (id.empty() || error != std::errc() || end != id.data() + id.size() || index >= count) return std::nullopt;
    return index;
}

}  // namespace

bool markup_width_selected(float style, float option) { return std::fabs(style - option) < 0.01f; }
bool markup_opacity_selected(float style, float option) { return std::fabs(style - option) < 0.005f; }
float markup_swatch_opacity(float opacity) { return std::max(opacity, 0.35f); }
float markup_width_dot(float width) { return std::min(width + 2, 14.0f); }

const std::array<float, 4>& markup_width_options(bool highlighter) { return highlighter ? kHighlighterWidths : kMarkupWidths; }
const std::array<float, 4>& markup_opacity_options(bool highlighter) {
    return highlighter ? kHighlighterOpacities : kMarkupOpacities;
}

float markup_width_dot_of(std::size_t index, bool highlighter) {
    // The highlighter needs its own table: by the width rule its 14, 20 and 28 would share the 14
    // pixel cap.
    return highlighter ? kHighlighterDots[index] : markup_width_dot(kMarkupWidths[index]);
}

std::uint32_t markup_argb(const MarkupStyle& style) {
    // Clamping first keeps the result within 0–255, so the shift loses no bits; 0.5 gives 127.5,
    // rounded to 128.
    const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(style.opacity, 0.0f, 1.0f) * 255));
    return (alpha << 24) | (style.colour & 0xFFFFFF);
}

std::optional<MarkupStyleChoice> markup_style_choice_of(std::string_view id) {
    if (const auto i = index_after(id, "ann-swatch-", kMarkupSwatches.size())) return MarkupStyleChoice{MarkupStyleKind::colour, *i};
    if (const auto i = index_after(id, "ann-width-", kMarkupWidths.size())) return MarkupStyleChoice{MarkupStyleKind::width, *i};
    if (const auto i = index_after(id, "ann-opacity-", kMarkupOpacities.size()))
        return MarkupStyleChoice{MarkupStyleKind::opacity, *i};
    return std::nullopt;
}

void apply_markup_style_choice(MarkupStyle& style, const MarkupStyleChoice& choice, bool highlighter) {
    switch (choice.kind) {
        case MarkupStyleKind::colour: style.colour = kMarkupSwatches[choice.index]; break;
        case MarkupStyleKind::width: style.width = markup_width_options(highlighter)[choice.index]; break;
        case MarkupStyleKind::opacity: style.opacity = markup_opacity_options(highlighter)[choice.index]; break;
    }
}

}  // namespace brivanta::recording_window
