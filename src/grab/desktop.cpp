/*
 * Freezes the monitors into per-monitor snapshots and later cuts plain BGRA images out of them.
 * capture_desktop_frames takes the snapshots and works out their bounding rectangle, and
 * crop_desktop_region assembles a region from each frame it touches through read_frame_region.
 * Three coordinate spaces meet here: screen coordinates, which may be negative, desktop-relative
 * ones measured from the bounds' corner, and frame-local ones.
 */
#include "grab/desktop.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/time.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"
#include "grab/capture_error.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::grab {

using core::Error;

namespace {

// Right and bottom edges are exclusive: a monitor at x 0 and 1920 wide holds 0 to 1919, and 1920
// belongs to its neighbour. The sums are 64-bit so a far edge cannot wrap.
bool contains(const core::DesktopRect& rect, std::int64_t x, std::int64_t y) {
    return rect.x <= x && x < std::int64_t{rect.x} + rect.width && rect.y <= y && y < std::int64_t{rect.y} + rect.height;
}

}  // namespace

Error capture_cancelled() { return Error::untranslated(core::ErrorKind::cancelled, "采集已取消"); }

// Checks the region and the stored size before it allocates, then copies row by row, whole rows
// for an upright frame and single pixels for a turned one.
Result<DesktopRegionImage> read_frame_region(const MonitorFrame& frame, const image::PixelRect& region,
                                             const CancelCheck& cancel) {
    const auto start = core::qpc_now();
    if (!core::fits_within(region, frame.rect.width, frame.rect.height)) {
        return plain_capture_error("选区为空或超出显示器边界", core::ErrorKind::bad_input);
    }
    // Four bytes a pixel: 2^62 pixels would be 2^64 bytes and wrap to 0 in the size computed
    // below.
    if (std::uint64_t{region.width} * region.height >= (std::uint64_t{1} << 62)) {
        return plain_capture_error("选区过大", core::ErrorKind::budget);
    }
    // The stored image must be the rectangle turned by the rotation, or a read could leave it.
    const bool quarter = frame.rotation == Rotation::R90 || frame.rotation == Rotation::R270;
    const std::uint32_t w = frame.snapshot->width();
    const std::uint32_t h = frame.snapshot->height();
    if ((quarter ? h : w) != frame.rect.width || (quarter ? w : h) != frame.rect.height) {
        return plain_capture_error("采集选区或存储纹理范围无效");
    }
    DesktopRegionImage image;
    try {
        image.pixels.resize(std::size_t{region.width} * region.height * 4);
    } catch (const std::bad_alloc&) {
        return plain_capture_error("选区读回内存不足", core::ErrorKind::budget);
    }
    image.width = region.width;
    image.height = region.height;
    const std::size_t row_bytes = std::size_t{region.width} * 4;
    for (std::uint32_t r = 0; r < region.height; ++r) {
        // Row 0 is included, so a stop requested earlier takes effect before anything is copied.
        // An empty check is skipped.
        if (r % 64 == 0 && cancel && cancel()) return capture_cancelled();
        std::uint8_t* target = image.pixels.data() + r * row_bytes;
        if (frame.rotation == Rotation::Identity) {
            std::memcpy(target, frame.snapshot->row(region.y + r) + std::size_t{region.x} * 4, row_bytes);
        } else {
            const std::uint32_t oy = region.y + r;
            for (std::uint32_t i = 0; i < region.width; ++i) {
                const std::uint32_t ox = region.x + i;
                std::uint32_t sx = ox, sy = oy;
                // Maps an upright point (ox, oy) to its stored place. For a 1080 by 1920 monitor
                // stored as 1920 by 1080, point (10, 20) is read from (20, 1069) at R90 and from
                // (1899, 10) at R270.
                switch (frame.rotation) {
                case Rotation::Identity: break;
                case Rotation::R90: sx = oy, sy = h - 1 - ox; break;
                case Rotation::R180: sx = w - 1 - ox, sy = h - 1 - oy; break;
                case Rotation::R270: sx = w - 1 - oy, sy = ox; break;
                }
                std::memcpy(target + std::size_t{i} * 4, frame.snapshot->row(sy) + std::size_t{sx} * 4, 4);
            }
        }
        // The display's fourth byte is padding, not alpha.
        for (std::size_t i = 3; i < row_bytes; i += 4) target[i] = 255;
    }
    image.elapsed_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return image;
}

// Snapshots are taken one after another, with the cancel check asked before each monitor. The
// pointer is read after the last one.
Result<DesktopFrames> capture_desktop_frames(const CancelCheck& cancel) {
    const auto start = core::qpc_now();
    BRIVANTA_TRY(auto monitors, platform::window_system().monitors());
    DesktopFrames desktop;
    std::vector<core::DesktopRect> rects;
    for (const auto& monitor : monitors) {
        if (cancel && cancel()) return capture_cancelled();
        // Must come before the casts below, which would turn a negative side into a huge unsigned
        // one.
        if (monitor.rect.width <= 0 || monitor.rect.height <= 0) continue;
        const core::DesktopRect rect{monitor.rect.x, monitor.rect.y, static_cast<std::uint32_t>(monitor.rect.width),
                              static_cast<std::uint32_t>(monitor.rect.height)};
        // Mirrored outputs show one picture: it is taken once.
        if (std::find(rects.begin(), rects.end(), rect) != rects.end()) continue;
        BRIVANTA_TRY(auto snapshot, platform::snapshot_screen_rect(monitor.rect));
        desktop.frames.push_back({rect, std::shared_ptr<platform::ScreenSnapshot>(std::move(snapshot))});
        rects.push_back(rect);
    }
    const auto bounds = monitor_union_bounds(rects);
    // Also reached when every monitor was skipped, because an empty list has no bounds.
    if (!bounds) return plain_capture_error("未找到活动显示器", core::ErrorKind::unavailable);
    desktop.bounds = *bounds;
    BRIVANTA_TRY(auto pointer, platform::cursor_position());
    for (std::size_t i = 0; i < desktop.frames.size(); ++i) {
        if (contains(desktop.frames[i].rect, pointer.x, pointer.y)) {
            // An index into `frames`, which can differ from the monitor list's numbering because
            // empty and mirrored monitors are left out.
            desktop.cursor_screen = i;
            break;
        }
    }
    desktop.elapsed_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return desktop;
}

Result<DesktopFrames> capture_virtual_desktop() { return capture_desktop_frames({}); }

// `index` is not checked and must be below the number of frames.
core::DesktopRect screen_rect_in_desktop(const DesktopFrames& frames, std::size_t index) {
    const auto& rect = frames.frames[index].rect;
    return {rect.x - frames.bounds.x, rect.y - frames.bounds.y, rect.width, rect.height};
}

std::size_t desktop_screen_at(const DesktopFrames& frames, std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < frames.frames.size(); ++i) {
        if (contains(screen_rect_in_desktop(frames, i), x, y)) return i;
    }
    return frames.cursor_screen;
}

// Starts from an opaque black image and copies in the part of each frame that overlaps the region.
// Where frames overlap one another, the later one wins.
Result<DesktopRegionImage> crop_desktop_region(const DesktopFrames& frames, const image::PixelRect& region) {
    if (!core::fits_within(region, frames.bounds.width, frames.bounds.height)) {
        return plain_capture_error("选区超出虚拟桌面", core::ErrorKind::bad_input);
    }
    const auto start = core::qpc_now();
    if (std::uint64_t{region.width} * region.height >= (std::uint64_t{1} << 62)) {
        return plain_capture_error("图像过大", core::ErrorKind::budget);
    }
    DesktopRegionImage image;
    image.width = region.width;
    image.height = region.height;
    image.pixels.assign(std::size_t{region.width} * region.height * 4, 0);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    const std::uint64_t region_right = std::uint64_t{region.x} + region.width;
    const std::uint64_t region_bottom = std::uint64_t{region.y} + region.height;
    for (std::size_t index = 0; index < frames.frames.size(); ++index) {
        const auto rect = screen_rect_in_desktop(frames, index);
        // Desktop-relative frame rectangles never start below 0: bounds is their union.
        const auto fx = static_cast<std::uint64_t>(rect.x);
        const auto fy = static_cast<std::uint64_t>(rect.y);
        // The overlap in desktop coordinates. With two 1920-wide monitors side by side and a
        // region at x 1900, width 40, the first supplies its columns 1900 to 1919 and the second
        // its columns 0 to 19.
        const std::uint64_t left = std::max<std::uint64_t>(fx, region.x);
        const std::uint64_t right = std::min<std::uint64_t>(fx + rect.width, region_right);
        const std::uint64_t top = std::max<std::uint64_t>(fy, region.y);
        const std::uint64_t bottom = std::min<std::uint64_t>(fy + rect.height, region_bottom);
        if (left >= right || top >= bottom) continue;
        const image::PixelRect local{static_cast<std::uint32_t>(left - fx), static_cast<std::uint32_t>(top - fy),
                           static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
        BRIVANTA_TRY(auto part, read_frame_region(frames.frames[index], local));
        const std::size_t part_row = std::size_t{part.width} * 4;
        for (std::uint32_t r = 0; r < part.height; ++r) {
            // Where the part's row lands in the output. In that example the second monitor's part
            // starts at column 20, byte 80 of each row. `top` and `left` are 64-bit, so the
            // products do not wrap at 32 bits.
            const std::size_t offset = ((top - region.y + r) * region.width + (left - region.x)) * 4;
            std::memcpy(image.pixels.data() + offset, part.pixels.data() + r * part_row, part_row);
        }
    }
    image.elapsed_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return image;
}

}  // namespace brivanta::grab
