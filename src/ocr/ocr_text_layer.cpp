/*
 * Turns a recognition result into a layer that ties byte ranges of the text to places on the
 * image. For each line, build_ocr_text_layer takes a quad from line_text_quad and fractions along
 * it from line_grapheme_spans, then stores them twice: as glyphs where they were read, and as
 * spans that tile_line_glyphs widens for selecting. Glyphs keep fractions rather than corners, and
 * glyph_quad works out the corners when they are asked for. Byte offsets run through the whole
 * text, so they hold only while the text equals its joined lines.
 */
#include "ocr/ocr_text_layer.hpp"

#include <algorithm>
#include <cmath>

#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr {

std::optional<OcrQuad> line_text_quad(const OcrLine& line) {
    // The line's own quad wins and is returned unchecked, so it may hold non-finite corners;
    // build_ocr_text_layer tests for that itself.
    if (line.quad) return *line.quad;
    if (!line.box || line.box->width == 0 || line.box->height == 0) return std::nullopt;
    const auto x0 = static_cast<float>(line.box->x);
    const auto y0 = static_cast<float>(line.box->y);
    const auto x1 = x0 + static_cast<float>(line.box->width);
    const auto y1 = y0 + static_cast<float>(line.box->height);
    return OcrQuad{OcrPoint{x0, y0}, OcrPoint{x1, y0}, OcrPoint{x1, y1}, OcrPoint{x0, y1}};
}

std::vector<LineGraphemeSpan> line_grapheme_spans(const OcrResult& result, std::size_t line_index) {
    // The index is not checked, so callers must pass one below result.lines.size().
    const OcrLine& line = result.lines[line_index];
    std::vector<LineGraphemeSpan> spans;
    if (line.detail) {
        std::vector<const OcrWord*> words;
        for (const auto& word : result.words) {
            if (word.line_index == line_index) words.push_back(&word);
        }
        if (auto placed = reuse_line_grapheme_geometry(*line.detail, line_index, line, words)) {
            for (const auto& g : *placed) {
                // Clamping can collapse a span lying wholly past one edge, e.g. 1.02 to 1.05
                // becomes 1 to 1. It stays in the list, so callers must cope with zero width.
                spans.push_back({g.start, g.end, std::clamp(g.from, 0.0, 1.0), std::clamp(g.to, 0.0, 1.0)});
            }
            return spans;
        }
    }
    const auto bounds = grapheme_boundaries(line.text);
    const std::size_t count = bounds.empty() ? 0 : bounds.size() - 1;
    for (std::size_t k = 0; k < count; ++k) {
        // n graphemes have n + 1 boundaries. With boundaries 0, 1, 2, 3 the count is 3, and the
        // grapheme at k = 1 gets bytes 1 to 2 and fractions 1/3 to 2/3.
        spans.push_back({bounds[k], bounds[k + 1], static_cast<double>(k) / static_cast<double>(count),
                         static_cast<double>(k + 1) / static_cast<double>(count)});
    }
    return spans;
}

std::vector<TextLayerGlyph> tile_line_glyphs(std::vector<TextLayerGlyph> glyphs) {
    if (glyphs.empty()) return glyphs;
    // Centres are gathered before the loop overwrites from and to, since each edge needs its
    // neighbours' original centres. Centres 0.2 and 0.6 give spans 0 to 0.4 and 0.4 to 1. The
    // glyphs must come in order along the line.
    std::vector<double> centres;
    for (const auto& g : glyphs) centres.push_back((g.from + g.to) / 2);
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        glyphs[k].from = k == 0 ? 0.0 : (centres[k - 1] + centres[k]) / 2;
        glyphs[k].to = k + 1 == glyphs.size() ? 1.0 : (centres[k] + centres[k + 1]) / 2;
    }
    return glyphs;
}

namespace {

bool quad_is_finite(const OcrQuad& q) {
    return std::ranges::all_of(q, [](OcrPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

TextLayerQuad selection_quad(const OcrQuad& q) {
    return {core::PointF{q[0].x, q[0].y}, core::PointF{q[1].x, q[1].y}, core::PointF{q[2].x, q[2].y},
            core::PointF{q[3].x, q[3].y}};
}

}  // namespace

std::optional<OcrTextLayer> build_ocr_text_layer(const OcrResult& result) {
    // The offsets below assume one byte of line break between lines, so a text joined in another
    // way would put ranges on the wrong bytes.
    if (result.text != join_line_texts(result.lines)) return std::nullopt;
    OcrTextLayer layer{result.text, {}, {}};
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const OcrLine& line = result.lines[i];
        OcrTextLayerLine out;
        out.start = offset;
        out.end = offset + line.text.size();
        if (const auto quad = line_text_quad(line)) {
            out.centre_x = ((*quad)[0].x + (*quad)[1].x + (*quad)[2].x + (*quad)[3].x) / 4;
            out.centre_y = ((*quad)[0].y + (*quad)[1].y + (*quad)[2].y + (*quad)[3].y) / 4;
            const auto spans = line_grapheme_spans(result, i);
            for (const auto& span : spans) {
                // A glyph without width has nothing to outline and is left out here, but it stays
                // in out.spans, where tiling can still give it room between its neighbours'
                // centres.
                if (span.to <= span.from) continue;
                out.glyphs.push_back({offset + span.start, offset + span.end, i, GlyphSpan{*quad, i, span.from, span.to}});
            }
            // With a non-finite corner the line keeps its bytes and glyphs, while its quad stays
            // all zero and its spans stay empty.
            if (quad_is_finite(*quad)) {
                out.quad = selection_quad(*quad);
                for (const auto& span : spans) out.spans.push_back({offset + span.start, offset + span.end, span.from, span.to});
                // The engine's own positions tile the line for selecting; evenly spread graphemes
                // tile it already.
                if (line.detail) out.spans = tile_line_glyphs(std::move(out.spans));
            }
        }
        layer.lines.push_back(std::move(out));
        // The extra 1 steps over the line break: lines of 2 and 4 bytes start at 0 and 3.
        offset += line.text.size() + 1;
    }
    const auto bounds = grapheme_boundaries(layer.text);
    layer.boundaries.assign(bounds.begin(), bounds.end());
    return layer;
}

std::optional<OcrQuad> glyph_quad(const GlyphLocation& glyph) {
    if (const auto* span = std::get_if<GlyphSpan>(&glyph.place)) {
        // The homography maps the unit square onto the line quad, so fractions along a line seen
        // in perspective land where the slant puts them, which plain interpolation between corners
        // would miss.
        const auto h = quad_homography_from_points(span->line_quad);
        if (!h) return std::nullopt;
        return OcrQuad{apply_homography(*h, span->a, 0), apply_homography(*h, span->b, 0),
                       apply_homography(*h, span->b, 1), apply_homography(*h, span->a, 1)};
    }
    const auto& box = std::get<GlyphBox>(glyph.place);
    const OcrPoint tl{box.x, box.y}, tr{box.x + box.width, box.y};
    const OcrPoint br{box.x + box.width, box.y + box.height}, bl{box.x, box.y + box.height};
    // Under a half turn the text starts at the box's bottom-right, so that corner comes first and
    // the order still reads start-top, end-top, end-bottom, start-bottom.
    return box.half_turn ? OcrQuad{br, bl, tl, tr} : OcrQuad{tl, tr, br, bl};
}

void offset_ocr_text_layer(OcrTextLayer& layer, float dx, float dy) {
    for (auto& line : layer.lines) {
        line.centre_x += dx;
        line.centre_y += dy;
        for (auto& glyph : line.glyphs) {
            if (auto* span = std::get_if<GlyphSpan>(&glyph.place)) {
                // Each glyph holds its own copy of the line quad, so each copy has to move; the
                // fractions a and b are relative to it and stay as they are.
                for (auto& p : span->line_quad) p = {p.x + dx, p.y + dy};
            } else {
                auto& box = std::get<GlyphBox>(glyph.place);
                box.x += dx;
                box.y += dy;
            }
        }
    }
}

}  // namespace brivanta::ocr
