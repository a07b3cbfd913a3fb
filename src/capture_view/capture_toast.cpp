/*
 * Shifts the capture's screen from canvas to desktop coordinates and offers the notice to the host
 * there, with standard error as the fallback.
 */
#include "capture_view/capture_toast.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

namespace brivanta::capture_view {

namespace {

std::int32_t saturating_add(std::int32_t a, std::int64_t b) {
    using limits = std::numeric_limits<std::int32_t>;
    // The sum is made in 64 bits before clamping, so it cannot overflow: 2147483600 + 100 gives
    // 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, limits::min(), limits::max()));
}

}  // namespace

core::DesktopRect capture_toast_screen(const CaptureView& view) {
    // A screen index past the list falls back to the whole canvas.
    const auto screen = view.frozen.screen_index() < view.frozen.screens().size() ? view.frozen.screens()[view.frozen.screen_index()] : canvas_rect(view);
    return {saturating_add(view.frozen.desktop_origin().x, screen.x), saturating_add(view.frozen.desktop_origin().y, screen.y), screen.width,
            screen.height};
}

void show_capture_quick_toast(const CaptureView& view, CaptureHost& host, std::string_view text) {
    if (text.empty()) return;
    if (host.show_quick_toast(std::string(text), capture_toast_screen(view))) return;
    std::cerr << text << '\n';
}

}  // namespace brivanta::capture_view
