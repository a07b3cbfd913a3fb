#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

#include "core/error.hpp"
#include "formula/layout/math_fonts.hpp"
#include "formula/layout/math_layout.hpp"
#include "image/bgra_image.hpp"

// Local formula typesetting: a LaTeX formula, as the user or the recognition service wrote it,
// into a finished opaque picture, entirely on this machine, with a short message in the interface
// language for every failure.
namespace brivanta::formula {

// Characters the KaTeX fonts lack and system faces measure: CJK punctuation (not the ideographic
// space), ideographs and their extensions, compatibility ideographs and full-width forms.
bool is_formula_cjk_char(char32_t character);

// The canvas of a layout of `width` and `height_plus_depth` em at `font_size` with 12 px padding
// on each side: (⌈width × size + 24⌉, ⌈(height + depth) × size + 24⌉), within 1 … 8192 a side and
// 12,000,000 pixels; otherwise the too-large message.
core::Result<std::pair<std::uint32_t, std::uint32_t>> formula_canvas_size(double width, double height_plus_depth,
                                                                          double font_size);

// The sizes of `characters` (ascending) from the first fallback face that has each, configured
// face first; the system-font message when neither face has one.
core::Result<CjkMetricsTable> measure_cjk_glyphs(const std::set<char32_t>& characters, const MathFonts& fonts);

// The formula in the ink of the look (black, or 0.92/0.93/0.95 when `dark`) on its background
// (white, or 0.10/0.11/0.13), `font_size` pixels to the em (8 … 128), 12 px of padding around the
// formula box. Runs on any thread; it takes the text lock for its fonts.
core::Result<image::BgraImage> typeset_formula(std::string_view source, bool dark, float font_size);

// The same with the given faces.
core::Result<image::BgraImage> typeset_formula_with(const MathFonts& fonts, std::string_view source, bool dark,
                                                    float font_size);

}  // namespace brivanta::formula
