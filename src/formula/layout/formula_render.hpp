#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "formula/layout/math_layout.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"

// The drawing of a laid-out formula: its glyphs and rules in one ink on an opaque background,
// the box's top-left corner `padding` pixels in from the canvas's.
namespace brivanta::formula {

struct FormulaRenderOptions {
    std::uint32_t width = 0;  // the canvas, in pixels
    std::uint32_t height = 0;
    double font_size = 16;  // pixels to the em
    double padding = 12;
    image::BgraColour ink{0, 0, 0, 255};
    image::BgraColour background{255, 255, 255, 255};
};

// The picture, or "公式绘制失败，已保留LaTeX供编辑" / "Formula rendering failed; the LaTeX is preserved
// for editing" when no canvas of that size can be had. A rule is drawn at least one pixel thick.
core::Result<image::BgraImage> render_math_box(const MathBox& box, const FormulaRenderOptions& options);

}  // namespace brivanta::formula
