/*
 * Shows solid rectangles on the screen, one layered window per rectangle, and keeps the windows
 * between calls. The single-colour show wraps its rectangles and passes them to the general one,
 * which destroys surplus windows, creates the ones lacking and updates those whose rectangle,
 * colour or shape differs from what strips_ remembers. Windows and rectangles are matched by
 * index, so the same rectangles in another order are uploaded again.
 */
#include "recording_window/strip_windows.hpp"

#include <algorithm>

#include "platform/capture_exclusion.hpp"
#include "platform/layered_window.hpp"
#include "platform/window_attributes.hpp"

namespace brivanta::recording_window {
namespace {

platform::PhysicalRect physical(const core::DesktopRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

// Bytes go out as B, G, R, A: 0xFF8000 becomes 00 80 FF FF. With alpha at 255 the colours need no
// premultiplying.
std::vector<std::uint8_t> solid(const core::DesktopRect& r, std::uint32_t colour) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(r.width) * r.height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(colour);
        pixels[i + 1] = static_cast<std::uint8_t>(colour >> 8);
        pixels[i + 2] = static_cast<std::uint8_t>(colour >> 16);
        pixels[i + 3] = 0xFF;
    }
    return pixels;
}

}  // namespace

StripWindows::~StripWindows() { clear(); }

void StripWindows::clear() {
    for (const auto& strip : strips_) (void)platform::destroy_layered_window(strip.window);
    strips_.clear();
}

core::Result<void> StripWindows::show(const std::vector<core::DesktopRect>& rects, std::uint32_t colour,
                                      platform::NativeWindow owner) {
    std::vector<ColouredStrip> coloured;
    coloured.reserve(rects.size());
    for (const auto& rect : rects) coloured.push_back({rect, colour, {}});
    return show(coloured, owner);
}

core::Result<void> StripWindows::show(const std::vector<ColouredStrip>& rects, platform::NativeWindow owner) {
    while (strips_.size() > rects.size()) {
        (void)platform::destroy_layered_window(strips_.back().window);
        strips_.pop_back();
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (i == strips_.size()) {
            BRIVANTA_TRY(auto window, platform::create_layered_window("lumetra-recording-strip", owner));
            (void)platform::set_window_capture_excluded(window, true);
            strips_.push_back({window, {}, 0, {}});
        }
        Strip& strip = strips_[i];
        const auto& [rect, colour, shape] = rects[i];
        if (strip.rect == rect && strip.colour == colour && strip.shape == shape) continue;
        // A new entry still has the empty rectangle it was pushed with, so width 0 means its
        // window has not been shown yet.
        const bool fresh = strip.rect.width == 0;
        if (strip.shape != shape) BRIVANTA_TRY_VOID(platform::set_window_region(strip.window, shape));
        BRIVANTA_TRY_VOID(platform::upload_layered_window(strip.window, physical(rect), solid(rect, colour)));
        if (fresh) BRIVANTA_TRY_VOID(platform::show_layered_window_above(strip.window, owner));
        // Remembered once the calls above have succeeded; after a failure the old values stay, so
        // repeating the request tries this strip again.
        strip.rect = rect;
        strip.colour = colour;
        strip.shape = shape;
    }
    return core::ok();
}

// The top and bottom strips cover the corners, and the side strips are just as high as the area,
// so none overlap. An area at (100, 50) of 200×80 with t = 4 gives (96, 46) 208×4, (96, 130)
// 208×4, (96, 50) 4×80 and (300, 50) 4×80.
std::vector<core::DesktopRect> frame_strips(const core::DesktopRect& a, std::uint32_t t) {
    const std::int32_t ti = static_cast<std::int32_t>(t);
    return {{a.x - ti, a.y - ti, a.width + 2 * t, t},
            {a.x - ti, a.y + static_cast<std::int32_t>(a.height), a.width + 2 * t, t},
            {a.x - ti, a.y, t, a.height},
            {a.x + static_cast<std::int32_t>(a.width), a.y, t, a.height}};
}

}  // namespace brivanta::recording_window
