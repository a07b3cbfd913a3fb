/*
 * Composes one frame of the first surface in three layers: the desktop image, the darkening, then
 * the blue and white fills. Geometry is kept apart from drawing: plan_frame_overlay only fills an
 * OverlayPlan, and paint_first_surface_frame replays it on the canvas in order. The image comes
 * from the native bitmap if there is one, else from a canvas that upload_planes has to fill
 * beforehand. Since darkening changes pixels in place, each frame starts by laying the image down
 * again.
 */
#include "capture/first_surface_paint.hpp"

#include <algorithm>

#include "capture/first_surface_geometry.hpp"
#include "grab/startup_bitmap.hpp"

namespace brivanta::capture {

namespace {

using platform::PhysicalRect;

core::Error paint_error(const char* text) { return core::Error::internal(text); }

PhysicalRect physical(const image::PixelRect& r) {
    return {static_cast<std::int32_t>(r.x), static_cast<std::int32_t>(r.y), static_cast<std::int32_t>(r.width),
            static_cast<std::int32_t>(r.height)};
}

// A device box clipped to the canvas; none when nothing is left.
std::optional<PhysicalRect> clipped(const DeviceBox& box, std::int64_t width, std::int64_t height) {
    // Right and bottom are exclusive. A frame bar from y = -3 to 0, above a rectangle at the top
    // edge, clips to top 0 and bottom 0 and is dropped.
    const std::int64_t left = std::max<std::int64_t>(box.left, 0);
    const std::int64_t top = std::max<std::int64_t>(box.top, 0);
    const std::int64_t right = std::min(box.right, width);
    const std::int64_t bottom = std::min(box.bottom, height);
    if (left >= right || top >= bottom) return std::nullopt;
    return PhysicalRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
                        static_cast<std::int32_t>(bottom - top)};
}

void add_fill(OverlayPlan& plan, std::uint32_t rgb, const PhysicalRect& rect) {
    // Compares with the last run alone: joining an earlier run of the same colour would move a
    // blue handle below white fills that were planned before it.
    if (plan.fills.empty() || plan.fills.back().rgb != rgb) plan.fills.push_back({rgb, {}});
    plan.fills.back().rects.push_back(rect);
}

void add_disc(OverlayPlan& plan, const core::Point<double>& centre, std::int64_t inset, std::uint32_t rgb, std::int64_t width,
              std::int64_t height) {
    const auto rows = handle_rows(centre.x, centre.y, inset);
    for (std::int64_t row = rows.first_row; row < rows.end_row; ++row) {
        if (auto span = circle_row_span(rows.circle, row)) {
            if (auto rect = clipped(*span, width, height)) add_fill(plan, rgb, *rect);
        }
    }
}

}  // namespace

OverlayPlan plan_frame_overlay(std::uint32_t width, std::uint32_t height, const FrameOverlay& overlay) {
    OverlayPlan plan;
    const auto w = static_cast<std::int64_t>(width), h = static_cast<std::int64_t>(height);
    if (!overlay.rect || !core::fits_within(*overlay.rect, width, height)) {
        plan.darkened.push_back({0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
        return plan;
    }
    const auto& r = *overlay.rect;
    const std::int64_t x = r.x, y = r.y, rw = r.width, rh = r.height;
    const auto band = [&](std::int64_t bx, std::int64_t by, std::int64_t bw, std::int64_t bh) {
        if (bw >= 1 && bh >= 1) {
            plan.darkened.push_back({static_cast<std::int32_t>(bx), static_cast<std::int32_t>(by), static_cast<std::int32_t>(bw),
                                     static_cast<std::int32_t>(bh)});
        }
    };
    // The bands surround the rectangle without overlapping, as a pixel in two bands could be
    // darkened twice. On 480 × 320 with a 180 × 130 rectangle at (40, 90) they are 480 × 90, 40 ×
    // 130, 260 × 130 and 480 × 100.
    band(0, 0, w, y);                       // top
    band(0, y, x, rh);                      // left
    band(x + rw, y, w - x - rw, rh);        // right
    band(0, y + rh, w, h - y - rh);         // bottom

    const auto snapped = snap_scaled_rect(r, 1.0, 0.0, 0.0);
    const auto& b = snapped.box;
    // The top and bottom bars include the corners, the left and right ones only the height
    // between. With b.left at 40 the left bar covers columns 37 to 39, outside the rectangle's own
    // pixels.
    const DeviceBox bars[] = {
        {b.left - kFramePixels, b.top - kFramePixels, b.right + kFramePixels, b.top},     // top
        {b.left - kFramePixels, b.top, b.left, b.bottom},                                 // left
        {b.right, b.top, b.right + kFramePixels, b.bottom},                               // right
        {b.left - kFramePixels, b.bottom, b.right + kFramePixels, b.bottom + kFramePixels},  // bottom
    };
    for (const auto& bar : bars) {
        if (auto rect = clipped(bar, w, h)) add_fill(plan, kSelectionChromeRgb, *rect);
    }
    if (!overlay.is_selection) return plan;
    const DeviceBox canvas{0, 0, w, h};
    for (const auto& centre : snapped.handles) {
        const auto box = handle_box(centre.x, centre.y);
        // Strict comparisons on half-open boxes: a handle that ends exactly at 0 has no pixel to
        // show.
        const bool touches = box.left < canvas.right && box.right > canvas.left && box.top < canvas.bottom && box.bottom > canvas.top;
        if (!touches) continue;
        add_disc(plan, centre, 0, kSelectionChromeRgb, w, h);
        // Painted after the blue disc and with an inset of 2, so that a blue ring stays visible
        // around the white.
        add_disc(plan, centre, 2, kWhiteRgb, w, h);
    }
    return plan;
}

bool startup_bitmap_matches(const grab::StartupBitmap& bitmap, const core::DesktopRect& bounds,
                            std::span<const image::PixelRect> screens) {
    // The sizes are compared before std::equal, which reads as many regions as there are screens.
    // Order counts: the same rectangles listed differently do not match, and the frame is then
    // copied region by region.
    return bitmap.whole_canvas_allowed() && bitmap.bounds() == bounds && bitmap.regions().size() == screens.size() &&
           std::equal(screens.begin(), screens.end(), bitmap.regions().begin());
}

Result<void> paint_first_surface_frame(platform::SurfaceCanvas& target, const core::DesktopRect& bounds,
                                       std::span<const image::PixelRect> screens, const FrameSource& source,
                                       const FrameOverlay& overlay) {
    const PhysicalRect canvas{0, 0, static_cast<std::int32_t>(bounds.width), static_cast<std::int32_t>(bounds.height)};
    if (source.bitmap && startup_bitmap_matches(*source.bitmap, bounds, screens)) {
        // The bitmap paints straight into the drawable, outside the canvas object, so the canvas
        // is synchronised first.
        BRIVANTA_TRY_VOID(target.sync());
        BRIVANTA_TRY_VOID(source.bitmap->paint_whole_canvas(target.drawable(), bounds));
    } else {
        // The copies below write only the screens, so the gaps get their black here.
        if (!target.fill(std::span(&canvas, 1), 0x000000)) return paint_error("快速首屏屏间空隙填充失败");
        if (source.bitmap) {
            // The black fill has to land before the blits, or it could cover them.
            BRIVANTA_TRY_VOID(target.sync());
            std::vector<grab::BitmapBlit> blits;
            for (const auto& s : screens) blits.push_back({s.x, s.y, s.width, s.height, s.x, s.y, s.width, s.height});
            BRIVANTA_TRY_VOID(source.bitmap->paint_regions(target.drawable(), blits));
        } else {
            if (source.planes == 0) return paint_error("快速首屏 CPU 绘制缺少已验证的真实图像");
            for (const auto& s : screens) {
                if (!target.copy_from(source.planes, physical(s), static_cast<std::int32_t>(s.x), static_cast<std::int32_t>(s.y))) {
                    return paint_error("快速首屏像素绘制失败");
                }
            }
        }
    }
    const auto plan = plan_frame_overlay(bounds.width, bounds.height, overlay);
    // Comes after the image and before the fills, so frame and handles keep their full colour. A
    // byte of 200 becomes about 107; darkened again without a fresh image it would fall to about
    // 57.
    if (!target.darken(plan.darkened, kDimAlpha)) {
        return paint_error(overlay.rect ? "快速首屏遮罩绘制失败" : "快速首屏整屏遮罩绘制失败");
    }
    for (const auto& run : plan.fills) {
        if (!target.fill(run.rects, run.rgb)) return paint_error("快速首屏选区外框/控制点绘制失败");
    }
    return core::ok();
}

Result<std::unique_ptr<platform::SurfaceCanvas>> upload_planes(const core::DesktopRect& bounds,
                                                               std::span<const image::PixelRect> screens,
                                                               std::span<const std::shared_ptr<const image::BgraImage>> images) {
    BRIVANTA_TRY(auto canvas, platform::SurfaceCanvas::create(bounds.width, bounds.height));
    const PhysicalRect whole{0, 0, static_cast<std::int32_t>(bounds.width), static_cast<std::int32_t>(bounds.height)};
    BRIVANTA_TRY_VOID(canvas->fill(std::span(&whole, 1), 0x000000));
    for (std::size_t i = 0; i < screens.size(); ++i) {
        // Images pair with screens by index: a short list or a null entry fails, extra images are
        // ignored. On failure the half-filled canvas is released with its unique_ptr.
        if (i >= images.size() || !images[i]) return paint_error("快速首屏 CPU 绘制缺少已验证的真实图像");
        const auto& image = *images[i];
        if (!image.has_consistent_size()) return paint_error("快速首屏冻结图像已失效");
        BRIVANTA_TRY_VOID(canvas->upload(image.pixels, image.width, image.height, static_cast<std::int32_t>(screens[i].x),
                                         static_cast<std::int32_t>(screens[i].y)));
    }
    return canvas;
}

}  // namespace brivanta::capture
