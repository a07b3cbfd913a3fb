/*
 * Checks in the pixels whether a line that was detected slightly tilted really has level ink, and
 * if so builds an upright rectangle around it. One scan of the window gathers the ink's extent
 * and, per column, its first and last row. The edge test then compares how many columns end on one
 * row with how many follow the tilt. The rectangle is sized from the extent, checked against the
 * pixels in a second scan, and finally narrowed to the span that holds ink. A failed test gives no
 * alignment, while doubt about the span only leaves it at full width.
 */
#include "ocr/ink_alignment.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace brivanta::ocr {

namespace {

bool same_colour(const ppocr::Rgb& a, const ppocr::Rgb& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Averages the signed channel differences, so lighter and darker text both count, but opposite
// changes cancel: +60, 0 and -60 average 0 and are not ink.
bool is_ink(const ppocr::Rgb& pixel, const ppocr::Rgb& background) {
    const float sum = (pixel.r - background.r) + (pixel.g - background.g) + (pixel.b - background.b);
    return std::abs(sum / 3.0f) >= 40.0f;
}

// Calls `visit(x, y)` for every pixel of the window that differs from its top-left pixel; stops
// with false as soon as `visit` does.
template <class Visit>
core::Result<bool> scan_non_background(const InkWindow& window, const ppocr::OcrRgbImage& image,
                                       const core::CancelToken& token, Visit visit) {
    // The top-left pixel stands for the background, so the window must not be empty and its corner
    // must lie outside the text.
    const ppocr::Rgb background = image.at(window.x0, window.y0);
    for (std::uint32_t y = window.y0; y < window.y1; ++y) {
        BRIVANTA_TRY_VOID(token.check());
        for (std::uint32_t x = window.x0; x < window.x1; ++x) {
            const ppocr::Rgb pixel = image.at(x, y);
            // The comparison is exact: even a faint difference is visited, and the flag passed
            // along tells whether it is strong enough to be ink.
            if (same_colour(pixel, background)) continue;
            if (!visit(x, y, is_ink(pixel, background))) return false;
        }
    }
    return true;
}

// Tests the whole pixel square, not its centre, so a pixel cut by an edge counts as outside.
bool cell_inside(const QuadHomography& quad, std::uint32_t x, std::uint32_t y) {
    const auto cell = pixel_cell_in_quad(quad, x, y);
    return cell && cell->umin >= 0 && cell->vmin >= 0 && cell->umax <= 1 && cell->vmax <= 1;
}

struct InkExtent {
    std::uint32_t r_top = UINT32_MAX, r_bottom = 0;
    std::uint32_t c_left = UINT32_MAX, c_right = 0, i_top = UINT32_MAX, i_bottom = 0;
    std::uint64_t ink = 0;
    std::vector<std::uint32_t> first_row, last_row; // per window column; UINT32_MAX for none
};

struct Span {
    double start = 0, end = 1;
};

// The span of the rectangle that holds ink, kept clear of its trimmed ends; (0, 1) on any doubt.
core::Result<Span> ink_span_of(const OcrQuad& rect, const QuadHomography& frame,
                               const ppocr::OcrRgbImage& image, const core::CancelToken& token) {
    // The window is taken anew from the rectangle, whose bounds differ from those of the tilted
    // line.
    const auto window = quad_ink_window(rect, image.width, image.height);
    if (!window) return Span{};
    double umin = INFINITY, umax = -INFINITY, vmin = INFINITY, vmax = -INFINITY;
    BRIVANTA_TRY(
        const bool inside, scan_non_background(*window, image, token, [&](auto x, auto y, bool) {
            const auto cell = pixel_cell_in_quad(frame, x, y);
            if (!cell || cell->umin < 0 || cell->vmin < 0 || cell->umax > 1 || cell->vmax > 1) {
                return false;
            }
            umin = std::min(umin, cell->umin);
            umax = std::max(umax, cell->umax);
            vmin = std::min(vmin, cell->vmin);
            vmax = std::max(vmax, cell->vmax);
            return true;
        }));
    // With no differing pixel at all, umin stays at +infinity and umax at -infinity, so this also
    // catches an empty scan.
    if (!inside || !(umin < umax)) return Span{};
    // The margin is 12 % of the ink's height in pixels, but at least 2 pixels.
    const double margin = std::max(0.12 * quad_min_height(rect) * (vmax - vmin), 2.0);
    const auto [s, e] = widen_ink_span(rect, umin, umax, margin);
    const auto section = quad_section(rect, s, e);
    const auto section_frame = section ? quad_homography_from_points(*section) : std::nullopt;
    if (!section_frame) return Span{};
    const QuadEdges edges = quad_edge_lines(*section);
    // Only an end that was really cut must keep the margin; an end still at 0 or 1 just has to
    // contain the pixels.
    const std::uint8_t trimmed = (s > 0 ? kLeftEdge : 0) | (e < 1 ? kRightEdge : 0);
    BRIVANTA_TRY(const bool clear,
                 scan_non_background(*window, image, token, [&](auto x, auto y, bool) {
                     return cell_inside(*section_frame, x, y) &&
                            cell_clears_edges(edges, trimmed, x, y, margin);
                 }));
    return clear ? Span{s, e} : Span{};
}

} // namespace

// Slides a window over the sorted values. For 1, 1.5, 3 and width 1 the first two fit together,
// then 3 pushes `first` up to itself, so the result is 2.
std::size_t max_values_within(std::vector<double> values, double width) {
    std::sort(values.begin(), values.end());
    std::size_t best = 0;
    for (std::size_t first = 0, last = 0; last < values.size(); ++last) {
        while (values[last] - values[first] > width)
            ++first;
        best = std::max(best, last - first + 1);
    }
    return best;
}

bool has_flat_ink_edge(std::vector<EdgePair> pairs, double slope, std::uint32_t start,
                       std::uint32_t end) {
    if (pairs.empty() || end <= start) return false;
    std::vector<double> residuals, rows;
    for (const auto& [x, y] : pairs)
        residuals.push_back(y - (x + 0.5) * slope);
    const std::size_t tilted = max_values_within(residuals, 1);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const EdgePair& a, const EdgePair& b) { return a.second < b.second; });
    for (const auto& pair : pairs)
        rows.push_back(pair.second);
    // Rows are whole numbers, so a width of 0.6 groups only identical rows.
    const std::size_t level = max_values_within(rows, 0.6);
    const std::size_t n = pairs.size();
    // Level needs at least 8 columns, 35 % of all columns and 1.25 times the tilted count. With
    // 100 columns and 40 along the tilt, 50 must share a row.
    if (!(level > 7 && 100 * level >= 35 * n && 4 * level >= 5 * tilted)) return false;
    const std::uint64_t range = end - start;
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first;
        while (last < n && pairs[last].second == pairs[first].second)
            ++last;
        // Sorting by row made equal rows adjacent; only a group as large as the best count is
        // examined, and ties each get their turn.
        if (last - first == level) {
            std::uint32_t lo = UINT32_MAX, hi = 0;
            unsigned bins = 0;
            for (std::size_t k = first; k < last; ++k) {
                const std::uint32_t x = pairs[k].first;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                // Puts the column's centre into one of eight equal bins: with a range of 80 and x
                // - start = 25 this is 408 / 160, so bin 2.
                const std::uint64_t bin =
                    std::min<std::uint64_t>((16 * std::uint64_t{x - start} + 8) / (2 * range), 7);
                bins |= 1u << bin;
            }
            // The group must reach across 70 % of the ink's width and touch six of the eight bins,
            // so a few letters at both ends are not enough.
            if (hi + 1 - lo >= 0.7 * static_cast<double>(range) && std::popcount(bins) >= 6)
                return true;
        }
        first = last;
    }
    return false;
}

core::Result<std::optional<LineAlignment>> align_line_to_ink(const QuadHomography& line,
                                                             const InkWindow& window,
                                                             const ppocr::OcrRgbImage& image,
                                                             const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    const OcrPoint a = apply_homography(line, 0, 0.5), b = apply_homography(line, 1, 0.5);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const OcrQuad& q = line.points;
    // The skew is zero for a parallelogram; a perspective quad has no single slope to compare with
    // and is refused.
    const double skew_x = static_cast<double>(q[0].x) + q[2].x - q[1].x - q[3].x;
    const double skew_y = static_cast<double>(q[0].y) + q[2].y - q[1].y - q[3].y;
    // The ratio limits are the tangents of 0.15° and 3°. The 1.5 pixel minimum also matters: at
    // 0.15° a line must be about 573 pixels long to reach it.
    if (std::abs(dy) < 1.5f || dx == 0 || !std::isfinite(dx) ||
        !(std::abs(dy) / std::abs(dx) >= 0.002617999f &&
          std::abs(dy) / std::abs(dx) <= 0.05240778f) ||
        std::hypot(skew_x, skew_y) > 0.05 || window.x1 > image.width || window.y1 > image.height ||
        window.x1 <= window.x0 || window.y1 <= window.y0) {
        return std::nullopt;
    }
    const double x_left = std::min(a.x, b.x), x_right = std::max(a.x, b.x);
    const double slope = static_cast<double>(dy) / dx;

    InkExtent extent;
    const std::uint32_t columns = window.x1 - window.x0;
    extent.first_row.assign(columns, UINT32_MAX);
    extent.last_row.assign(columns, UINT32_MAX);
    BRIVANTA_TRY(
        const bool clean,
        scan_non_background(window, image, token, [&](std::uint32_t x, std::uint32_t y, bool ink) {
            // Anything that differs from the background beyond the ends of the midline ends the
            // scan and refuses the line.
            if (x < x_left || x + 1.0 > x_right) return false;
            extent.r_top = std::min(extent.r_top, y);
            extent.r_bottom = std::max(extent.r_bottom, y + 1);
            if (!ink) return true;
            ++extent.ink;
            extent.c_left = std::min(extent.c_left, x);
            extent.c_right = std::max(extent.c_right, x + 1);
            extent.i_top = std::min(extent.i_top, y);
            extent.i_bottom = std::max(extent.i_bottom, y + 1);
            auto& first = extent.first_row[x - window.x0];
            if (first == UINT32_MAX) first = y;
            extent.last_row[x - window.x0] = y;
            return true;
        }));
    const double width = std::abs(dx);
    // The ink count must be tested first: without ink the minima are still UINT32_MAX and the
    // subtractions would wrap.
    if (!clean || extent.ink < 64 || extent.i_bottom < extent.i_top + 6 ||
        extent.c_right - extent.c_left < 0.7 * width ||
        2.5 * (extent.i_bottom - extent.i_top) > width) {
        return std::nullopt;
    }
    std::vector<EdgePair> tops, bottoms;
    for (std::uint32_t c = 0; c < columns; ++c) {
        if (extent.first_row[c] == UINT32_MAX) continue;
        tops.emplace_back(window.x0 + c, extent.first_row[c]);
        // The bottom edge is exclusive, one below the last ink row, which matches how i_bottom is
        // kept.
        bottoms.emplace_back(window.x0 + c, extent.last_row[c] + 1);
    }
    if (!has_flat_ink_edge(bottoms, slope, extent.c_left, extent.c_right) &&
        !has_flat_ink_edge(tops, slope, extent.c_left, extent.c_right)) {
        return std::nullopt;
    }

    // The rectangle must stay at least one pixel inside the window at top and bottom, which the
    // check below enforces.
    const double m = window.y0 + 1.0;
    const double r_top = extent.r_top, r_bottom = extent.r_bottom;
    const double g = std::max(0.12 * (r_bottom - r_top), 2.0);
    // Each side gets a fifth of the free space up to the border, but no less than g. For rows 20
    // to 50 and m = 5 that is max(3, 3.6), so 3.6.
    const double top_margin = std::max(r_top < m ? 0.0 : 0.2f * (r_top - m), g);
    const double bottom_margin = std::max(std::max(0.2f * (window.y1 - r_bottom - 1), 0.0), g);
    const double band_top = r_top - top_margin, band_bottom = r_bottom + bottom_margin;
    const double centre = (band_top + band_bottom) / 2;
    // Keeps at least 60 % of the detected line's height, grown evenly around the centre of the
    // band.
    const double half = std::max(0.6f * quad_min_height(q), band_bottom - band_top) / 2;
    const double top = centre - half, bottom = centre + half;
    if (top < m || bottom > window.y1 - 1.0) return std::nullopt;
    const auto t = static_cast<float>(top), btm = static_cast<float>(bottom);
    // For a line that reads right to left in the image the corners are turned by 180°, so the edge
    // from the first to the second corner still runs in reading direction.
    const OcrQuad rect = a.x < b.x ? OcrQuad{OcrPoint{a.x, t}, {b.x, t}, {b.x, btm}, {a.x, btm}}
                                   : OcrQuad{OcrPoint{a.x, btm}, {b.x, btm}, {b.x, t}, {a.x, t}};
    const auto frame = quad_homography_within_rect(rect, {0, 0, image.width, image.height});
    if (!frame) return std::nullopt;
    // A level rectangle can miss pixels that the window shows, so every differing pixel must lie
    // wholly inside it.
    BRIVANTA_TRY(const bool covered,
                 scan_non_background(window, image, token, [&](auto x, auto y, bool) {
                     return cell_inside(*frame, x, y);
                 }));
    if (!covered) return std::nullopt;
    BRIVANTA_TRY(const Span span, ink_span_of(rect, *frame, image, token));
    return LineAlignment{rect, span.start, span.end};
}

} // namespace brivanta::ocr
