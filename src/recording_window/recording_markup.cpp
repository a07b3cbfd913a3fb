/*
 * Turns drawn marks into per-pixel coverage and blends that coverage over captured frames. A
 * mark's points become line segments and polygons, which paint_mark samples at pixel centres into
 * a buffer no larger than the visible part of the mark; rectangles skip the outline and are filled
 * by integer tests. RecordingMarkup hands the finished snapshot from the publishing side to the
 * reading side through a shared pointer guarded by a mutex. The frame source wrapper reads a frame
 * from its inner source first, then takes the latest snapshot and blends it in list order.
 */
#include "recording_window/recording_markup.hpp"

#include <algorithm>
#include <cmath>

#include "vector/arrow_geometry.hpp"
#include "vector/pencil.hpp"
#include "vector/vector_path.hpp"

namespace brivanta::recording_window {
namespace {

using core::PointF;

// What a mark paints: lines stroked `width` across with round ends, and filled polygons.
struct MarkOutline {
    std::vector<vector::LineSegment> strokes;
    std::vector<std::vector<PointF>> fills;
    float width = 1;
};

// Pixel (3, 5) becomes (3.5, 5.5). paint_mark samples at the same half-pixel offset, so a line
// through a pixel's point has distance 0 there.
PointF centre_of(core::Point<std::int32_t> p) { return {static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f}; }

MarkOutline outline_of(const MarkupMark& mark) {
    MarkOutline out;
    // A width of zero or less is drawn as 1, so a mark cannot vanish through its width.
    out.width = static_cast<float>(std::max(mark.width, 1));
    std::vector<PointF> points;
    points.reserve(mark.points.size());
    for (const auto& p : mark.points) points.push_back(centre_of(p));
    vector::VectorPath path;
    switch (mark.kind) {
        // paint_mark handles rectangles before it asks for an outline, so this case leaves the
        // path empty.
        case MarkKind::rectangle: break;
        case MarkKind::arrow:
            if (points.size() >= 2) {
                // The midpoint lies on the straight line from tail to tip: (0.5, 0.5) and (10.5,
                // 4.5) give (5.5, 2.5).
                const PointF bend{(points.front().x + points.back().x) / 2, (points.front().y + points.back().y) / 2};
                path = vector::build_arrow_geometry(points.front(), points.back(), bend,
                                                    {out.width, vector::ArrowHeadKind::Triangle, false, true});
            }
            break;
        case MarkKind::pen:
        case MarkKind::highlighter: path = vector::smooth_pen_stroke(points); break;
    }
    // Flattening reads the path, so it has to come before the fills are moved out of it.
    out.strokes = vector::flatten_vector_path(path);
    out.fills = std::move(path.fills);
    return out;
}

// Rounds outwards to whole pixels and errs on the large side: x from 2.5 to 6.5 gives left 2 and
// width 7 - 2 + 1 = 6, columns 2 to 7. A span that is too large only costs samples, while one too
// small would cut off edges.
core::Rect<std::int32_t> span_of(float x0, float y0, float x1, float y1) {
    const auto left = static_cast<std::int32_t>(std::floor(x0)), top = static_cast<std::int32_t>(std::floor(y0));
    return {left, top, static_cast<std::int32_t>(std::ceil(x1)) - left + 1, static_cast<std::int32_t>(std::ceil(y1)) - top + 1};
}

// An absent `a` means nothing has been gathered yet, so `b` starts the union. Right and bottom
// edges are exclusive: {0, 0, 4, 4} with {6, 2, 2, 2} gives {0, 0, 8, 4}.
core::Rect<std::int32_t> unite(const std::optional<core::Rect<std::int32_t>>& a, const core::Rect<std::int32_t>& b) {
    if (!a) return b;
    const std::int32_t x0 = std::min(a->x, b.x), y0 = std::min(a->y, b.y);
    const std::int32_t x1 = std::max(a->x + a->width, b.x + b.width), y1 = std::max(a->y + a->height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

core::Rect<std::int32_t> stroke_span(const vector::LineSegment& s, float reach) {
    return span_of(std::min(s.x0, s.x1) - reach, std::min(s.y0, s.y1) - reach, std::max(s.x0, s.x1) + reach,
                   std::max(s.y0, s.y1) + reach);
}

// The polygon must have at least one point, since the search starts from front(); paint_mark skips
// empty ones before calling.
core::Rect<std::int32_t> fill_span(const std::vector<PointF>& polygon) {
    float x0 = polygon.front().x, y0 = polygon.front().y, x1 = x0, y1 = y0;
    for (const auto& p : polygon) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return span_of(x0, y0, x1, y1);
}

// Calls `each(x, y, byte&)` for every pixel of `area` that lies in the mark's bounds.
template <class Each>
void for_pixels(PaintedMark& out, const core::Rect<std::int32_t>& area, const Each& each) {
    // Coverage must already be sized to the bounds. Cutting the area to them keeps every index
    // below inside the buffer, however far a segment reaches.
    const auto inside = core::intersect(area, out.bounds);
    if (!inside) return;
    for (std::int32_t y = inside->y; y < inside->y + inside->height; ++y)
        for (std::int32_t x = inside->x; x < inside->x + inside->width; ++x)
            each(x, y, out.coverage[static_cast<std::size_t>(y - out.bounds.y) * static_cast<std::size_t>(out.bounds.width) +
                                    static_cast<std::size_t>(x - out.bounds.x)]);
}

void paint_rectangle(const MarkupMark& mark, const core::Rect<std::int32_t>& clip, PaintedMark& out) {
    if (mark.points.size() < 2) return;
    const auto a = mark.points.front(), b = mark.points.back();
    const std::int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    // Both corners belong to the rectangle, so the exclusive edges lie one further: corners (2, 3)
    // and (6, 5) give x1 = 7 and y1 = 6, a 5 × 3 rectangle.
    const std::int32_t x1 = std::max(a.x, b.x) + 1, y1 = std::max(a.y, b.y) + 1;
    // The stroke grows inwards and stops at half the shorter side: 5 × 3 with width 4 gives 3 / 2
    // = 1. The inner max keeps the upper limit at 1 for a rectangle one pixel thin, as clamp needs
    // low <= high.
    const std::int32_t w = std::clamp(mark.width, 1, std::max(1, std::min(x1 - x0, y1 - y0) / 2));
    const auto bounds = core::intersect({x0, y0, x1 - x0, y1 - y0}, clip);
    if (!bounds) return;
    out.bounds = *bounds;
    out.coverage.assign(static_cast<std::size_t>(bounds->area()), 0);
    for_pixels(out, *bounds, [&](std::int32_t x, std::int32_t y, std::uint8_t& c) {
        // The test uses the unclipped edges, so a rectangle cut by the clip gets no false border
        // along the cut.
        if (x < x0 + w || x >= x1 - w || y < y0 + w || y >= y1 - w) c = 255;
    });
}

// Scales the colour's alpha by the coverage, then mixes blue, green and red in that byte order;
// the fourth byte stays as it was. Adding 127 rounds the division: alpha 128 at coverage 128 gives
// (16384 + 127) / 255 = 64. At a = 255 the old pixel drops out entirely.
void blend_pixel(std::uint8_t* p, std::uint32_t colour, std::uint32_t coverage) {
    const std::uint32_t a = ((colour >> 24) * coverage + 127) / 255;
    const std::uint32_t c[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((c[k] * a + p[k] * (255 - a) + 127) / 255);
}

class MarkedFrames final : public recording::FrameSource {
public:
    MarkedFrames(std::unique_ptr<recording::FrameSource> inner, std::shared_ptr<const RecordingMarkup> markup,
                 std::uint32_t width, std::uint32_t height)
        : inner_(std::move(inner)), markup_(std::move(markup)), width_(width), height_(height) {}

    core::Result<void> read(std::vector<std::uint8_t>& bgra) override {
        BRIVANTA_TRY_VOID(inner_->read(bgra));
        // The size test keeps paint_markup's indexing inside the buffer; a frame of another size
        // passes through unpainted. Holding `drawn` keeps this snapshot alive even if a new one is
        // published during the blend.
        if (const auto drawn = markup_->latest(); drawn && bgra.size() == static_cast<std::size_t>(width_) * height_ * 4)
            paint_markup(bgra, width_, height_, *drawn);
        return core::ok();
    }

private:
    std::unique_ptr<recording::FrameSource> inner_;
    std::shared_ptr<const RecordingMarkup> markup_;
    std::uint32_t width_, height_;
};

}  // namespace

// The far corner is stored inclusive, hence the - 1: {10, 20, 5, 3} becomes (10, 20) and (14, 22).
// paint_rectangle adds the 1 back.
MarkupMark MarkupMark::rectangle(const core::Rect<std::int32_t>& rect, std::uint32_t colour, std::int32_t width) {
    return {MarkKind::rectangle, {{rect.x, rect.y}, {rect.x + rect.width - 1, rect.y + rect.height - 1}}, colour, width};
}

std::uint8_t PaintedMark::at(std::int32_t x, std::int32_t y) const {
    if (x < bounds.x || y < bounds.y || x >= bounds.x + bounds.width || y >= bounds.y + bounds.height) return 0;
    return coverage[static_cast<std::size_t>(y - bounds.y) * static_cast<std::size_t>(bounds.width) +
                    static_cast<std::size_t>(x - bounds.x)];
}

// Works in two passes: the first unites the spans of all strokes and fills to size the buffer, the
// second fills it. When nothing falls inside the clip the coverage stays empty, which is how
// paint_marks recognises a mark to drop.
PaintedMark paint_mark(const MarkupMark& mark, const core::Rect<std::int32_t>& clip) {
    PaintedMark out;
    out.colour = mark.colour;
    if (mark.kind == MarkKind::rectangle) {
        paint_rectangle(mark, clip, out);
        return out;
    }
    const MarkOutline outline = outline_of(mark);
    const float half = outline.width / 2;
    std::optional<core::Rect<std::int32_t>> reach;
    // The soft edge ends half a pixel beyond the stroke's half width, so a reach of half + 1 takes
    // in every pixel it can touch.
    for (const auto& s : outline.strokes) reach = unite(reach, stroke_span(s, half + 1));
    for (const auto& f : outline.fills)
        if (!f.empty()) reach = unite(reach, fill_span(f));
    const auto bounds = reach ? core::intersect(*reach, clip) : std::nullopt;
    if (!bounds) return out;
    out.bounds = *bounds;
    out.coverage.assign(static_cast<std::size_t>(bounds->area()), 0);
    for (const auto& s : outline.strokes)
        for_pixels(out, stroke_span(s, half + 1), [&](std::int32_t x, std::int32_t y, std::uint8_t& c) {
            const float d = vector::point_segment_distance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f},
                                                           {s.x0, s.y0}, {s.x1, s.y1});
            // Coverage falls from full to none over one pixel across the edge. With width 4, half
            // is 2: a centre at distance 1.5 gets 255, at 2 gets 128 and at 2.5 gets 0.
            const auto covered = static_cast<std::uint8_t>(std::lround(std::clamp(half - d + 0.5f, 0.0f, 1.0f) * 255));
            c = std::max(c, covered);
        });
    for (const auto& f : outline.fills) {
        // Fewer than three points enclose no area.
        if (f.size() < 3) continue;
        const auto edges = vector::polygon_edges(f);
        for_pixels(out, fill_span(f), [&](std::int32_t x, std::int32_t y, std::uint8_t& c) {
            if (vector::point_in_segment_polygon({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, edges)) c = 255;
        });
    }
    return out;
}

// Paints only the square around `at` and looks for any coverage, even a faint edge: tolerance 4
// gives 9 × 9 pixels. The empty middle of a large rectangle is no hit, because only its border is
// painted.
bool mark_hit(const MarkupMark& mark, core::Point<std::int32_t> at, std::int32_t tolerance) {
    const PaintedMark near = paint_mark(mark, {at.x - tolerance, at.y - tolerance, 2 * tolerance + 1, 2 * tolerance + 1});
    return std::ranges::any_of(near.coverage, [](std::uint8_t c) { return c > 0; });
}

MarkupSnapshot paint_marks(const std::vector<MarkupMark>& marks, std::uint32_t width, std::uint32_t height) {
    MarkupSnapshot painted;
    const core::Rect<std::int32_t> region{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    // The order of the marks is kept, so later ones blend over earlier ones.
    for (const auto& mark : marks)
        if (auto p = paint_mark(mark, region); !p.coverage.empty()) painted.push_back(std::move(p));
    return painted;
}

std::vector<core::Rect<std::int32_t>> covered_runs(const PaintedMark& mark) {
    std::vector<core::Rect<std::int32_t>> runs;
    for (std::int32_t y = 0; y < mark.bounds.height; ++y) {
        std::optional<std::int32_t> from;
        // Runs one step past the last column, where `covered` is false, so a run touching the
        // right edge is closed too. Coverage 0, 200, 255, 90 gives one run from x = 1 with width
        // 2.
        for (std::int32_t x = 0; x <= mark.bounds.width; ++x) {
            const bool covered = x < mark.bounds.width && mark.at(mark.bounds.x + x, mark.bounds.y + y) >= 128;
            if (covered && !from) from = x;
            if (!covered && from) {
                runs.push_back({*from, y, x - *from, 1});
                from.reset();
            }
        }
    }
    return runs;
}

void RecordingMarkup::publish(MarkupSnapshot painted) {
    std::lock_guard guard(lock_);
    // Both the flag and the pointer are set under the lock. A reader that already sees the new
    // flag waits for the lock and so finds the matching snapshot.
    has_markup_.store(!painted.empty(), std::memory_order_release);
    snapshot_ = painted.empty() ? nullptr : std::make_shared<const MarkupSnapshot>(std::move(painted));
}

std::shared_ptr<const MarkupSnapshot> RecordingMarkup::latest() const {
    // With nothing to show, the two atomics answer alone and the frame never takes the mutex.
    if (hidden() || !has_markup_.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard guard(lock_);
    return snapshot_;
}

void paint_markup(std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height, const MarkupSnapshot& markup) {
    const core::Rect<std::int32_t> frame{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    for (const auto& m : markup) {
        const auto inside = core::intersect(m.bounds, frame);
        if (!inside) continue;
        // Pixels without coverage are left alone. For the rest the byte offset is (y * width + x)
        // * 4: in a frame 100 wide, (3, 2) starts at byte 812.
        for (std::int32_t y = inside->y; y < inside->y + inside->height; ++y)
            for (std::int32_t x = inside->x; x < inside->x + inside->width; ++x)
                if (const std::uint8_t c = m.at(x, y))
                    blend_pixel(&bgra[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4], m.colour, c);
    }
}

recording::FrameSourceFactory frames_with_markup(recording::FrameSourceFactory inner,
                                                 std::shared_ptr<const RecordingMarkup> markup) {
    // The returned factory can be called again, so each call copies the shared `markup` pointer
    // instead of moving it; all sources it makes follow the same markup.
    return [inner = std::move(inner), markup = std::move(markup)](const core::DesktopRect& region, std::uint32_t w,
                                                                  std::uint32_t h)
               -> core::Result<std::unique_ptr<recording::FrameSource>> {
        BRIVANTA_TRY(auto frames, inner(region, w, h));
        return std::unique_ptr<recording::FrameSource>(std::make_unique<MarkedFrames>(std::move(frames), markup, w, h));
    };
}

}  // namespace brivanta::recording_window
