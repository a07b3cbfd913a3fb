#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/error.hpp"
#include "formula/layout/math_fonts.hpp"
#include "formula/layout/math_nodes.hpp"

// The box layout of parsed formulas after TeX's rules for math lists: atom spacing by class,
// scripts, fractions, radicals, delimiters sized to their contents, big operators with limits,
// accents and arrays. The result is the display list itself: every glyph and rule placed in em
// of the base size, relative to the left end of the baseline, y upwards.
namespace brivanta::formula {

// The size of a character the KaTeX fonts lack, measured in a system face.
struct CjkGlyphMetrics {
    double width = 0;
    double height = 0;
    double depth = 0;
};
using CjkMetricsTable = std::unordered_map<char32_t, CjkGlyphMetrics>;

struct LayoutGlyph {
    const text::GlyphFace* face = nullptr;
    char32_t character = 0;
    double x = 0;
    double y = 0;     // baseline
    double size = 1;  // em of the base size
    double vertical_scale = 1;
};

struct LayoutRule {
    double x = 0;
    double y = 0;  // bottom edge
    double width = 0;
    double height = 0;
};

struct MathBox {
    double width = 0;
    double height = 0;
    double depth = 0;
    std::vector<LayoutGlyph> glyphs;
    std::vector<LayoutRule> rules;
    std::size_t item_count() const { return glyphs.size() + rules.size(); }
};

struct MathLayoutOptions {
    double scale = 1.0;
    // The sizes the engine takes for characters its faces lack; shared read-only for one layout.
    const CjkMetricsTable* cjk_metrics = nullptr;
};

// The most glyphs and rules one layout may place.
inline constexpr std::size_t kMathLayoutItemLimit = 100'000;
// The largest side of a layout in em.
inline constexpr double kMathLayoutExtentLimit = 10'000;

// The formula in display style, or the syntax message for a character no face has (nor the
// metrics table), or the too-large message when it places more items than the limit.
core::Result<MathBox> layout_math(const MathList& list, const MathFonts& fonts, const MathLayoutOptions& options);

// The engine's resource limit on a finished layout: its items and its extent.
core::Result<void> check_math_layout(const MathBox& box);

}  // namespace brivanta::formula
