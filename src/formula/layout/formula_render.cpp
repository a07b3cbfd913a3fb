/*
 * Scales a box laid out in ems to pixels, places its glyphs and rules on one canvas and returns
 * the painted canvas as an image.
 */
#include "formula/layout/formula_render.hpp"

#include <algorithm>

#include "text/glyph_face.hpp"

namespace brivanta::formula {

core::Result<image::BgraImage> render_math_box(const MathBox& box, const FormulaRenderOptions& options) {
    auto canvas = text::GlyphCanvas::create(options.width, options.height, text::CanvasFormat::bgra);
    if (!canvas)
        return core::Error::unavailable(
            {"公式绘制失败，已保留LaTeX供编辑", "Formula rendering failed; the LaTeX is preserved for editing"});
    canvas->fill(options.background);
    const double size = options.font_size;
    // Box y values grow upwards from the baseline and canvas rows grow downwards, so they are
    // subtracted from this line. With padding 12, size 16 and box height 0.75 it lies at 12 + 12 =
    // 24 pixels.
    const double baseline = options.padding + box.height * size;
    std::vector<text::PlacedGlyph> glyphs;
    glyphs.reserve(box.glyphs.size());
    for (const auto& glyph : box.glyphs)
        glyphs.push_back({glyph.face, glyph.character, {options.padding + glyph.x * size, baseline - glyph.y * size},
                          glyph.size * size, glyph.vertical_scale});
    std::vector<core::Rect<double>> rules;
    rules.reserve(box.rules.size());
    for (const auto& rule : box.rules) {
        // A hairline would fade to grey; it keeps one whole pixel, centred on its place.
        const double height = rule.height * size;
        const double drawn = std::max(height, 1.0);
        // The added thickness is shared between both edges: a rule 0.6 pixels high is drawn 1 high
        // and starts 0.2 higher.
        const double top = baseline - (rule.y + rule.height) * size - (drawn - height) / 2;
        rules.push_back({options.padding + rule.x * size, top, rule.width * size, drawn});
    }
    text::paint_glyphs(*canvas, options.ink, glyphs, rules);
    auto image = canvas->to_image();
    image.extra = 0;
    return image;
}

}  // namespace brivanta::formula
