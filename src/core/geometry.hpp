#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>
#include <span>
#include <type_traits>

// The one geometry vocabulary of the program: points, sizes and rectangles over a scalar. The
// coordinate space goes in the alias name where a reader could guess wrong (`DesktopRect`,
// `image::PixelRect`); the types themselves carry no space, so a value moves between spaces only
// through a named conversion. y grows downwards everywhere.
namespace brivanta::core {

template <class T>
struct Point {
    T x{};
    T y{};
    friend bool operator==(const Point&, const Point&) = default;
};

template <class T>
struct Size {
    T width{};
    T height{};
    friend bool operator==(const Size&, const Size&) = default;
};

// The right and bottom edges are x + width and y + height. The origin and the extent may differ in
// type: a grid of pixels on the virtual desktop has a signed origin and unsigned extents.
template <class Origin, class Extent = Origin>
struct Rect {
    Origin x{};
    Origin y{};
    Extent width{};
    Extent height{};

    // Pixel counts are widened so that 65,535 × 65,535 and larger never wrap.
    constexpr auto area() const {
        if constexpr (std::is_integral_v<Extent>) {
            return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        } else {
            return width * height;
        }
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

using PointF = Point<float>;
using SizeF = Size<float>;
using RectF = Rect<float>;

// Physical pixels on the virtual desktop, whose origin may be negative: monitors, the frozen
// desktop's bounds, canvases placed on it.
using DesktopRect = Rect<std::int32_t, std::uint32_t>;

// The rule every check of an unsigned rectangle against an image uses: non-empty, and the right
// and bottom edges (computed without wrapping) inside `width` × `height`.
bool fits_within(const Rect<std::uint32_t>& rect, std::uint32_t width, std::uint32_t height);

// Whether a signed rectangle holds a point: left and top edges inside, right and bottom outside,
// the far edges computed without wrapping.
bool contains(const Rect<std::int32_t>& rect, Point<std::int32_t> point);
// Whether `inner` lies wholly inside `outer` (an empty `inner` never does).
bool contains(const Rect<std::int32_t>& outer, const Rect<std::int32_t>& inner);
// Where two signed rectangles meet; none when they only touch or miss.
std::optional<Rect<std::int32_t>> intersect(const Rect<std::int32_t>& a, const Rect<std::int32_t>& b);

// Where two unsigned rectangles meet; none when they only touch or miss. Edges are computed in
// 64 bits and a far edge beyond 2^32 − 1 counts as 2^32 − 1, so no sum wraps.
std::optional<Rect<std::uint32_t>> intersect(const Rect<std::uint32_t>& a, const Rect<std::uint32_t>& b);
// The parts of `a` outside `b`, as up to four bands: above, below, then left and right of where
// they meet; `a` itself when they do not meet, nothing when `b` covers it.
std::vector<Rect<std::uint32_t>> subtract(const Rect<std::uint32_t>& a, const Rect<std::uint32_t>& b);

// A rectangle with finite corners and a positive size.
bool is_finite_positive(const RectF& rect);

// Where two finite, positive rectangles meet; none when either is not one or they do not overlap.
std::optional<RectF> intersect(const RectF& a, const RectF& b);

// Whether two finite, positive rectangles agree edge by edge within a finite tolerance (≥ 0).
bool nearly_equal(const RectF& a, const RectF& b, float tolerance);

// Running minimum and maximum of points that skips NaN coordinates.
struct BoundsAccumulator {
    float min_x = std::numeric_limits<float>::quiet_NaN();
    float min_y = std::numeric_limits<float>::quiet_NaN();
    float max_x = std::numeric_limits<float>::quiet_NaN();
    float max_y = std::numeric_limits<float>::quiet_NaN();

    // Inline: path bounds run it for every point each time a layer is painted.
    void extend(PointF p) {
        min_x = skipping_nan(min_x, p.x, [](float a, float b) { return std::min(a, b); });
        min_y = skipping_nan(min_y, p.y, [](float a, float b) { return std::min(a, b); });
        max_x = skipping_nan(max_x, p.x, [](float a, float b) { return std::max(a, b); });
        max_y = skipping_nan(max_y, p.y, [](float a, float b) { return std::max(a, b); });
    }
    RectF rect() const { return {min_x, min_y, max_x - min_x, max_y - min_y}; }

private:
    template <class Pick>
    static float skipping_nan(float a, float b, Pick pick) {
        return std::isnan(a) ? b : (std::isnan(b) ? a : pick(a, b));
    }
};

// Bounds of a point set; NaN coordinates are ignored, and a set without a finite smallest x
// (an empty one in particular) gives (0, 0, 0, 0).
RectF points_bounds(std::span<const PointF> points);
RectF quad_bounds(const PointF (&corners)[4]);

// Whether every point of `moved` is the point of `cached` shifted by (dx, dy), within a
// tolerance that grows with the coordinates' magnitude.
bool points_are_translation(std::span<const PointF> cached, std::span<const PointF> moved, float dx, float dy);

// Content of one size shown whole inside a box of another, aspect kept and centred: the scale
// (not capped at 1) and the content's offset in the box. A side of 0 counts as 1.
struct ContainFit {
    float offset_x = 0;
    float offset_y = 0;
    float scale = 1;
    friend bool operator==(const ContainFit&, const ContainFit&) = default;
};
ContainFit fit_contain_centered(std::uint32_t content_width, std::uint32_t content_height, std::uint32_t box_width,
                                std::uint32_t box_height);

// Where the centre of source pixel (x, y) of a `width` × `height` picture lands when the picture is
// drawn into `rect`: left + (x + 0.5) / width × rect width, and likewise down. None for an empty
// source, a point that is not finite or lies outside 0 … width − 1 (height − 1), or a rectangle
// whose edges are not finite or that has no area.
std::optional<Point<double>> pixel_center_in_rect(double x, double y, std::uint32_t width, std::uint32_t height,
                                                  const Rect<double>& rect);

}  // namespace brivanta::core
