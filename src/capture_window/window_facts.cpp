/*
 * Reads a window's placement, scale and owner into one record, and checks from two window
 * properties that a new frame of a given size was shown.
 */
#include "capture_window/window_facts.hpp"

#include <cmath>

#include <QScreen>
#include <QWindow>

#include "platform/surface_window.hpp"
#include "platform/window_system.hpp"

namespace brivanta::capture_window {

namespace {

std::uint32_t window_dpi(ui::Window& window) {
    const QScreen* screen = window.qwindow() != nullptr ? window.qwindow()->screen() : nullptr;
    // This fallback is returned as it is, without the scale factor that multiplies a real screen's
    // value.
    if (screen == nullptr) return 96;
    // The screen's DPI is logical, so the scale is applied on top: 96 at scale 1.5 gives 144.
    return static_cast<std::uint32_t>(std::lround(screen->logicalDotsPerInch() * window.scale_factor()));
}

}  // namespace

core::Result<CaptureWindowFacts> read_capture_window_facts(ui::Window& window) {
    BRIVANTA_TRY(const auto placement, platform::query_window_placement(window.native_window()));
    CaptureWindowFacts facts;
    facts.window.window_rect = placement.root_rect;
    facts.window.client_rect = placement.root_rect;
    facts.window.viewport = window.viewport_size();
    facts.window.scale_factor = window.scale_factor();
    facts.window.dpi = window_dpi(window);
    facts.pid = placement.pid;
    return facts;
}

bool presented_at_size(platform::NativeWindow window, std::uint64_t serial_before, std::uint32_t width,
                       std::uint32_t height) {
    auto& system = platform::window_system();
    const auto serial = system.get_window_property(window, ui::kPresentSerialProperty);
    const auto size = system.get_window_property(window, ui::kPresentSizeProperty);
    // The serial must differ from the one the caller read earlier; an unchanged serial means the
    // size may describe an older frame. A missing property counts as not presented.
    if (!serial || *serial == 0 || *serial == serial_before || !size) return false;
    // Larger sides are refused before the cast and the packing, so the comparison below works on
    // 16-bit sides.
    if (width > 65535 || height > 65535) return false;
    return *size == ui::pack_present_size(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
}

}  // namespace brivanta::capture_window
