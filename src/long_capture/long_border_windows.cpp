/*
 * Draws a frame around the captured area from four separate layered windows, one for each edge.
 * show creates, fills and displays them, and update recomputes the same strips and uploads them
 * again at their new place. The object owns the windows: moving it hands them over, and the
 * destructor destroys what is left. owner_ is kept so that set_shown can restack the strips above
 * the same window as at the start.
 */
#include "long_capture/long_border_windows.hpp"

#include <utility>
#include <vector>

#include "platform/layered_window.hpp"

namespace brivanta::long_capture {
namespace {

// Strip width in physical pixels, and so how far the frame reaches beyond the area on each side.
constexpr std::int32_t kThickness = 3;

// A strip of the accent colour, premultiplied and opaque.
std::vector<std::uint8_t> strip_pixels(const platform::PhysicalRect& rect) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Bytes run blue, green, red, alpha, giving the same 0x1E8CF2 as the resize handles. With
        // full alpha the premultiplied values equal the plain ones.
        pixels[i] = 0xF2, pixels[i + 1] = 0x8C, pixels[i + 2] = 0x1E, pixels[i + 3] = 0xFF;
    }
    return pixels;
}

// Top, bottom, left and right, just outside the area.
std::array<platform::PhysicalRect, 4> strips_around(const core::DesktopRect& area) {
    // Top and bottom are widened to include the corners, so the side strips need only the area's
    // height and nothing overlaps. An area at (100, 200) sized 400 × 300 gets a top strip at (97,
    // 197) of 406 × 3 and a left one at (97, 200) of 3 × 300.
    const std::int32_t w = static_cast<std::int32_t>(area.width);
    const std::int32_t h = static_cast<std::int32_t>(area.height);
    return {{
        {area.x - kThickness, area.y - kThickness, w + 2 * kThickness, kThickness},
        {area.x - kThickness, area.y + h, w + 2 * kThickness, kThickness},
        {area.x - kThickness, area.y, kThickness, h},
        {area.x + w, area.y, kThickness, h},
    }};
}

}  // namespace

core::Result<LongBorderWindows> LongBorderWindows::show(const core::DesktopRect& area, platform::NativeWindow owner) {
    const auto strips = strips_around(area);
    LongBorderWindows border;
    border.owner_ = owner;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        // Stored in border at once, so if a later step fails its destructor removes the windows
        // made so far.
        BRIVANTA_TRY(border.windows_[i], platform::create_layered_window("lumetra-long-border", owner));
        const auto pixels = strip_pixels(strips[i]);
        BRIVANTA_TRY_VOID(platform::upload_layered_window(border.windows_[i], strips[i], pixels));
        BRIVANTA_TRY_VOID(platform::show_layered_window_above(border.windows_[i], owner));
    }
    return border;
}

core::Result<void> LongBorderWindows::update(const core::DesktopRect& area) {
    const auto strips = strips_around(area);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        // Strip lengths follow the area's size, so the pixels are rebuilt along with the position.
        BRIVANTA_TRY_VOID(platform::upload_layered_window(windows_[i], strips[i], strip_pixels(strips[i])));
    }
    return core::ok();
}

core::Result<void> LongBorderWindows::set_shown(bool shown) {
    for (const platform::NativeWindow window : windows_) {
        BRIVANTA_TRY_VOID(shown ? platform::show_layered_window_above(window, owner_) : platform::hide_layered_window(window));
    }
    return core::ok();
}

// The source is left with zero handles, which its destructor skips.
LongBorderWindows::LongBorderWindows(LongBorderWindows&& other) noexcept
    : windows_(std::exchange(other.windows_, {})), owner_(std::exchange(other.owner_, 0)) {}

LongBorderWindows& LongBorderWindows::operator=(LongBorderWindows&& other) noexcept {
    if (this != &other) {
        destroy();
        windows_ = std::exchange(other.windows_, {});
        owner_ = std::exchange(other.owner_, 0);
    }
    return *this;
}

LongBorderWindows::~LongBorderWindows() { destroy(); }

void LongBorderWindows::destroy() {
    for (platform::NativeWindow& window : windows_) {
        // Zero marks a slot that was never filled or has been handed over; resetting it afterwards
        // keeps a repeated destroy from touching the window twice.
        if (window != 0) (void)platform::destroy_layered_window(window);
        window = 0;
    }
}

}  // namespace brivanta::long_capture
