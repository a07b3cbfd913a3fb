/*
 * Turns a line's quad into a frame with an origin, unit axes and a homography, and does the later
 * line geometry through that frame. build_text_line_frame checks the corners and picks the affine
 * or projective kind; map_line_point and unmap_line_point branch on that kind, and sub-quads and
 * the continuation test are built on them. The range functions work on plain float pairs in line
 * pixels, and subtraction relies on the sorted order that merging yields.
 */
#include "ocr/marks/text_line_frame.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::ocr {

namespace {

constexpr double kMaxCoordinate = 1'000'000.0;
constexpr double kMinSide = 0.25;
constexpr double kMaxSide = 65535.0;
constexpr double kEpsilon32 = 1.1920928955078125e-7;

core::Error mark_error(const char* zh) { return core::Error::internal(zh); }

bool side_ok(double length) { return length >= kMinSide && length <= kMaxSide; }

double distance(OcrPoint a, OcrPoint b) { return std::hypot(double{a.x} - b.x, double{a.y} - b.y); }

}  // namespace

core::Result<TextLineFrame> build_text_line_frame(const OcrQuad& q) {
    for (const auto& p : q) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kMaxCoordinate ||
            std::abs(p.y) > kMaxCoordinate)
            return mark_error("文字标记坐标无效或超出范围");
    }
    const double e1x = double{q[1].x} - q[0].x, e1y = double{q[1].y} - q[0].y;
    const double e3x = double{q[3].x} - q[0].x, e3y = double{q[3].y} - q[0].y;
    const double length = std::hypot(e1x, e1y);
    const double height = std::hypot(e3x, e3y);
    // The cross product also fixes the corner order: edges (100, 0) and (0, 20) give 2000, while
    // the same quad with p1 and p3 swapped gives -2000 and is refused.
    if (!side_ok(length) || !side_ok(height) || !(e1x * e3y - e1y * e3x > 0))
        return mark_error("文字标记需要有效的非退化裁行四边形");
    const auto homography = quad_homography_from_points(q);
    if (!homography) return mark_error("文字标记投影无效或不可逆");
    // The earlier test measured the two sides that meet at q[0]; these are the two that meet at
    // q[2].
    if (!side_ok(std::hypot(float(q[1].x - q[2].x), float(q[1].y - q[2].y))) ||
        !side_ok(std::hypot(float(q[3].x - q[2].x), float(q[3].y - q[2].y))))
        return mark_error("文字标记裁行边长无效或超出范围");

    double m = 1;
    for (const auto& p : q) m = std::max({m, double{std::abs(p.x)}, double{std::abs(p.y)}});
    // Float spacing grows with the coordinate, so the tolerance does too: at m = 4000 it is about
    // 0.00105 px.
    const double tol = 2 * kEpsilon32 * m + 0.0001;
    const double dot = std::abs(e1x * e3x + e1y * e3y);
    const double dev = std::hypot(double{q[2].x} - (q[0].x + e1x + e3x), double{q[2].y} - (q[0].y + e1y + e3y));
    // Affine needs a nearly right angle at q[0] and a q[2] close to where the parallelogram
    // closes. For a 200 by 20 line at that tolerance, dot may reach min(4, 0.46) and dev
    // min(0.252, 0.0042), so the rounding-based limits decide there.
    const bool affine = dot <= 0.001 * length * height && dev <= 0.00001 * std::max(length, height) + 0.25 &&
                        dot <= 2 * (length + height) * tol && dev <= 4 * tol;
    TextLineFrame frame;
    frame.kind = affine ? LineFrameKind::Affine : LineFrameKind::Projective;
    frame.homography = *homography;
    frame.origin = q[0];
    frame.along = {static_cast<float>(e1x / length), static_cast<float>(e1y / length)};
    frame.across = {static_cast<float>(e3x / height), static_cast<float>(e3y / height)};
    frame.length = static_cast<float>(length);
    frame.height = static_cast<float>(height);
    return frame;
}

OcrPoint map_line_point(const TextLineFrame& f, float s, float t) {
    if (f.kind == LineFrameKind::Affine) {
        return {f.origin.x + s * f.along.x + t * f.across.x, f.origin.y + s * f.along.y + t * f.across.y};
    }
    // The homography takes the unit square, so pixels are divided by length and height here and
    // multiplied back in unmap_line_point.
    return apply_homography(f.homography, double{s} / f.length, double{t} / f.height);
}

std::optional<LinePoint> unmap_line_point(const TextLineFrame& f, float x, float y) {
    if (f.kind == LineFrameKind::Affine) {
        const double dx = double{x} - f.origin.x, dy = double{y} - f.origin.y;
        const double det = double{f.along.x} * f.across.y - double{f.along.y} * f.across.x;
        // Cramer's rule, because the axes are only nearly perpendicular and plain dot products
        // would not exactly invert map_line_point.
        const double s = (f.across.y * dx - f.across.x * dy) / det;
        const double t = (f.along.x * dy - f.along.y * dx) / det;
        if (!std::isfinite(s) || !std::isfinite(t)) return std::nullopt;
        return LinePoint{s, t};
    }
    const auto unit = apply_inverse_homography(f.homography, x, y);
    if (!unit) return std::nullopt;
    return LinePoint{unit->u * f.length, unit->v * f.height};
}

OcrQuad line_sub_quad(const TextLineFrame& f, float s0, float s1) {
    return {map_line_point(f, s0, 0), map_line_point(f, s1, 0), map_line_point(f, s1, f.height),
            map_line_point(f, s0, f.height)};
}

std::optional<MarkRange> line_frame_continuation(const TextLineFrame& first, const TextLineFrame& second) {
    const auto dot = [](OcrPoint a, OcrPoint b) { return double{a.x} * b.x + double{a.y} * b.y; };
    if (first.kind == LineFrameKind::Affine && second.kind == LineFrameKind::Affine) {
        const OcrPoint offset{second.origin.x - first.origin.x, second.origin.y - first.origin.y};
        // A cosine of 0.99999 allows about 0.26 degrees between the axes; the across offset keeps
        // both lines on one band.
        if (dot(first.along, second.along) < 0.99999 || dot(first.across, second.across) < 0.99999 ||
            std::abs(first.height - second.height) > 0.25 || std::abs(dot(first.across, offset)) > 0.25)
            return std::nullopt;
        // Negative when the second line starts before the first, so ranges in a group may lie left
        // of 0.
        const auto e = static_cast<float>(dot(first.along, offset));
        return MarkRange{e, e + second.length};
    }
    const auto corners = line_sub_quad(second, 0, second.length);
    LinePoint c[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto p = unmap_line_point(first, corners[i].x, corners[i].y);
        if (!p) return std::nullopt;
        c[i] = *p;
    }
    const double tol = std::max(first.length, first.height) * 0.000001 + 0.02;
    // Corners run start-top, end-top, end-bottom, start-bottom, so t must read 0, 0, height,
    // height, and both side edges must stand straight across the first line in the right
    // direction.
    if (std::abs(c[0].t) > tol || std::abs(c[1].t) > tol || std::abs(c[2].t - first.height) > tol ||
        std::abs(c[3].t - first.height) > tol || std::abs(c[0].s - c[3].s) > tol || !(c[0].s < c[1].s) ||
        std::abs(c[1].s - c[2].s) > tol)
        return std::nullopt;
    // Inner points must land on the same image position through both frames, since cut_record
    // scales ranges linearly from one frame to the other.
    const double samples[3][2] = {{0.25, 0}, {0.5, 0.5}, {0.75, 1.0}};
    for (const auto& [f, w] : samples) {
        const auto a = map_line_point(first, static_cast<float>(c[0].s + f * (c[1].s - c[0].s)),
                                      static_cast<float>(w * first.height));
        const auto b = map_line_point(second, static_cast<float>(f * second.length), static_cast<float>(w * second.height));
        const double d = distance(a, b);
        if (!std::isfinite(d) || d > tol) return std::nullopt;
    }
    const auto s0 = static_cast<float>(c[0].s);
    const auto s1 = static_cast<float>(c[1].s);
    if (!std::isfinite(s0) || !std::isfinite(s1) || !(s0 < s1)) return std::nullopt;
    return MarkRange{s0, s1};
}

std::vector<MarkRange> merge_mark_ranges(std::vector<MarkRange> ranges) {
    // strong_order is a total order even for signed zeros and NaN, which the sort's comparator
    // needs.
    std::ranges::stable_sort(ranges, [](const MarkRange& a, const MarkRange& b) {
        return std::strong_order(a.first, b.first) < 0;
    });
    std::vector<MarkRange> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second + 0.02F) {
            // The maximum matters when a range lies inside the previous one: (0, 50), (10, 20),
            // (50.01, 80) become (0, 80).
            merged.back().second = std::max(merged.back().second, r.second);
        } else {
            merged.push_back(r);
        }
    }
    return merged;
}

std::vector<MarkRange> subtract_mark_ranges(float a, float b, const std::vector<MarkRange>& covered) {
    std::vector<MarkRange> out;
    // a moves right past each covered range. From (0, 100) with (20, 40) and (40.1, 100) covered,
    // (0, 20) is kept, the 0.1 px gap is dropped, and a reaches b.
    for (const auto& [x, y] : covered) {
        if (a >= y || b <= x) continue;
        if (x - a >= 0.25F) out.emplace_back(a, std::min(b, x));
        a = std::max(a, y);
        if (b <= a) return out;
    }
    if (b - a >= 0.25F) out.emplace_back(a, b);
    return out;
}

}  // namespace brivanta::ocr
