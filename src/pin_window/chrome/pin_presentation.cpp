/*
 * Works out, without drawing, where a pin's content and frame fall in device pixels and whether a
 * given client area can present them. layout_pin_presentation runs the chain: framed size, fit
 * into the client, geometry, visible source part, tiles, stopping at the first error.
 * fit_pin_client_to_presentation uses that chain as a yes-or-no trial while it searches for a
 * smaller client. The shape functions at the end read a finished AppearanceGeometry. Nothing is
 * kept between calls, and content positions are relative to the client's top-left corner, not the
 * desktop's.
 */
#include "pin_window/chrome/pin_presentation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "selection_finish/rendering.hpp"

namespace brivanta::pin_window {
namespace {

using core::Error;

constexpr double kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kI32Max = std::numeric_limits<std::int32_t>::max();
// One past the largest 32-bit signed coordinate, hence the exclusive comparison for the client and
// limit - 1 with the inclusive one for the desktop.
constexpr std::int64_t kEdgeLimit = std::int64_t{1} << 31;

// The edges are summed in 64 bits because x + width in 32 bits could wrap and pass the limit test.
bool rect_non_empty_below(const DesktopRect& r, std::int64_t limit, bool inclusive) {
    const std::int64_t right = static_cast<std::int64_t>(r.x) + r.width;
    const std::int64_t bottom = static_cast<std::int64_t>(r.y) + r.height;
    const bool edges = inclusive ? right <= limit && bottom <= limit : right < limit && bottom < limit;
    return r.width > 0 && r.height > 0 && edges;
}

// The plain style has corner, shadow and border switched off, so callers can run an unstyled pin
// through the same margin and geometry code as a styled one.
SelectionFinishStyle style_or_plain(const std::optional<SelectionFinishStyle>& style) {
    if (style) return *style;
    SelectionFinishStyle plain;
    plain.corner = plain.shadow = plain.border = 0;
    return plain;
}

}  // namespace

// Rounds the near edges down and the far edges up, so each partly touched pixel is included: x
// 10.3 with width 5.4 covers 10 to 16, a width of 6.
core::Result<DesktopRect> snap_preview_raster_rect(double x, double y, double width, double height) {
    const double left = std::floor(x);
    const double top = std::floor(y);
    const double right = std::ceil(x + width);
    const double bottom = std::ceil(y + height);
    for (const double v : {left, top, right, bottom}) {
        // This must come before the casts below, since converting a double outside the integer's
        // range is undefined. NaN needs the isfinite test because it compares false with both
        // bounds.
        if (!std::isfinite(v) || v < kI32Min || v > kI32Max) {
            return Error::internal("贴图预览物理栅格为空、溢出或超过单边上限");
        }
    }
    if (left >= right || top >= bottom || right - left > 65535 || bottom - top > 65535) {
        return Error::internal("贴图预览物理栅格为空、溢出或超过单边上限");
    }
    return DesktopRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

// Style is taken by value and clamped here, and the clamped copy is what the geometry stores.
// Later shape and shadow calculations thus use the same values as the plan made here.
core::Result<AppearanceGeometry> pin_presentation_preview_geometry(const PixelRect& content, SelectionFinishStyle style,
                                                                   double origin_x, double origin_y, double scale) {
    const bool content_ok = content.width > 0 && content.height > 0 &&
                            static_cast<std::uint64_t>(content.x) + content.width <= 0xFFFF'FFFFu &&
                            static_cast<std::uint64_t>(content.y) + content.height <= 0xFFFF'FFFFu;
    // The renderer takes the scale as a float, so a positive double that narrows to zero or
    // infinity, such as 1e-50 or 1e300, is refused as well.
    const auto narrow = static_cast<float>(scale);
    if (!content_ok || !std::isfinite(origin_x) || !std::isfinite(origin_y) || !std::isfinite(scale) || scale <= 0 ||
        narrow == 0 || !std::isfinite(narrow)) {
        return Error::internal("贴图外观预览几何无效");
    }
    selection_finish::clamp_selection_finish_style(style);
    BRIVANTA_TRY(const selection_finish::SelectionFinishPlan plan,
                 selection_finish::plan_selection_finish_output(style, content.width, content.height));
    const double margin = plan.margins.left;
    BRIVANTA_TRY(const DesktopRect device,
                 snap_preview_raster_rect(origin_x, origin_y, content.width * scale, content.height * scale));
    // The result is dropped on purpose: the content may fit the raster limits while the frame
    // around it does not, and this reports that case.
    BRIVANTA_TRY_VOID(snap_preview_raster_rect(origin_x - margin * scale, origin_y - margin * scale,
                                               plan.output_width * scale, plan.output_height * scale));
    AppearanceGeometry geometry;
    geometry.content = content;
    geometry.device_content = device;
    geometry.radius = plan.shape.radius;
    geometry.content_width = content.width;
    geometry.content_height = content.height;
    geometry.origin_x = origin_x;
    geometry.origin_y = origin_y;
    geometry.scale_x = scale;
    geometry.scale_y = scale;
    geometry.style = style;
    return geometry;
}

// Goes from desktop to client to source coordinates: the desktop area is clipped to the client,
// then taken back through the content's position and scale.
core::Result<PixelRect> visible_preview_source_rect(const PixelRect& content, double position_x, double position_y,
                                                    double scale, const DesktopRect& client,
                                                    const DesktopRect& visible) {
    if (content.x != 0 || content.y != 0 || content.width == 0 || content.height == 0 || !std::isfinite(scale) ||
        scale <= 0 || !std::isfinite(position_x) || !std::isfinite(position_y) ||
        !rect_non_empty_below(client, kEdgeLimit, false) || !rect_non_empty_below(visible, kEdgeLimit - 1, true)) {
        return Error::internal("贴图预览可见几何无效");
    }
    // Desktop 0 to 500 against a client at 100 of width 800 gives 0 to 400. Without an overlap
    // both ends clamp to the same value, and the span is empty but still valid.
    const auto span = [](std::int64_t area_start, std::uint32_t area_size, std::int64_t client_start,
                         std::uint32_t client_size) {
        const std::int64_t start = std::clamp<std::int64_t>(area_start - client_start, 0, client_size);
        const std::int64_t end =
            std::clamp<std::int64_t>(area_start + area_size - client_start, start, static_cast<std::int64_t>(client_size));
        return std::pair{static_cast<double>(start), static_cast<double>(end)};
    };
    // Continuing with 0 to 400, position 20, scale 2 and size 300: the start is -10 - 2, clamped
    // to 0, and the end is 190 + 2 = 192. Because first stops at size - 1, first + 1 never exceeds
    // size, which std::clamp needs for its bounds, and at least one source pixel is left.
    const auto source_span = [&](std::pair<double, double> device, double position, std::uint32_t size) {
        const double last = static_cast<double>(size) - 1;
        const double first = std::clamp(std::floor((device.first - position) / scale) - 2, 0.0, last);
        const double end = std::clamp(std::ceil((device.second - position) / scale) + 2, first + 1, static_cast<double>(size));
        return std::pair{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first)};
    };
    const auto [left, width] = source_span(span(visible.x, visible.width, client.x, client.width), position_x,
                                           content.width);
    const auto [top, height] = source_span(span(visible.y, visible.height, client.y, client.height), position_y,
                                           content.height);
    return PixelRect{left, top, width, height};
}

// The visible part must lie wholly inside the content. Unlike visible_preview_source_rect, this
// accepts content that starts away from (0, 0) and subtracts that start before scaling.
core::Result<std::vector<DesktopRect>> plan_preview_target_tiles(const AppearanceGeometry& geometry,
                                                                 const PixelRect& visible) {
    const PixelRect& content = geometry.content;
    const std::uint64_t right = static_cast<std::uint64_t>(visible.x) + visible.width;
    const std::uint64_t bottom = static_cast<std::uint64_t>(visible.y) + visible.height;
    if (visible.width == 0 || visible.height == 0 || visible.x < content.x || visible.y < content.y ||
        right > static_cast<std::uint64_t>(content.x) + content.width ||
        bottom > static_cast<std::uint64_t>(content.y) + content.height) {
        return Error::internal("贴图可见原图范围无效");
    }
    BRIVANTA_TRY(const DesktopRect device,
                 snap_preview_raster_rect(
                     (static_cast<double>(visible.x) - content.x) * geometry.scale_x + geometry.origin_x,
                     (static_cast<double>(visible.y) - content.y) * geometry.scale_y + geometry.origin_y,
                     visible.width * geometry.scale_x, visible.height * geometry.scale_y));
    // The cap applies to the visible area as a whole, not to each tile, and is tested before the
    // tile list is built.
    if (device.area() > kMaxPreviewPixels) {
        return Error::internal("贴图可见目标底图超过 4800 万预览像素，请减小窗口或缩放");
    }
    return cut_preview_tiles(device);
}

// Offsets are counted from the rectangle's own corner, not from a global grid. A width of 5000
// gives columns of 4096 and 904, and an empty rectangle gives no tiles.
std::vector<DesktopRect> cut_preview_tiles(const DesktopRect& rect) {
    std::vector<DesktopRect> tiles;
    for (std::uint32_t y = 0; y < rect.height; y += kPreviewTileSide) {
        for (std::uint32_t x = 0; x < rect.width; x += kPreviewTileSide) {
            tiles.push_back({rect.x + static_cast<std::int32_t>(x), rect.y + static_cast<std::int32_t>(y),
                             std::min(kPreviewTileSide, rect.width - x), std::min(kPreviewTileSide, rect.height - y)});
        }
    }
    return tiles;
}

core::Result<core::Size<std::uint32_t>> finish_frame_output_size(std::uint32_t width, std::uint32_t height,
                                                                 const std::optional<SelectionFinishStyle>& style) {
    // Without a style no plan is made, so this path cannot fail, whatever the size; the checks in
    // layout_pin_presentation come after it.
    if (!style) return core::Size<std::uint32_t>{width, height};
    SelectionFinishStyle copy = *style;
    BRIVANTA_TRY(const selection_finish::SelectionFinishPlan plan,
                 selection_finish::plan_selection_finish_output(copy, width, height));
    return core::Size<std::uint32_t>{plan.output_width, plan.output_height};
}

// Content of 200 × 100 with margin 10 frames to 220 × 120. In a 440 × 240 client the scale is 2
// and the content sits at (20, 20). With exact_capture the scale stays 1 and the centred content
// sits at (120, 70).
ClientFit fit_finish_frame_in_client(std::uint32_t width, std::uint32_t height,
                                     const std::optional<SelectionFinishStyle>& style, std::uint32_t client_width,
                                     std::uint32_t client_height, bool exact_capture) {
    SelectionFinishStyle clamped = style_or_plain(style);
    const double margin = selection_finish::compute_selection_finish_margins(clamped).left;
    const double framed_width = width + 2 * margin;
    const double framed_height = height + 2 * margin;
    // The lower bound of 1 avoids a division by zero for empty content.
    double scale = std::min(client_width / std::max(framed_width, 1.0), client_height / std::max(framed_height, 1.0));
    // Without a margin the cap does not apply, so an unframed capture still grows with its client.
    if (exact_capture && margin > 0) scale = std::min(scale, 1.0);
    const double frame_x = (client_width - framed_width * scale) / 2;
    const double frame_y = (client_height - framed_height * scale) / 2;
    return {frame_x + margin * scale, frame_y + margin * scale, scale};
}

// A dry run: the computed geometry and tiles are discarded and only success or the first error
// comes back. It renders nothing, which lets the size search call it repeatedly.
core::Result<void> layout_pin_presentation(std::uint32_t width, std::uint32_t height,
                                           const std::optional<SelectionFinishStyle>& style, const DesktopRect& client,
                                           const DesktopRect& visible, bool exact_capture) {
    if (client.width < 1 || client.height < 1 || client.width > kMaxPinClientSide || client.height > kMaxPinClientSide) {
        return Error::internal("贴图客户区为空或超过 16384 物理像素");
    }
    BRIVANTA_TRY(const core::Size<std::uint32_t> framed, finish_frame_output_size(width, height, style));
    // Called for its error alone: the framed output has to be a valid projection at zoom 1,
    // whatever scale the client leads to.
    BRIVANTA_TRY_VOID(zoomed_output_projection({0, 0, framed.width, framed.height}, 1.0f));
    const ClientFit fit = fit_finish_frame_in_client(width, height, style, client.width, client.height, exact_capture);
    const PixelRect content{0, 0, width, height};
    BRIVANTA_TRY(const AppearanceGeometry geometry,
                 pin_presentation_preview_geometry(content, style_or_plain(style), fit.position_x, fit.position_y,
                                                   fit.scale));
    // The visible part is planned in client coordinates, as the window's renderer sees it.
    BRIVANTA_TRY(const PixelRect shown,
                 visible_preview_source_rect(content, fit.position_x, fit.position_y, fit.scale, client, visible));
    // This step applies the pixel cap. A fully visible client can pass the side limit above and
    // still be refused here, and a smaller client can then bring the area under the cap.
    BRIVANTA_TRY_VOID(plan_preview_target_tiles(geometry, shown));
    return core::ok();
}

// The result keeps the client's top-left corner and changes only its size. Every trial uses the
// same desktop area, so the part that counts as visible is worked out afresh for each size.
core::Result<DesktopRect> fit_pin_client_to_presentation(std::uint32_t width, std::uint32_t height,
                                                         const std::optional<SelectionFinishStyle>& style,
                                                         const DesktopRect& client, const DesktopRect& visible,
                                                         bool exact_capture) {
    core::Result<void> first = layout_pin_presentation(width, height, style, client, visible, exact_capture);
    if (first) return client;
    // The framed size does not depend on the client, so an error here could not be cured by
    // shrinking and is returned before the search.
    BRIVANTA_TRY_VOID(finish_frame_output_size(width, height, style));
    if (!rect_non_empty_below(client, kEdgeLimit, false) || !rect_non_empty_below(visible, kEdgeLimit - 1, true)) {
        return Error::internal("贴图预览调整的窗口或桌面范围无效");
    }
    const std::uint64_t longest = std::max(client.width, client.height);
    // Here m is the length of the longer side, and the other follows by integer division: 30000 ×
    // 10000 at m 16384 becomes 16384 × 5461. The lower bound of 1 keeps a very thin client from
    // losing its short side.
    const auto sized = [&](std::uint64_t m) {
        return DesktopRect{client.x, client.y,
                           static_cast<std::uint32_t>(std::max<std::uint64_t>(client.width * m / longest, 1)),
                           static_cast<std::uint32_t>(std::max<std::uint64_t>(client.height * m / longest, 1))};
    };
    const auto accepted = [&](std::uint64_t m) {
        return layout_pin_presentation(width, height, style, sized(m), visible, exact_capture);
    };
    // Halve until a size is accepted, then bisect between it and the last refused one.
    std::uint64_t refused = longest;
    std::uint64_t m = std::max<std::uint64_t>(longest / 2, 1);
    while (true) {
        core::Result<void> trial = accepted(m);
        if (trial) break;
        // Halving stays at 1 once it gets there, so this test is what ends the loop when no size
        // is accepted. The caller then gets the error of the smallest trial.
        if (m == 1) return trial.error();
        refused = m;
        m = std::max<std::uint64_t>(m / 2, 1);
    }
    // From here on lo is accepted and hi is refused, and the loop ends when they are neighbours.
    // If only the side limit stood in the way, 20000 is halved to 10000 and the bisection climbs
    // to 16384. It takes for granted that sizes above a refused one are refused too.
    std::uint64_t lo = m;
    std::uint64_t hi = refused;
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (accepted(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return sized(lo);
}

// The outline of content plus outside border; an inside, hidden or fully transparent border adds
// nothing. Content of 100 × 50 at (20, 20) with scale 2, radius 8 and thickness 3 gives (14, 14),
// 212 × 112 and radii of 22.
RoundedDeviceRect appearance_outer_shape(const AppearanceGeometry& g) {
    const SelectionFinishStyle& s = g.style;
    const double t = s.border != 0 && s.border_thickness > 0 && (s.border_color >> 24) != 0 && s.border_inside == 0
                         ? s.border_thickness
                         : 0.0;
    // A square corner stays square: the thickness is added to the radius only when there is one.
    const double rx = g.radius != 0 ? (g.radius + t) * g.scale_x : 0.0;
    const double ry = g.radius != 0 ? (g.radius + t) * g.scale_y : 0.0;
    return {g.origin_x - t * g.scale_x, g.origin_y - t * g.scale_y, (g.content_width + 2 * t) * g.scale_x,
            (g.content_height + 2 * t) * g.scale_y, rx, ry};
}

// The border is the area between the two shapes, and one of them is always the content's own edge.
// Whether the border is switched on or has a visible colour is not looked at here, unlike in
// appearance_outer_shape, so that is for the caller to decide.
BorderRing appearance_border_ring(const AppearanceGeometry& g) {
    const double t = g.style.border_thickness;
    const double r = g.radius;
    // A positive inset moves the edge inwards and a negative one outwards, in source pixels before
    // scaling.
    const auto shape = [&](double inset, double radius) {
        const double rx = r == 0 ? 0.0 : radius * g.scale_x;
        const double ry = r == 0 ? 0.0 : radius * g.scale_y;
        return RoundedDeviceRect{g.origin_x + inset * g.scale_x, g.origin_y + inset * g.scale_y,
                                 (g.content_width - 2 * inset) * g.scale_x, (g.content_height - 2 * inset) * g.scale_y,
                                 rx, ry};
    };
    if (g.style.border_inside != 0) return {shape(0, r), shape(t, r - t)};
    return {shape(-t, r + t), shape(0, r)};
}

}  // namespace brivanta::pin_window
