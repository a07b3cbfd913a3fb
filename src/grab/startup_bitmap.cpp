/*
 * Holds the frozen desktop as one server-side bitmap and copies it onto windows without scaling.
 * The factories all end in wrap, which checks the geometry and the bitmap's size before it
 * constructs anything, so the paint methods can rely on both. Each paint method checks its whole
 * request and then calls draw, which runs the copies under one mutex and updates the atomic
 * counters. Region coordinates count from the bitmap's top-left corner, not from the desktop
 * origin in bounds.
 */
#include "grab/startup_bitmap.hpp"

#include <algorithm>
#include <limits>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "grab/startup_trace.hpp"
#include "grab/capture_error.hpp"

namespace brivanta::grab {

using core::Error;

namespace {

constexpr std::uint32_t kMaxSide = 16384;
// Both limits are needed: 16384 × 16384 pixels pass the side limit but take 1,073,741,824 bytes,
// while 16384 × 4096 at 4 bytes a pixel meets this budget exactly.
constexpr std::uint64_t kMaxBytes = 268'435'456;

// The edges are added in 64 bits because a 32-bit sum could wrap: x = 4294967295 with width 2
// would end at 1 and seem to lie inside.
bool contains(const image::PixelRect& outer, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    return outer.x <= x && outer.y <= y && std::uint64_t{x} + width <= std::uint64_t{outer.x} + outer.width &&
           std::uint64_t{y} + height <= std::uint64_t{outer.y} + outer.height;
}

}  // namespace

Result<void> check_startup_geometry(const core::DesktopRect& bounds, const std::vector<image::PixelRect>& regions) {
    const std::uint64_t pixels = std::uint64_t{bounds.width} * bounds.height;
    // Keeps the multiplication by 4 below from wrapping 64 bits; it has to come first because the
    // sides are not limited yet.
    if (pixels > (std::uint64_t{1} << 62) - 1) return plain_capture_error("首屏 DIB 像素长度溢出");
    const bool sides = bounds.width >= 1 && bounds.width <= kMaxSide && bounds.height >= 1 && bounds.height <= kMaxSide;
    const bool budget = pixels * 4 <= kMaxBytes;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The origin may be negative, but the right and bottom edges must still fit a signed 32-bit
    // coordinate: x = -1920 with width 1920 ends at 0 and passes.
    const bool origin = std::int64_t{bounds.x} + bounds.width <= kMax && std::int64_t{bounds.y} + bounds.height <= kMax;
    // An empty region list is refused, since paint_regions could then never accept a blit.
    bool regions_inside = !regions.empty();
    for (const auto& region : regions) regions_inside = regions_inside && core::fits_within(region, bounds.width, bounds.height);
    if (!sides || !budget || !origin || !regions_inside) return plain_capture_error("首屏 DIB 尺寸、坐标、区域或像素预算无效");
    return core::ok();
}

// Expects arguments that wrap has checked; the destructor reads bitmap_ without a null test.
StartupBitmap::StartupBitmap(std::unique_ptr<platform::DeviceBitmap> bitmap, core::DesktopRect bounds, std::vector<image::PixelRect> regions,
                             bool whole_canvas, std::string kind, bool trace)
    : bitmap_(std::move(bitmap)), bounds_(bounds), regions_(std::move(regions)), whole_canvas_allowed_(whole_canvas),
      kind_(std::move(kind)), trace_(trace) {}

StartupBitmap::~StartupBitmap() {
    if (!trace_) return;
    nlohmann::ordered_json record;
    record["phase"] = "startup_bitmap_drop";
    record["pid"] = static_cast<std::int64_t>(::getpid());
    // Members are destroyed after this body has run, so the bitmap is still alive and its id can
    // be read.
    record["bitmap_id"] = std::to_string(bitmap_->id());
    record["source_bytes"] = std::uint64_t{bounds_.width} * bounds_.height * 4;
    record["blit_count"] = blit_count_.load();
    record["bitmap_not_selected_in_owned_dc"] = true;  // X11 copies need no selection
    record["delete_ok"] = true;
    emit_startup_trace_line(record);
}

// Owns the bitmap from the call on, so a refusal also destroys it.
Result<std::shared_ptr<StartupBitmap>> StartupBitmap::wrap(std::unique_ptr<platform::DeviceBitmap> bitmap,
                                                           const core::DesktopRect& bounds, std::vector<image::PixelRect> regions,
                                                           bool whole_canvas, std::string kind,
                                                           const CaptureSwitches& switches) {
    if (!bitmap) return plain_capture_error("首屏 DDB 原生句柄无效");
    BRIVANTA_TRY_VOID(check_startup_geometry(bounds, regions));
    // Blits are checked against bounds but copied from the bitmap, so the two sizes must agree.
    if (bitmap->width() != bounds.width || bitmap->height() != bounds.height) {
        return plain_capture_error("首屏 DDB 原生尺寸/颜色格式/非 DIB 身份不符");
    }
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<StartupBitmap>(
        new StartupBitmap(std::move(bitmap), bounds, std::move(regions), whole_canvas, std::move(kind),
                          switches.startup_bitmap_trace));
}

Result<std::shared_ptr<StartupBitmap>> StartupBitmap::from_ddb(std::unique_ptr<platform::DeviceBitmap> bitmap,
                                                               const core::DesktopRect& bounds, std::vector<image::PixelRect> regions,
                                                               const CaptureSwitches& switches) {
    return wrap(std::move(bitmap), bounds, std::move(regions), false, "ddb", switches);
}

Result<std::shared_ptr<StartupBitmap>> StartupBitmap::from_black_gapped_ddb(
    std::unique_ptr<platform::DeviceBitmap> bitmap, const core::DesktopRect& bounds, std::vector<image::PixelRect> regions,
    const CaptureSwitches& switches) {
    // The gaps are not inspected here; the caller must have painted them black before passing true
    // becomes correct.
    return wrap(std::move(bitmap), bounds, std::move(regions), true, "ddb", switches);
}

Result<std::shared_ptr<StartupBitmap>> StartupBitmap::from_pixels(const core::DesktopRect& bounds, std::vector<image::PixelRect> regions,
                                                                  std::span<const std::uint8_t> pixels,
                                                                  const CaptureSwitches& switches) {
    // wrap repeats this check, but running it here refuses bad geometry before a bitmap is
    // created.
    BRIVANTA_TRY_VOID(check_startup_geometry(bounds, regions));
    if (pixels.size() != std::uint64_t{bounds.width} * bounds.height * 4) return plain_capture_error("首屏自有 DIB 像素长度不符");
    BRIVANTA_TRY(auto bitmap, platform::DeviceBitmap::create(bounds.width, bounds.height));
    BRIVANTA_TRY_VOID(bitmap->upload(pixels, bounds.width, bounds.height, 0, 0));
    return wrap(std::move(bitmap), bounds, std::move(regions), false, "dib", switches);
}

Result<void> StartupBitmap::paint_whole_canvas(platform::NativeWindow destination, const core::DesktopRect& viewport) {
    if (destination == 0 || !whole_canvas_allowed_ || !(viewport == bounds_)) {
        return plain_capture_error("首屏整画布缺少已验证黑色空隙或物理视口不符");
    }
    // Copies the gaps along with the regions, so no region check applies, only the flag tested
    // above.
    const BitmapBlit whole{0, 0, bounds_.width, bounds_.height, 0, 0, bounds_.width, bounds_.height};
    return draw(destination, std::span(&whole, 1));
}

Result<void> StartupBitmap::paint_regions(platform::NativeWindow destination, std::span<const BitmapBlit> blits) {
    const Error refused = plain_capture_error("首屏 DIB BitBlt 源、目标或已捕获区域不符");
    if (destination == 0 || blits.empty()) return refused;
    // Every blit is checked before the first is copied, so one bad entry leaves the destination
    // untouched.
    for (const auto& blit : blits) {
        const image::PixelRect source{blit.source_x, blit.source_y, blit.width, blit.height};
        const std::uint64_t right = std::uint64_t{blit.destination_x} + blit.width;
        const std::uint64_t bottom = std::uint64_t{blit.destination_y} + blit.height;
        // The destination edges must stay below 2^31 because draw casts to signed 32 bits:
        // 2147483000 + 647 passes, + 648 is refused.
        const bool destination_ok = blit.destination_width == blit.width && blit.destination_height == blit.height &&
                                    right < 0x80000000u && bottom < 0x80000000u;
        // One region must hold the entire blit. With regions at x 0 to 100 and 100 to 200, a blit
        // from 50 to 150 is refused although captured pixels cover it.
        const bool in_region = std::any_of(regions_.begin(), regions_.end(), [&](const image::PixelRect& r) {
            return contains(r, blit.source_x, blit.source_y, blit.width, blit.height);
        });
        if (!core::fits_within(source, bounds_.width, bounds_.height) || !destination_ok || !in_region) return refused;
    }
    return draw(destination, blits);
}

// Stops at the first failed copy; blits already copied stay on the destination, and the counters
// do not move.
Result<void> StartupBitmap::draw(platform::NativeWindow destination, std::span<const BitmapBlit> blits) {
    std::lock_guard lock(paint_mutex_);
    for (const auto& blit : blits) {
        BRIVANTA_TRY_VOID(bitmap_->copy_to(destination,
                                           {static_cast<std::int32_t>(blit.source_x), static_cast<std::int32_t>(blit.source_y),
                                            static_cast<std::int32_t>(blit.width), static_cast<std::int32_t>(blit.height)},
                                           static_cast<std::int32_t>(blit.destination_x),
                                           static_cast<std::int32_t>(blit.destination_y)));
    }
    // Counters change only after a fully successful paint.
    blit_count_.fetch_add(blits.size());
    // The three counters are separate atomics, so a reader can briefly see the new blit total with
    // the old paint count.
    last_blit_count_.store(blits.size());
    paint_count_.fetch_add(1);
    return core::ok();
}

}  // namespace brivanta::grab
