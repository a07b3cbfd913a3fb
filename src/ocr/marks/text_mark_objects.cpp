/*
 * Builds the annotation objects of text marks in image pixels from line frames, and cuts stored
 * marks to a shorter range. prepare_mark_frames checks style and quads and enforces the quad and
 * point limits before objects are made; build_mark_region runs it on one sub-quad and passes the
 * resulting frame to the highlight or line builder. clip_mark_region sends highlights and straight
 * lines through that same path, but trims a wave's stored points instead.
 */
#include "ocr/marks/text_mark_objects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivanta::ocr {

namespace {

using annotation::AnnotationObject;
using annotation::AnnotationStyle;
using annotation::Tool;

core::Error mark_error(const char* zh) { return core::Error::internal(zh); }

struct Wave {
    std::size_t periods;
    float amplitude;
};

Wave wave_of(const TextLineFrame& f) {
    const float wavelength = std::min(12.0F, std::max(5.0F, 0.45F * f.height));
    const auto periods = static_cast<std::size_t>(std::max(1.0F, std::round(f.length / wavelength)));
    return {periods, std::min({0.065F * f.height, 1.8F, 0.12F * f.length})};
}

float baseline_of(TextMarkKind kind, const TextLineFrame& f) {
    return kind == TextMarkKind::Strike ? 0.55F * f.height : f.height;
}

AnnotationStyle mark_style(const AnnotationStyle& requested, bool highlight) {
    AnnotationStyle style;
    style.color = requested.color;
    style.width = requested.width;
    style.opacity = requested.opacity;
    style.pencil_smooth = highlight;
    return style;
}

bool point_in_range(const annotation::Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= 1'000'000.0F && std::abs(p.y) <= 1'000'000.0F;
}

annotation::Point point_of(OcrPoint p) { return {p.x, p.y}; }

// A perspective wave stays inside the band around its baseline that the line's projection keeps.
bool wave_band_valid(const TextLineFrame& f) {
    const float a = wave_of(f).amplitude;
    const double b0 = (f.height - a) / double{f.height};
    // b1 is above 1, so the band reaches past the quad that was validated, where the projection
    // may no longer hold. Height 20 with amplitude 1.3 gives 0.935 to 1.065.
    const double b1 = (f.height + a) / double{f.height};
    const auto& h = f.homography;
    const OcrQuad band{apply_homography(h, 0, b0), apply_homography(h, 1, b0), apply_homography(h, 1, b1),
                       apply_homography(h, 0, b1)};
    return quad_homography_from_points(band).has_value();
}

AnnotationObject mark_object(TextMarkKind kind, const TextLineFrame& frame, const AnnotationStyle& style) {
    return kind == TextMarkKind::Highlight ? build_highlight_mark_object(frame, style)
                                           : build_line_mark_object(kind, frame, style);
}

}  // namespace

std::size_t mark_point_count(TextMarkKind kind, const TextLineFrame& frame) {
    switch (kind) {
    case TextMarkKind::Highlight:
        return frame.kind == LineFrameKind::Affine ? 2 : 4;
    case TextMarkKind::Wave:
        // Eight segments for a period plus the starting point: 11 periods give 89 points. This
        // must agree with the loop in build_line_mark_object, because the budget is checked with
        // this count before the points exist.
        return 8 * wave_of(frame).periods + 1;
    case TextMarkKind::Underline:
    case TextMarkKind::Strike:
        break;
    }
    return 2;
}

core::Result<std::vector<TextLineFrame>> prepare_mark_frames(TextMarkKind kind, std::span<const OcrQuad> quads,
                                                             const AnnotationStyle& style) {
    if (quads.empty()) return std::vector<TextLineFrame>{};
    if (quads.size() > kMaxMarkQuads) return mark_error("一次文字标记最多4096个区域");
    if (!std::isfinite(style.width) || !(style.width > 0) || !std::isfinite(style.opacity) || style.opacity < 0 ||
        style.opacity > 1)
        return mark_error("文字标记线宽或不透明度无效");
    std::vector<TextLineFrame> frames;
    frames.reserve(quads.size());
    for (const auto& quad : quads) {
        BRIVANTA_TRY(auto frame, build_text_line_frame(quad));
        frames.push_back(frame);
    }
    std::size_t points = 0;
    for (const auto& frame : frames) {
        if (kind == TextMarkKind::Wave && frame.kind == LineFrameKind::Projective && !wave_band_valid(frame))
            return mark_error("文字波浪线幅度超出有效透视域");
        points += mark_point_count(kind, frame);
        // A single wave can break the budget: 65535 px at the shortest wavelength of 5 is 13107
        // periods, or 104857 points.
        if (points > kMaxMarkPoints) return mark_error("文字标记超出点数预算");
    }
    return frames;
}

AnnotationObject build_highlight_mark_object(const TextLineFrame& f, const AnnotationStyle& requested) {
    AnnotationStyle style = mark_style(requested, true);
    // The cap lets the text show through: 0.8 becomes 0.35 and 0.2 stays. Applying it again to a
    // stored mark's style during a clip changes nothing.
    style.opacity = std::min(requested.opacity, 0.35F);
    style.filled = true;
    AnnotationObject object;
    if (f.kind == LineFrameKind::Affine) {
        const float cx = f.origin.x + f.length / 2 * f.along.x + f.height / 2 * f.across.x;
        const float cy = f.origin.y + f.length / 2 * f.along.y + f.height / 2 * f.across.y;
        const float hw = std::max(f.length, 2.0F) / 2;
        const float hh = std::max(f.height, 2.0F) / 2;
        style.width = 1.0F;
        object.tool = Tool::HighlighterRect;
        object.points = {{cx - hw, cy - hh}, {cx + hw, cy + hh}};
        // The points describe the rectangle before turning, centred on the line; the angle is
        // converted from radians to degrees.
        object.rotation = std::atan2(f.along.y, f.along.x) * 57.29578F;
    } else {
        // The fill carries the mark here, so the outline is made too thin to widen the quad
        // noticeably.
        style.width = 0.01F;
        object.tool = Tool::Polyline;
        for (const auto& p : line_sub_quad(f, 0, f.length)) object.points.push_back(point_of(p));
    }
    object.style = style;
    return object;
}

AnnotationObject build_line_mark_object(TextMarkKind kind, const TextLineFrame& f, const AnnotationStyle& requested) {
    AnnotationStyle style = mark_style(requested, false);
    // The lower bound of 0.75 keeps clamp's limits in order on small text: height 20 allows up to
    // 2.4, while heights up to 6.25 force exactly 0.75.
    const float wmax = std::min(4.0F, std::max(0.75F, 0.12F * f.height));
    style.width = std::clamp(requested.width, 0.75F, wmax);
    AnnotationObject object;
    object.tool = Tool::Pen;
    object.style = style;
    const float t = baseline_of(kind, f);
    if (kind != TextMarkKind::Wave) {
        object.points = {point_of(map_line_point(f, 0, t)), point_of(map_line_point(f, f.length, t))};
        return object;
    }
    const auto [n, amplitude] = wave_of(f);
    const std::size_t segments = 8 * n;
    // Both end points are placed without the sine, whose float value at whole turns is not exactly
    // zero, so they sit on the baseline.
    object.points.push_back(point_of(map_line_point(f, 0, t)));
    for (std::size_t k = 1; k < segments; ++k) {
        // n cancels out, leaving an eighth of a turn per step: k = 2 reaches the full amplitude,
        // on the side of growing t.
        const float phase = 2 * std::numbers::pi_v<float> * float(n) * float(k) / float(segments);
        object.points.push_back(
            point_of(map_line_point(f, f.length * float(k) / float(segments), t + amplitude * std::sin(phase))));
    }
    object.points.push_back(point_of(map_line_point(f, f.length, t)));
    return object;
}

core::Result<TextMarkRegion> build_mark_region(TextMarkKind kind, const TextLineFrame& frame, float s0, float s1,
                                               const AnnotationStyle& style) {
    // The sub-quad gets a frame of its own, so a wave built here starts its phase at s0; that is
    // why clip_mark_region does not use this for waves.
    const auto quad = line_sub_quad(frame, s0, s1);
    const OcrQuad one[] = {quad};
    BRIVANTA_TRY(auto frames, prepare_mark_frames(kind, one, style));
    auto object = mark_object(kind, frames.front(), style);
    if (!std::ranges::all_of(object.points, point_in_range) ||
        (object.tool == Tool::Polyline && !annotation::annotation_is_valid(object)))
        return mark_error("文字标记投影路径无效或超出范围");
    return TextMarkRegion{std::move(object), quad, kind};
}

core::Result<double> wave_clip_parameter(const TextLineFrame& f, OcrPoint a, OcrPoint b, double e, double g,
                                         double target) {
    // With e = 10, g = 14 and target 12 this gives 0.5. The caller must not pass equal e and g,
    // which would divide by zero.
    if (f.kind == LineFrameKind::Affine) return std::clamp((target - e) / (g - e), 0.0, 1.0);
    const double w = target / f.length;
    // Under perspective, line position is not linear along an image segment. The target's
    // across-line is therefore projected through c0 and c1, and r is where the segment from a to b
    // crosses it.
    const OcrPoint c0 = apply_homography(f.homography, w, 0);
    const OcrPoint c1 = apply_homography(f.homography, w, 1);
    const double dx = float(c1.x - c0.x), dy = float(c1.y - c0.y);
    const double r = ((double{c0.x} - a.x) * dy - (double{c0.y} - a.y) * dx) /
                     ((double{b.x} - a.x) * dy - (double{b.y} - a.y) * dx);
    // A segment parallel to that across-line gives a non-finite r and is refused; slight rounding
    // past either end is clamped.
    if (!std::isfinite(r) || r < -0.00001 || r > 1.00001) return mark_error("文字波浪线投影裁切不可逆");
    return std::clamp(r, 0.0, 1.0);
}

core::Result<TextMarkRegion> clip_mark_region(const TextMarkRegion& region, const TextLineFrame& frame, float s0,
                                              float s1) {
    if (region.kind != TextMarkKind::Wave) return build_mark_region(region.kind, frame, s0, s1, region.object.style);
    const auto quad = line_sub_quad(frame, s0, s1);
    // The frame is discarded; the call is there to refuse a remainder that is too short or
    // degenerate.
    BRIVANTA_TRY_VOID(build_text_line_frame(quad));
    const auto& stored = region.object.points;
    if (stored.size() < 2) return mark_error("文字波浪线剩余范围没有有效路径");
    std::vector<annotation::Point> points;
    const auto append = [&](annotation::Point p) {
        // Neighbouring segments share a stored point, which would otherwise be added twice.
        if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
    };
    const auto at = [](annotation::Point p, annotation::Point q, double t) -> annotation::Point {
        // Returning the end points unchanged avoids rounding, so uncut parts of the path keep
        // their stored coordinates exactly.
        if (t <= 0) return p;
        if (t >= 1) return q;
        return {static_cast<float>(p.x + (double{q.x} - p.x) * t), static_cast<float>(p.y + (double{q.y} - p.y) * t)};
    };
    for (std::size_t i = 0; i + 1 < stored.size(); ++i) {
        const auto p = stored[i], q = stored[i + 1];
        const auto pe = unmap_line_point(frame, p.x, p.y);
        const auto qe = unmap_line_point(frame, q.x, q.y);
        if (!pe || !qe) return mark_error("文字波浪线原始路径投影无效");
        const double e = pe->s, g = qe->s;
        if (g < s0 - 0.001 || e > s1 + 0.001) continue;
        if (g < e - 0.001) return mark_error("文字波浪线的路径顺序无效");
        // Both ends lie at one line position, so no cut parameter can be computed; the points are
        // taken whole.
        if (std::abs(g - e) <= 0x1p-52) {
            append(p);
            append(q);
            continue;
        }
        double t0 = 0, t1 = 1;
        // The 0.001 px slack keeps a stored point that already lies on the cut instead of
        // computing a nearly equal one.
        if (e < s0 - 0.001) {
            BRIVANTA_TRY(t0, wave_clip_parameter(frame, {p.x, p.y}, {q.x, q.y}, e, g, s0));
        }
        if (g > s1 + 0.001) {
            BRIVANTA_TRY(t1, wave_clip_parameter(frame, {p.x, p.y}, {q.x, q.y}, e, g, s1));
        }
        if (t0 > t1) continue;
        append(at(p, q, t0));
        append(at(p, q, t1));
    }
    if (points.size() < 2) return mark_error("文字波浪线剩余范围没有有效路径");
    AnnotationObject object;
    object.tool = Tool::Pen;
    object.style = region.object.style;
    object.points = std::move(points);
    return TextMarkRegion{std::move(object), quad, TextMarkKind::Wave};
}

}  // namespace brivanta::ocr
