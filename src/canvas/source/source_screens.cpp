/*
 * Translates between screen indexes and image positions by branching on the source's variant. Both
 * rectangle functions answer for a scaled image themselves and pass other variants to
 * capture_screen_rect, while the point lookup searches only desktop frames and frozen screens.
 */
#include "canvas/source/source_screens.hpp"

#include "grab/desktop.hpp"

namespace brivanta::canvas {

PixelRect capture_screen_rect_whole_crop(const CanvasSource& source, std::size_t index) {
    if (std::holds_alternative<ScaledImageVariant>(source.variant)) return {0, 0, source.bounds.width, source.bounds.height};
    return capture_screen_rect(source, index);
}

core::RectF capture_screen_rect_f32(const CanvasSource& source, std::size_t index) {
    if (const auto* scaled = std::get_if<ScaledImageVariant>(&source.variant)) {
        const auto& raster = scaled->plan.raster;
        const double scale = scaled->plan.scale;
        // Position and size are both taken back to image pixels: a raster 4000 wide at scale 0.5
        // becomes 8000.
        return {static_cast<float>(raster.x / scale), static_cast<float>(raster.y / scale), static_cast<float>(raster.width / scale),
                static_cast<float>(raster.height / scale)};
    }
    const auto rect = capture_screen_rect(source, index);
    return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width), static_cast<float>(rect.height)};
}

std::size_t screen_index_at_point(const CanvasSource& source, std::int32_t x, std::int32_t y) {
    if (const auto* desktop = std::get_if<DesktopFramesVariant>(&source.variant)) return grab::desktop_screen_at(desktop->frames, x, y);
    const auto* frozen = std::get_if<FrozenScreensVariant>(&source.variant);
    if (!frozen) return 0;
    const auto& screens = frozen->frozen;
    for (std::size_t i = 0; i < screens.screens.size(); ++i) {
        const auto r = grab::screen_rect_in_desktop(screens, i);
        // The 64-bit sum cannot overflow at the 32-bit edge, and excluding the far edges gives a
        // point on a shared border to the screen that starts there.
        if (r.x <= x && x < std::int64_t{r.x} + r.width && r.y <= y && y < std::int64_t{r.y} + r.height) return i;
    }
    return screens.cursor_screen;
}

}  // namespace brivanta::canvas
