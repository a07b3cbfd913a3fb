/*
 * Turns LaTeX source into a rendered picture in a fixed sequence of steps that can each fail. The
 * source is prepared and parsed, its CJK characters are measured with fallback faces, and the
 * layout is computed with those measurements. Size and item limits are checked before rendering
 * starts. typeset_formula wraps this sequence in the text lock and the shared fonts, while
 * typeset_formula_with takes no lock itself.
 */
#include "formula/formula_layout.hpp"

#include <cmath>

#include "formula/latex_checks.hpp"
#include "formula/layout/formula_render.hpp"
#include "formula/layout/latex_parser.hpp"
#include "formula/layout/typeset_errors.hpp"
#include "settings/text_rules.hpp"
#include "text/lock.hpp"

namespace brivanta::formula {
namespace {

constexpr double kPadding = 12;
constexpr std::uint32_t kMaxSide = 8192;
constexpr double kMaxPixels = 12'000'000;
constexpr std::size_t kMaxDisplayItems = 40'000;

struct Look {
    double ink[3];
    double background[3];
};
constexpr Look kLight{{0, 0, 0}, {1, 1, 1}};
constexpr Look kDark{{0.92, 0.93, 0.95}, {0.10, 0.11, 0.13}};

// The channels are reversed from RGB to BGR and alpha is opaque. A value of 0.92 gives 234.6 and
// rounds to 235.
image::BgraColour bgra(const double (&rgb)[3]) {
    const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
    return {byte(rgb[2]), byte(rgb[1]), byte(rgb[0]), 255};
}

}  // namespace

bool is_formula_cjk_char(char32_t c) {
    return (c >= 0x3001 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x323AF);
}

core::Result<std::pair<std::uint32_t, std::uint32_t>> formula_canvas_size(double width, double height_plus_depth,
                                                                          double font_size) {
    // At 32 pixels to the em, a layout 10 em wide and 1.5 em high gives 320 + 24 = 344 by 48 + 24
    // = 72.
    const double w = std::ceil(width * font_size + 2 * kPadding);
    const double h = std::ceil(height_plus_depth * font_size + 2 * kPadding);
    // The finite and range tests come before the casts, since converting NaN or an out-of-range
    // double to an integer is undefined. The pixel limit is needed besides the side limit: 8192 ×
    // 8192 is about 67 million.
    const bool fits = std::isfinite(width) && width >= 0 && std::isfinite(height_plus_depth) && std::isfinite(w) &&
                      std::isfinite(h) && w >= 1 && w <= kMaxSide && h >= 1 && h <= kMaxSide && w * h <= kMaxPixels;
    if (!fits) return formula_too_large();
    return std::pair{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

core::Result<CjkMetricsTable> measure_cjk_glyphs(const std::set<char32_t>& characters, const MathFonts& fonts) {
    CjkMetricsTable table;
    for (const char32_t character : characters) {
        std::optional<text::GlyphBox> box;
        // The installed face is asked only when the configured one is absent or lacks the
        // character. One character that neither can measure fails the whole formula.
        for (const auto* face : {&fonts.configured_fallback, &fonts.installed_fallback}) {
            if (*face) box = (*face)->measure(character);
            if (box) break;
        }
        if (!box)
            return core::Error::unavailable({"当前系统字体无法可靠显示公式中的中文，已保留LaTeX供编辑",
                                             "The system fonts cannot reliably display the formula's Chinese text; "
                                             "the LaTeX is preserved for editing"});
        // Height and depth are distances from the baseline, so a box from -0.12 to 0.88 has height
        // 0.88 and depth 0.12. A glyph wholly above the baseline gets depth 0.
        table[character] = {box->advance, std::max(box->y_max, 0.0), std::max(-box->y_min, 0.0)};
    }
    return table;
}

core::Result<image::BgraImage> typeset_formula_with(const MathFonts& fonts, std::string_view source, bool dark,
                                                    float font_size) {
    BRIVANTA_TRY(const auto body, prepare_formula_latex(source));
    // NaN would pass both range comparisons, hence the separate finite test.
    if (!std::isfinite(font_size) || font_size < 8 || font_size > 128)
        return core::Error::bad_input({"公式字号无效", "Invalid formula font size"});
    BRIVANTA_TRY(const auto nodes, parse_latex_math(body));
    std::set<char32_t> cjk;
    // Scans the prepared body, the same text that was parsed. The set drops repeats, so a
    // character is measured once.
    for (std::size_t at = 0; at < body.size();) {
        std::size_t length = 1;
        const char32_t c = settings::decode_utf8_at(body, at, length);
        if (is_formula_cjk_char(c)) cjk.insert(c);
        at += length;
    }
    BRIVANTA_TRY(const auto metrics, measure_cjk_glyphs(cjk, fonts));
    BRIVANTA_TRY(const auto box, layout_math(nodes, fonts, MathLayoutOptions{1.0, &metrics}));
    BRIVANTA_TRY_VOID(check_math_layout(box));
    // The layout is already the display list: every glyph and rule in place.
    BRIVANTA_TRY(const auto canvas, formula_canvas_size(box.width, box.height + box.depth, font_size));
    // Not caught by the canvas check: padding alone makes an empty layout 24 by 24 pixels.
    if (box.item_count() == 0)
        return core::Error::bad_input({"公式没有可见内容，请校对LaTeX", "The formula has no visible content; review the LaTeX"});
    if (box.item_count() > kMaxDisplayItems) return formula_too_large();
    const Look& look = dark ? kDark : kLight;
    FormulaRenderOptions render;
    render.width = canvas.first;
    render.height = canvas.second;
    render.font_size = font_size;
    render.padding = kPadding;
    render.ink = bgra(look.ink);
    render.background = bgra(look.background);
    return render_math_box(box, render);
}

core::Result<image::BgraImage> typeset_formula(std::string_view source, bool dark, float font_size) {
    // Held until the picture is finished, covering the font lookup as well as measuring, layout
    // and rendering.
    const auto lock = text::lock_text();
    return typeset_formula_with(math_fonts(), source, dark, font_size);
}

}  // namespace brivanta::formula
