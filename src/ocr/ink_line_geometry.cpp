/*
 * Decides whether a line's record may take a narrower text span or a new display quad without
 * moving its graphemes. The visible centres come from the recognition steps as fractions along the
 * line, and the span and the aligned rectangle are checked against them. Each function makes all
 * its checks before it writes, so a refusal leaves the record as it was. An aligned rectangle
 * locks the display quad, after which ink quads are ignored.
 */
#include "ocr/ink_line_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr {

namespace {

// Compares the two midlines at the same fraction, with a tolerance of a thousandth of a pixel.
bool midlines_agree(const QuadHomography& a, const QuadHomography& b, double u) {
    const OcrPoint p = apply_homography(a, u, 0.5), q = apply_homography(b, u, 0.5);
    return std::hypot(static_cast<double>(p.x) - q.x, static_cast<double>(p.y) - q.y) <= 0.001;
}

} // namespace

std::optional<std::vector<double>> visible_grapheme_centres(const LineGraphemeGeometry& record) {
    const auto positions = place_line_graphemes(record.graphemes, record.chars, record.steps,
                                                record.recognition_width, record.padded_width);
    if (!positions) return std::nullopt;
    std::vector<double> centres;
    for (const auto& position : *positions) {
        // Positions that are empty or reach past the text are skipped, which keeps the view below
        // in bounds.
        if (position.end > record.text.size() || position.start >= position.end) continue;
        const std::string_view bytes(record.text.data() + position.start,
                                     position.end - position.start);
        if (is_white_space(bytes)) continue;
        centres.push_back(std::clamp((position.from + position.to) / 2, 0.0, 1.0));
    }
    if (centres.empty()) return std::nullopt;
    // Clamping or the recognition itself can make centres equal or out of order. All are then
    // replaced: three centres become 1/6, 1/2 and 5/6.
    if (std::adjacent_find(centres.begin(), centres.end(), std::greater_equal<>()) !=
        centres.end()) {
        for (std::size_t i = 0; i < centres.size(); ++i)
            centres[i] = (static_cast<double>(i) + 0.5) / static_cast<double>(centres.size());
    }
    return centres;
}

bool set_line_active_span(LineGraphemeGeometry& record, double from, double to) {
    // The new span must lie within the current one, so repeated calls can only narrow it. A NaN is
    // refused too.
    if (!std::isfinite(from) || !std::isfinite(to) || !(0 <= from && from < to && to <= 1) ||
        from < record.span_start || to > record.span_end) {
        return false;
    }
    const auto centres = visible_grapheme_centres(record);
    if (!centres) return false;
    const std::size_t n = centres->size();
    // A cut may reach into the first or last grapheme but not past the midpoint to its neighbour:
    // with centres 0.1 and 0.3 at the start, `from` must be below 0.2. A single grapheme sets no
    // such limit.
    if (n >= 2 && !(from < ((*centres)[0] + (*centres)[1]) / 2 &&
                    to > ((*centres)[n - 2] + (*centres)[n - 1]) / 2)) {
        return false;
    }
    record.span_start = from;
    record.span_end = to;
    return true;
}

void apply_line_ink_quad(LineGraphemeGeometry& record, const OcrQuad& quad) {
    if (record.display_quad_locked) return;
    const auto old_frame = quad_homography_from_points(record.quad);
    const auto new_frame = quad_homography_from_points(quad);
    if (!old_frame || !new_frame || !std::isfinite(quad[0].x) || !std::isfinite(quad[0].y)) return;
    // The cut is read from the first corner alone; the loop below then holds the other three to
    // the same value. It must stay under half, or top and bottom would meet.
    const auto first = apply_inverse_homography(*old_frame, quad[0].x, quad[0].y);
    if (!first || !(first->v >= 0 && first->v < 0.5)) return;
    const double inset = first->v;
    if (quad_reading_direction(*old_frame) != quad_reading_direction(*new_frame)) return;
    const UnitPoint expected[4] = {{0, inset}, {1, inset}, {1, 1 - inset}, {0, 1 - inset}};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto unit = apply_inverse_homography(*old_frame, quad[k].x, quad[k].y);
        if (!unit || std::abs(unit->u - expected[k].u) > 1e-4 ||
            std::abs(unit->v - expected[k].v) > 1e-4) {
            return;
        }
    }
    // If the quad shown now is already cut deeper than the new one, it stays.
    if (record.display_quad) {
        const OcrPoint corner = (*record.display_quad)[0];
        const auto shown = apply_inverse_homography(*old_frame, corner.x, corner.y);
        if (!shown || shown->v > inset + 1e-4) return;
    }
    const auto positions = place_line_graphemes(record.graphemes, record.chars, record.steps,
                                                record.recognition_width, record.padded_width);
    if (!positions) return;
    // Samples the ends, each grapheme's centre and the midpoints between neighbours, since two
    // frames can share their side edges and still space the points between them differently.
    std::vector<double> samples{0, 1};
    for (std::size_t i = 0; i < positions->size(); ++i) {
        const double centre = ((*positions)[i].from + (*positions)[i].to) / 2;
        samples.push_back(centre);
        if (i > 0) {
            const double previous = ((*positions)[i - 1].from + (*positions)[i - 1].to) / 2;
            samples.push_back((previous + centre) / 2);
        }
    }
    for (const double u : samples) {
        if (!midlines_agree(*old_frame, *new_frame, u)) return;
    }
    record.display_quad = quad;
    // Stays unlocked, so a tighter ink quad or an aligned rectangle can still replace it.
    record.display_quad_locked = false;
}

// Does not look at the lock itself, so a later rectangle that passes replaces an earlier one.
bool apply_line_aligned_quad(LineGraphemeGeometry& record, const OcrQuad& rect) {
    const auto old_frame = quad_homography_from_points(record.quad);
    const auto new_frame = quad_homography_from_points(rect);
    if (!old_frame || !new_frame) return false;
    const auto run = [](const QuadHomography& h) {
        const OcrPoint a = apply_homography(h, 0, 0.5), b = apply_homography(h, 1, 0.5);
        return std::pair{static_cast<double>(b.x) - a.x, std::abs(static_cast<double>(b.y) - a.y)};
    };
    const auto [u0, w0] = run(*old_frame);
    const auto [u1, w1] = run(*new_frame);
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    // Both midlines must be more horizontal than vertical and run the same way; only the old one
    // is held to 3°.
    if (std::abs(u0) < w0 || std::abs(u1) < w1 || (u0 >= 0) != (u1 >= 0) ||
        std::atan2(w0, std::abs(u0)) * kDegrees > 3) {
        return false;
    }
    // The comparison is exact, which works for a rectangle whose corners share the same float
    // values.
    if (rect[0].y != rect[1].y || rect[2].y != rect[3].y || rect[0].x != rect[3].x ||
        rect[1].x != rect[2].x) {
        return false;
    }
    const auto centres = visible_grapheme_centres(record);
    if (!centres) return false;
    std::vector<double> samples{0, 1};
    for (std::size_t i = 0; i < centres->size(); ++i) {
        samples.push_back((*centres)[i]);
        if (i > 0) samples.push_back(((*centres)[i - 1] + (*centres)[i]) / 2);
    }
    for (const double u : samples) {
        // Only x is compared, because levelling the line is bound to change y.
        if (std::abs(static_cast<double>(apply_homography(*old_frame, u, 0.5).x) -
                     apply_homography(*new_frame, u, 0.5).x) > 0.001) {
            return false;
        }
    }
    record.display_quad = rect;
    record.display_quad_locked = true;
    return true;
}

} // namespace brivanta::ocr
