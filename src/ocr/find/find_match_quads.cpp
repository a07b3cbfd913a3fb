/*
 * Turns byte ranges of the layer text into image quads in two passes. First `collect` records the
 * visible graphemes in a map ordered by start byte, then `place_glyph` gives each the turned quad
 * of its glyph, and a refusal in either pass ends the request. The two entry points check handle,
 * layer text and bounds before that work starts. A located result is kept in the find state and
 * read back only while its token, range and bounds still agree.
 */
#include "ocr/find/find_match_quads.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/utf8.hpp"
#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr {

namespace {

// Inclusive limit for box edges and for the origin of the find bounds.
constexpr double kMaxCoordinate = 1'000'000.0;

// A grapheme waiting for its glyph: `length` is its size in bytes, and an empty `quad` means that
// no glyph has claimed it yet.
struct Collected {
    std::uint64_t length = 0;
    std::optional<OcrQuad> quad;
};

// Edges are summed in double and limited as well as the sides: x 999,999 with width 2 has a valid
// width but is refused for its right edge at 1,000,001.
bool box_geometry_valid(const GlyphBox& box) {
    const double values[] = {box.x, box.y, box.width, box.height};
    if (!std::ranges::all_of(values, [](double v) { return std::isfinite(v); })) return false;
    const double edges[] = {box.x, box.y, double{box.x} + box.width, double{box.y} + box.height};
    if (!std::ranges::all_of(edges, [](double v) { return std::abs(v) <= kMaxCoordinate; })) return false;
    return box.width >= 0.0001F && box.width <= 65535.0F && box.height >= 0.0001F && box.height <= 65535.0F;
}

// Requires 0 <= a < b <= 1, so a span with a = b = 0.25 is refused as empty, and the line quad
// must itself yield a homography.
bool span_geometry_valid(const GlyphLocation& glyph, const GlyphSpan& span) {
    return span.line_index == glyph.line_index && std::isfinite(span.a) && std::isfinite(span.b) && span.a >= 0 &&
           span.a < span.b && span.b <= 1 && quad_homography_from_points(span.line_quad).has_value();
}

// Rotates the corners about the line's centre and keeps their order. With cos 0, sin 1 and centre
// (10, 10), the point (14, 10) has dx 4 and dy 0 and lands on (10, 14).
OcrQuad turned(const OcrQuad& quad, const OcrTextLayerLine& line) {
    OcrQuad out;
    for (std::size_t i = 0; i < 4; ++i) {
        const double dx = double{quad[i].x} - line.centre_x;
        const double dy = double{quad[i].y} - line.centre_y;
        out[i] = {static_cast<float>(dx * line.cos - dy * line.sin + line.centre_x),
                  static_cast<float>(dy * line.cos + dx * line.sin + line.centre_y)};
    }
    return out;
}

// A NaN corner fails these comparisons, so it counts as outside.
bool inside(const OcrQuad& quad, const FindBounds& bounds) {
    return std::ranges::all_of(quad, [&](OcrPoint p) {
        return p.x >= bounds.x && p.x <= bounds.x + bounds.width && p.y >= bounds.y && p.y <= bounds.y + bounds.height;
    });
}

// Adds the visible graphemes of every range and merges the ranges.
std::optional<FindRefusal> collect(std::string_view text, std::span<const FindMatch> ranges, std::size_t budget,
                                   std::map<std::uint64_t, Collected>& graphemes, std::vector<FindMatch>& merged) {
    for (const auto& range : ranges) {
        // Must come before the subtraction and `substr`: a reversed range would wrap the unsigned
        // length.
        if (range.start >= range.end || range.end > text.size()) return FindRefusal::NothingToMark;
        const auto piece = text.substr(range.start, range.end - range.start);
        const auto bounds = grapheme_boundaries(piece);
        bool visible_any = false;
        // Boundaries count from the start of the piece, so `range.start` is added back for the map
        // key. For "a é" at bytes 10 to 14 they are 0, 1, 2, 4: the map gets 10 with length 1 and
        // 12 with length 2, and the space at 11 is skipped.
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            const auto grapheme = piece.substr(bounds[k], bounds[k + 1] - bounds[k]);
            if (is_white_space(grapheme)) continue;
            visible_any = true;
            const std::uint64_t start = range.start + bounds[k];
            // Tested before the budget, so a grapheme shared by overlapping ranges is counted once
            // and can't cause a refusal when the map is full.
            if (graphemes.contains(start)) continue;
            if (graphemes.size() >= budget) return FindRefusal::OverBudget;
            graphemes.emplace(start, Collected{grapheme.size(), std::nullopt});
        }
        // One range of nothing but white space refuses the request, even if other ranges have
        // visible text.
        if (!visible_any) return FindRefusal::NothingToMark;
        // Comparing with the last merged range is enough because the ranges ascend by start.
        // Touching ranges join too, and `max` keeps a nested one from shortening the result: [2,
        // 9) then [3, 5) stays [2, 9).
        if (!merged.empty() && merged.back().end >= range.start) {
            merged.back().end = std::max(merged.back().end, range.end);
        } else {
            merged.push_back(range);
        }
    }
    return std::nullopt;
}

// Places one glyph that a merged range touches.
std::optional<FindRefusal> place_glyph(std::string_view text, const OcrTextLayerLine& line, const GlyphLocation& glyph,
                                       const FindBounds& bounds, std::map<std::uint64_t, Collected>& graphemes) {
    // Offsets are checked before `substr` uses them, and a glyph that cuts through a UTF-8
    // sequence is refused.
    if (glyph.start > glyph.end || glyph.end > text.size() || !core::is_utf8_boundary(text, glyph.start) ||
        !core::is_utf8_boundary(text, glyph.end))
        return FindRefusal::GlyphGeometry;
    const auto own = text.substr(glyph.start, glyph.end - glyph.start);
    // `collect` makes no entry for white space, so without this exit such a glyph would fail the
    // lookup below.
    if (own.empty() || is_white_space(own)) return std::nullopt;
    const auto found = graphemes.find(glyph.start);
    // A glyph must cover exactly one collected grapheme, lie within its line and be the first to
    // claim it. A glyph over bytes 10 to 12 is refused if the grapheme at 10 is one byte long, as
    // is one that starts before the merged range it touches.
    if (found == graphemes.end() || found->second.length != own.size() || glyph.start < line.start ||
        glyph.end > line.end || found->second.quad)
        return FindRefusal::GlyphText;
    const bool valid = std::visit(
        [&](const auto& place) {
            if constexpr (std::is_same_v<std::decay_t<decltype(place)>, GlyphSpan>) {
                return span_geometry_valid(glyph, place);
            } else {
                return box_geometry_valid(place);
            }
        },
        glyph.place);
    if (!valid) return FindRefusal::GlyphGeometry;
    const auto quad = glyph_quad(glyph);
    if (!quad) return FindRefusal::GlyphGeometry;
    const auto rotated = turned(*quad, line);
    // Tests the corners again after they were rounded to float: near 1,000,000 floats are 0.0625
    // apart, so a side of 0.0001 can vanish there.
    if (!quad_homography_from_points(rotated)) return FindRefusal::GlyphGeometry;
    // Checked after turning, since rotation can carry a corner over the edge.
    if (!inside(rotated, bounds)) return FindRefusal::OutsideBounds;
    found->second.quad = rotated;
    return std::nullopt;
}

// Compares contents, as the layer holds its own text. The dereference needs a source with non-null
// text, which `make_find_source` ensures.
bool layer_matches(const OcrTextLayer& layer, const FindSource& source) { return layer.text == *source.text; }

}  // namespace

// An empty or negative rectangle fails the lower limit on its sides.
bool find_bounds_valid(const FindBounds& b) {
    const float values[] = {b.x, b.y, b.width, b.height};
    if (!std::ranges::all_of(values, [](float v) { return std::isfinite(v) && std::abs(v) <= kMaxCoordinate; }))
        return false;
    return b.width >= 0.0001F && b.width <= 65535.0F && b.height >= 0.0001F && b.height <= 65535.0F;
}

std::expected<std::vector<OcrQuad>, FindRefusal> find_match_quads(const OcrTextLayer& layer,
                                                                  std::span<const FindMatch> ranges,
                                                                  const FindBounds& bounds, std::size_t budget) {
    // The glyph total over the lines is limited before any text is segmented; exactly 32,768 still
    // passes.
    std::size_t glyph_count = 0;
    for (const auto& line : layer.lines) {
        glyph_count += line.glyphs.size();
        if (glyph_count > kMaxTextLayerGlyphs) return std::unexpected(FindRefusal::OverBudget);
    }
    std::map<std::uint64_t, Collected> graphemes;
    std::vector<FindMatch> merged;
    if (const auto refused = collect(layer.text, ranges, budget, graphemes, merged)) return std::unexpected(*refused);
    for (const auto& line : layer.lines) {
        for (const auto& glyph : line.glyphs) {
            // The first merged range that ends after the glyph starts.
            const auto range = std::ranges::partition_point(merged, [&](const FindMatch& m) { return m.end <= glyph.start; });
            // The search relies on `collect` leaving disjoint ranges with ascending ends. With [4,
            // 8) and [12, 15), a glyph at 8 to 9 finds the second range and is skipped, while one
            // at 7 to 9 overlaps the first and goes on to `place_glyph`.
            if (range == merged.end() || range->start >= glyph.end) continue;
            if (const auto refused = place_glyph(layer.text, line, glyph, bounds, graphemes))
                return std::unexpected(*refused);
        }
    }
    // Reached with an empty map when `ranges` itself is empty.
    if (graphemes.empty()) return std::unexpected(FindRefusal::NothingToMark);
    std::vector<OcrQuad> quads;
    quads.reserve(graphemes.size());
    for (const auto& [start, grapheme] : graphemes) {
        // A grapheme that no glyph claimed refuses the request, so callers don't get a partly
        // marked match.
        if (!grapheme.quad) return std::unexpected(FindRefusal::NothingToMark);
        quads.push_back(*grapheme.quad);
    }
    return quads;
}

std::expected<std::vector<OcrQuad>, FindRefusal> mark_quads_for_matches(const OcrFindState& state,
                                                                        const FindMarkingHandle& handle,
                                                                        const FindSource& source,
                                                                        const OcrTextLayer& layer,
                                                                        const FindBounds& bounds,
                                                                        FindAvailability availability) {
    // The handle goes first: it proves that `source` is the bound one before its text is compared
    // with the layer.
    auto matches = check_marking_handle(state, handle, source, availability);
    if (!matches) return std::unexpected(matches.error());
    if (!layer_matches(layer, source)) return std::unexpected(FindRefusal::TextChanged);
    if (!find_bounds_valid(bounds)) return std::unexpected(FindRefusal::BadBounds);
    return find_match_quads(layer, *matches, bounds, kMarkAllGraphemeBudget);
}

FindRefusal locate_current_find_match(OcrFindState& state, const FindMatchHandle& handle,
                                      const FindSource& source, const OcrTextLayer& layer,
                                      const FindBounds& bounds, FindAvailability availability) {
    // Dropped ahead of the checks, so a failed attempt leaves no older quads behind.
    state.located.reset();
    const auto range = check_find_match_handle(state, handle, source, availability);
    if (!range) return range.error();
    if (!layer_matches(layer, source)) return FindRefusal::TextChanged;
    if (!find_bounds_valid(bounds)) return FindRefusal::BadBounds;
    const FindMatch one[] = {*range};
    auto quads = find_match_quads(layer, one, bounds, kLocateGraphemeBudget);
    if (!quads) return quads.error();
    // Keeping the token ties the quads to this step of the search; once the state's token is
    // renewed they no longer qualify.
    state.located = LocatedFindMatch{std::move(*quads), state.token, *range, bounds};
    return FindRefusal::Located;
}

std::optional<std::vector<OcrQuad>> located_find_match_quads(const OcrFindState& state, const FindSource& source,
                                                             const FindBounds& bounds,
                                                             FindAvailability availability) {
    // Unusable availability hides the quads without erasing them, so they return once the window
    // is usable again and nothing else has changed.
    const auto current = current_find_match(state, source, availability);
    if (!current || !state.located || state.located->bounds != bounds || state.located->token != state.token ||
        state.located->range != current->range)
        return std::nullopt;
    return state.located->quads;
}

}  // namespace brivanta::ocr
