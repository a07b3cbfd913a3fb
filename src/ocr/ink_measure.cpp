/*
 * Measures where the ink lies inside a quad and derives a tighter quad and text span from it. The
 * window's border must be plain; then a first scan collects the ink's bounds, its rows, its share
 * per grapheme and a coarse grid in the quad's unit coordinates. From the bounds come the strips
 * to cut and the widened span, and a second scan confirms that the result still holds every
 * differing pixel. A picture that fails a test yields nothing, not a rough guess. The edge lines
 * and cell helpers here use the quad's corner order, with edge k running from corner k to the
 * next.
 */
#include "ocr/ink_measure.hpp"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include <vector>

namespace brivanta::ocr {

namespace {

// Caps the cost of the pixel scans; a window of 1024 × 64 just fits.
constexpr std::uint64_t kMaxWindowPixels = 65'536;

struct Pixel {
    std::array<float, 3> channels;
};

Pixel pixel_at(const ppocr::OcrRgbImage& image, std::uint32_t x, std::uint32_t y) {
    const ppocr::Rgb p = image.at(x, y);
    return {{p.r, p.g, p.b}};
}

std::array<float, 3> difference(const Pixel& pixel, const Pixel& background) {
    return {pixel.channels[0] - background.channels[0], pixel.channels[1] - background.channels[1],
            pixel.channels[2] - background.channels[2]};
}

// Exact equality, stricter than the tolerance of 1 that the border test allows.
bool is_background(const Pixel& pixel, const Pixel& background) {
    return pixel.channels == background.channels;
}

// The mean of the signed differences decides, in either direction, so changes of opposite sign
// cancel out.
bool is_ink(const std::array<float, 3>& delta) {
    return std::abs((delta[0] + delta[1] + delta[2]) / 3.0f) >= 40.0f;
}

// Walks the outermost ring of the window; text or a rule that crosses it means the window does not
// isolate the quad.
bool frame_is_plain(const InkWindow& w, const ppocr::OcrRgbImage& image, const Pixel& background) {
    const auto plain = [&](std::uint32_t x, std::uint32_t y) {
        const auto delta = difference(pixel_at(image, x, y), background);
        return std::all_of(delta.begin(), delta.end(), [](float d) { return std::abs(d) <= 1.0f; });
    };
    for (std::uint32_t x = w.x0; x < w.x1; ++x) {
        if (!plain(x, w.y0) || !plain(x, w.y1 - 1)) return false;
    }
    for (std::uint32_t y = w.y0; y < w.y1; ++y) {
        if (!plain(w.x0, y) || !plain(w.x1 - 1, y)) return false;
    }
    return true;
}

enum class Polarity { Lighter, Darker };

// Word mode ignores channel changes below 2, the other mode counts any change. A pixel that is
// lighter in one channel and darker in another has no polarity, nor has one without a counted
// change.
std::optional<Polarity> polarity_of(const std::array<float, 3>& delta, InkMode mode) {
    bool lighter = false, darker = false;
    for (const float d : delta) {
        lighter = lighter || (mode == InkMode::Word ? d >= 2.0f : d > 0.0f);
        darker = darker || (mode == InkMode::Word ? d <= -2.0f : d < 0.0f);
    }
    if (lighter == darker) return std::nullopt;
    return lighter ? Polarity::Lighter : Polarity::Darker;
}

bool differs_by_two(const std::array<float, 3>& delta) {
    return std::any_of(delta.begin(), delta.end(), [](float d) { return std::abs(d) >= 2.0f; });
}

// Maps 0 … 1 to a slot index; 1.0 would give one too many and is pulled back to the last. The
// value must not be negative, as it is cast to an unsigned type.
std::size_t slot(double value, std::size_t slots) {
    return std::min(static_cast<std::size_t>(std::floor(static_cast<double>(slots) * value)),
                    slots - 1);
}

// A hollow rectangle of ink on the 32 × 32 grid: the text is framed by a drawn box.
bool is_drawn_box(const std::array<std::bitset<32>, 32>& grid) {
    std::size_t r0 = 32, r1 = 0, c0 = 32, c1 = 0;
    for (std::size_t r = 0; r < 32; ++r) {
        for (std::size_t c = 0; c < 32; ++c) {
            if (!grid[r][c]) continue;
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
        }
    }
    // An empty grid leaves r0 at 32. A box must also span at least five cells each way, so that it
    // has an interior worth judging.
    if (r0 == 32 || c1 < c0 + 4 || r1 < r0 + 4) return false;
    const auto mostly_marked = [](std::size_t count, std::size_t length) {
        return 4 * count >= 3 * length;
    };
    std::size_t top = 0, bottom = 0, left = 0, right = 0, interior = 0;
    for (std::size_t c = c0; c <= c1; ++c) {
        top += grid[r0][c];
        bottom += grid[r1][c];
    }
    for (std::size_t r = r0; r <= r1; ++r) {
        left += grid[r][c0];
        right += grid[r][c1];
    }
    for (std::size_t r = r0 + 1; r < r1; ++r) {
        for (std::size_t c = c0 + 1; c < c1; ++c)
            interior += grid[r][c];
    }
    const std::size_t width = c1 - c0 + 1, height = r1 - r0 + 1;
    // All four sides must be three quarters marked and the inside less than a quarter: a 10 × 8
    // box has 48 inner cells, of which at most 11 may be marked.
    return mostly_marked(top, width) && mostly_marked(bottom, width) &&
           mostly_marked(left, height) && mostly_marked(right, height) &&
           4 * interior < (width - 2) * (height - 2);
}

} // namespace

std::optional<InkWindow> quad_ink_window(const OcrQuad& quad, std::uint32_t width,
                                         std::uint32_t height) {
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const auto& p : quad) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        min_x = std::min<double>(min_x, p.x);
        min_y = std::min<double>(min_y, p.y);
        max_x = std::max<double>(max_x, p.x);
        max_y = std::max<double>(max_y, p.y);
    }
    min_x = std::floor(min_x);
    min_y = std::floor(min_y);
    max_x = std::ceil(max_x);
    max_y = std::ceil(max_y);
    // Two free pixels on each side leave room for the ring added below, and the test comes before
    // the casts, which could not take negative values.
    if (min_x < 2 || min_y < 2 || max_x + 2 > width || max_y + 2 > height) return std::nullopt;
    // Adds one pixel around the rounded bounds, with the end exclusive: x from 10.3 to 50.2 gives
    // x0 = 9 and x1 = 52.
    const InkWindow window{
        static_cast<std::uint32_t>(min_x) - 1, static_cast<std::uint32_t>(min_y) - 1,
        static_cast<std::uint32_t>(max_x) + 1, static_cast<std::uint32_t>(max_y) + 1};
    if (window.area() > kMaxWindowPixels) return std::nullopt;
    return window;
}

std::optional<UnitCell> pixel_cell_in_quad(const QuadHomography& homography, std::uint32_t x,
                                           std::uint32_t y) {
    UnitCell cell{INFINITY, INFINITY, -INFINITY, -INFINITY};
    const double px = x, py = y;
    // Maps all four corners of the pixel square, because under rotation or perspective any of them
    // can be the extreme one.
    for (const auto& [cx, cy] : {std::pair{px, py}, {px + 1, py}, {px + 1, py + 1}, {px, py + 1}}) {
        const auto unit = apply_inverse_homography(homography, cx, cy);
        if (!unit) return std::nullopt;
        cell.umin = std::min(cell.umin, unit->u);
        cell.vmin = std::min(cell.vmin, unit->v);
        cell.umax = std::max(cell.umax, unit->u);
        cell.vmax = std::max(cell.vmax, unit->v);
    }
    return cell;
}

std::optional<OcrQuad> quad_section(const OcrQuad& quad, double start, double end) {
    const auto homography = quad_homography_from_points(quad);
    if (!homography) return std::nullopt;
    // Places the cut through the homography, so the fractions follow the quad's perspective and
    // not plain distances along its edges.
    return OcrQuad{apply_homography(*homography, start, 0), apply_homography(*homography, end, 0),
                   apply_homography(*homography, end, 1), apply_homography(*homography, start, 1)};
}

QuadEdges quad_edge_lines(const OcrQuad& quad) {
    QuadEdges edges{};
    for (std::size_t k = 0; k < 4; ++k) {
        const double xk = quad[k].x, yk = quad[k].y;
        const double dx = static_cast<double>(quad[(k + 1) % 4].x) - xk;
        const double dy = static_cast<double>(quad[(k + 1) % 4].y) - yk;
        const double length = std::hypot(dx, dy);
        // Each line is scaled to unit length, so a·x + b·y + c is a distance in pixels. It is
        // positive inside for corners that run top left, top right, bottom right, bottom left: a
        // top edge along y = 0 gives b = 1 and the distance y.
        edges[k] = {-dy / length, dx / length, (dy * xk - dx * yk) / length};
    }
    return edges;
}

namespace {

double distance_to(const EdgeLine& edge, const OcrPoint& p) {
    return edge.a * p.x + edge.b * p.y + edge.c;
}

} // namespace

double quad_min_height(const OcrQuad& quad) {
    const QuadEdges edges = quad_edge_lines(quad);
    // Measures from the top edge to the bottom corners and back, so a quad with uneven sides
    // counts with its smallest height.
    return std::min({distance_to(edges[0], quad[3]), distance_to(edges[0], quad[2]),
                     distance_to(edges[2], quad[0]), distance_to(edges[2], quad[1])});
}

double quad_min_width(const OcrQuad& quad) {
    const QuadEdges edges = quad_edge_lines(quad);
    // The same for the right edge (1) and the left edge (3).
    return std::min({distance_to(edges[1], quad[0]), distance_to(edges[1], quad[3]),
                     distance_to(edges[3], quad[1]), distance_to(edges[3], quad[2])});
}

bool cell_clears_edges(const QuadEdges& edges, std::uint8_t selection, std::uint32_t x,
                       std::uint32_t y, double margin) {
    for (std::size_t k = 0; k < 4; ++k) {
        if (!(selection & (1u << k))) continue;
        const EdgeLine& e = edges[k];
        // Adding the negative parts of a and b picks the pixel corner nearest the edge. For a
        // right edge at x = 50 (a = -1, c = 50), pixel 47 gives 50 - 47 - 1 = 2, the distance of
        // its right side.
        const double nearest = e.a * x + e.b * y + e.c + std::min(e.a, 0.0) + std::min(e.b, 0.0);
        if (nearest < margin - 0.001) return false;
    }
    return true;
}

std::pair<double, double> widen_ink_span(const OcrQuad& quad, double start, double end,
                                         double margin) {
    const double width = quad_min_width(quad);
    // A quad without a usable width, NaN included, keeps its full span.
    if (!(width > 0) || !std::isfinite(width)) return {0.0, 1.0};
    const double grow = margin / width;
    // Each end moves out by a fifth of the free part or by the margin, whichever is more. With
    // width 200, margin 2 and ink from 0.1 to 0.9 the span becomes 0.08 to 0.92.
    double e = std::min(1.0, end + std::max(0.2 * (1 - end), grow));
    double s = std::max(0.0, start - std::max(0.2 * start, grow));
    // A cut of less than half a pixel is dropped, so the end counts as untouched.
    if (s * width < 0.5) s = 0;
    if ((1 - e) * width < 0.5) e = 1;
    return {s, e};
}

core::Result<std::optional<QuadInk>> measure_quad_ink(const QuadHomography& homography,
                                                      const InkWindow& window,
                                                      const ppocr::OcrRgbImage& image,
                                                      std::uint64_t graphemes, InkMode mode,
                                                      const core::CancelToken& token) {
    const bool word = mode == InkMode::Word;
    // With zero graphemes the slot helper would compute slots - 1 from 0 and wrap.
    if (graphemes == 0 || window.x1 <= window.x0 || window.y1 <= window.y0 ||
        window.x1 > image.width || window.y1 > image.height) {
        return std::nullopt;
    }
    const Pixel background = pixel_at(image, window.x0, window.y0);
    if (!frame_is_plain(window, image, background)) return std::nullopt;

    std::bitset<64> band;
    std::array<std::bitset<32>, 32> grid{};
    std::vector<std::uint64_t> slot_ink(graphemes, 0);
    double umin = 1, umax = 0, vmin = 1, vmax = 0;
    std::optional<Polarity> polarity;
    for (std::uint32_t y = window.y0; y < window.y1; ++y) {
        BRIVANTA_TRY_VOID(token.check());
        for (std::uint32_t x = window.x0; x < window.x1; ++x) {
            const Pixel pixel = pixel_at(image, x, y);
            if (is_background(pixel, background)) continue;
            const auto delta = difference(pixel, background);
            if (word && !differs_by_two(delta)) return std::nullopt;
            const auto own = polarity_of(delta, mode);
            // All differing pixels must share one polarity; light and dark marks together are
            // refused.
            if (!own || (polarity && *own != *polarity)) return std::nullopt;
            polarity = own;
            const auto cell = pixel_cell_in_quad(homography, x, y);
            // The strict bounds also keep the values passed to the slot helper between 0 and 1.
            if (!cell || !(cell->umin > 0 && cell->vmin > 0 && cell->umax < 1 && cell->vmax < 1))
                return std::nullopt;
            // The band records every differing pixel, faint ones included, while the grid and the
            // counts below take only ink.
            for (std::size_t s = slot(cell->vmin, 64); s <= slot(cell->vmax, 64); ++s)
                band.set(s);
            umin = std::min(umin, cell->umin);
            umax = std::max(umax, cell->umax);
            vmin = std::min(vmin, cell->vmin);
            vmax = std::max(vmax, cell->vmax);
            if (!is_ink(delta)) continue;
            // A pixel that straddles two grapheme slots counts for neither.
            if (slot(cell->umin, graphemes) == slot(cell->umax, graphemes))
                ++slot_ink[slot(cell->umin, graphemes)];
            for (std::size_t r = slot(cell->vmin, 32); r <= slot(cell->vmax, 32); ++r) {
                for (std::size_t c = slot(cell->umin, 32); c <= slot(cell->umax, 32); ++c)
                    grid[r].set(c);
            }
        }
    }
    // Every equal slot needs at least four ink pixels, so a gap as wide as a slot is refused. An
    // untouched window fails here as well.
    if (std::any_of(slot_ink.begin(), slot_ink.end(), [](auto count) { return count < 4; }))
        return std::nullopt;
    if (band.none()) return std::nullopt;
    {
        std::size_t first = 0, last = 63;
        while (!band[first])
            ++first;
        while (!band[last])
            --last;
        // The marked rows must form one unbroken run: rows 10 to 20 and 30 to 40 mark 22 of 31 and
        // are refused, as two separate lines would be.
        if (band.count() != last - first + 1) return std::nullopt;
    }
    if (is_drawn_box(grid)) return std::nullopt;

    const OcrQuad& quad = homography.points;
    const double h = quad_min_height(quad);
    const double margin = std::max(0.12 * (vmax - vmin) * h, 2.0);
    // The same strip is cut at top and bottom, so the side with less free space sets the limit.
    const double room = std::min(vmin, 1 - vmax);
    double t = 0;
    if (word) {
        // With ink from 0.25 to 0.7 the room is 0.25 and the cut 0.2. A word with too little to
        // cut gives no result, while a line below goes on with no cut.
        t = std::min(0.8 * room, 0.35);
        if (!std::isfinite(t) || t < 0.025) return std::nullopt;
    } else {
        // The cut also leaves the margin free. With h = 40 and ink from 0.2 to 0.75 the margin is
        // 2.64 pixels, so t is the smaller of 0.16 and 0.134.
        t = std::min(std::max(std::min(0.8 * room, room - margin / h), 0.0), 0.2);
        if (!std::isfinite(t)) return std::nullopt;
        if (t < 0.025) t = 0;
    }
    const OcrQuad shrunk{apply_homography(homography, 0, t), apply_homography(homography, 1, t),
                         apply_homography(homography, 1, 1 - t),
                         apply_homography(homography, 0, 1 - t)};
    const auto [s, e] = word ? std::pair{0.0, 1.0} : widen_ink_span(quad, umin, umax, margin);
    const auto check_quad = quad_section(shrunk, s, e);
    if (!check_quad) return std::nullopt;
    const auto check = quad_homography_from_points(*check_quad);
    // Two cuts of at most 0.2 leave 60 % of an even quad's height, but perspective can leave less,
    // so the real height is measured.
    if (!check || (!word && quad_min_height(*check_quad) + 0.001 < 0.6 * h)) return std::nullopt;

    const QuadEdges edges = quad_edge_lines(*check_quad);
    // Only edges that moved inwards must keep the margin; for a word the mask stays 0 and
    // containment alone is tested.
    std::uint8_t moved = 0;
    if (!word) {
        if (t > 0) moved |= kTopEdge | kBottomEdge;
        if (e < 1) moved |= kRightEdge;
        if (s > 0) moved |= kLeftEdge;
    }
    // The second scan uses the final section's own homography, so it proves the result itself and
    // not just the bounds it came from.
    for (std::uint32_t y = window.y0; y < window.y1; ++y) {
        BRIVANTA_TRY_VOID(token.check());
        for (std::uint32_t x = window.x0; x < window.x1; ++x) {
            const Pixel pixel = pixel_at(image, x, y);
            if (is_background(pixel, background)) continue;
            if (word && !differs_by_two(difference(pixel, background))) return std::nullopt;
            const auto cell = pixel_cell_in_quad(*check, x, y);
            if (!cell || cell->umin < 0 || cell->vmin < 0 || cell->umax > 1 || cell->vmax > 1 ||
                (moved && !cell_clears_edges(edges, moved, x, y, margin))) {
                return std::nullopt;
            }
        }
    }
    // The quad returned has the full width; the span goes beside it as fractions and is not cut
    // into the corners.
    return QuadInk{shrunk, s, e};
}

core::Result<std::optional<QuadInk>> measure_word_ink(const QuadHomography& homography,
                                                      const InkWindow& window,
                                                      const ppocr::OcrRgbImage& image,
                                                      std::uint64_t graphemes,
                                                      const core::CancelToken& token) {
    return measure_quad_ink(homography, window, image, graphemes, InkMode::Word, token);
}

} // namespace brivanta::ocr
