#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "annotation/style.hpp"

namespace brivanta::annotation {

// The stored names of a style's enumerations, indexed by the live value. Both directions of every
// stored style (raster objects, text pins, rich-text paragraphs, tool presets) read these tables,
// so a name cannot be written that does not read back. Stored names: append only.
inline constexpr std::array<std::string_view, 3> kAlignmentNames{"left", "center", "right"};
inline constexpr std::array<std::string_view, 3> kArrowHeadNames{"open", "triangle", "dart"};
inline constexpr std::array<std::string_view, 2> kHighlighterBlendNames{"alpha", "multiply"};
inline constexpr std::array<std::string_view, 2> kHighlighterShapeNames{"freehand", "line"};

// The table of an enumeration, for code that knows the value's type only.
constexpr const auto& style_names_of(TextAlignment) { return kAlignmentNames; }
constexpr const auto& style_names_of(ArrowHead) { return kArrowHeadNames; }
constexpr const auto& style_names_of(HighlighterBlend) { return kHighlighterBlendNames; }
constexpr const auto& style_names_of(HighlighterShape) { return kHighlighterShapeNames; }

// The name of a live value; a value past the table (only damaged memory holds one) takes the first.
template <std::size_t N, class Enum>
std::string stored_style_name(const std::array<std::string_view, N>& names, Enum value) {
    const auto index = static_cast<std::size_t>(value);
    return std::string(names[index < N ? index : 0]);
}

// The live value of a name, compared exactly; none for any other string.
template <class Enum, std::size_t N>
std::optional<Enum> style_value_named(const std::array<std::string_view, N>& names,
                                      std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

} // namespace brivanta::annotation
