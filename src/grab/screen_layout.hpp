#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "image/pixel_rect.hpp"
#include "core/geometry.hpp"
#include "grab/fast_capture.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::grab {

// The monitors of a capture inside its frozen virtual desktop: `origin` is the desktop's
// top-left corner in screen coordinates, `screens` are relative to it.
struct ScreenLayout {
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<core::DesktopRect> screens;
};

struct RectExtremes {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;
};
// Folds the rectangles into the extremes the caller started with (edges summed in 64 bits).
RectExtremes rect_extremes(std::span<const core::DesktopRect> rects, RectExtremes start);

std::vector<core::DesktopRect> offset_rects(std::span<const core::DesktopRect> rects, std::int32_t origin_x, std::int32_t origin_y);

// Screen `index` in screen coordinates; none for a negative relative position or an overflow.
std::optional<core::DesktopRect> absolute_screen_rect(const ScreenLayout& layout, std::size_t index);

// A selection that covers two or more whole screens becomes the covered screen under the pointer.
core::DesktopRect snap_to_covered_monitor(const core::DesktopRect& candidate, const ScreenLayout& layout, std::int32_t pointer_x,
                                   std::int32_t pointer_y);

struct LogicalRect {
    float x, y, width, height;
    friend bool operator==(const LogicalRect&, const LogicalRect&) = default;
};
std::optional<LogicalRect> physical_to_logical_rect(const image::PixelRect& physical, float logical_width, float logical_height,
                                                    float scale);

// One frozen screen's pixels with its rectangle relative to the frozen desktop.
struct ScreenPixels {
    std::span<const std::uint8_t> pixels;
    core::DesktopRect rect;
};
std::vector<ScreenPixels> frozen_screen_pixels(const FrozenScreens& frozen);
// The same for a refreshed capture, checked against its layout; the first bad screen fails all.
Result<std::vector<ScreenPixels>> refreshed_screen_pixels(const std::vector<FrozenDesktop>& screens,
                                                          const ScreenLayout& layout);

enum class FixtureFill : std::uint8_t { Coloured, White, Diagonal };
struct FixtureScreenImage {
    std::shared_ptr<const image::BgraImage> image;
    std::int32_t x = 0;
    std::int32_t y = 0;
};
std::vector<FixtureScreenImage> fixture_screen_images(const ScreenLayout& layout, std::int32_t origin_x,
                                                      std::int32_t origin_y, FixtureFill fill);

// The screen of a frozen desktop holding a point relative to the union's origin (half-open
// edges); the cursor screen when none does.
std::size_t frozen_screen_index_at(const FrozenScreens& frozen, std::int32_t x, std::int32_t y);

// The capture area the capture window starts with: mode 1 the whole canvas (when screen `index`
// fits it), mode 0 the first fitting screen under the pointer; none otherwise.
enum class ScreenAreaMode : std::uint8_t { UnderPointer = 0, WholeCanvas = 1 };
struct PickedArea {
    image::PixelRect rect;
    std::size_t screen = 0;
    friend bool operator==(const PickedArea&, const PickedArea&) = default;
};
std::optional<PickedArea> pick_screen_area(std::uint8_t mode, const image::PixelRect& canvas, std::span<const core::DesktopRect> screens,
                                           std::optional<std::pair<std::int32_t, std::int32_t>> pointer,
                                           std::size_t index);

// The bounding rectangle of the list; none for an empty list or a union wider or taller than
// 2,147,483,647 pixels.
std::optional<core::DesktopRect> monitor_union_bounds(std::span<const core::DesktopRect> rects);

// The preferred screen while it holds at least 15 % of the rectangle's width and height, else
// the screen with the largest overlap (first listed on ties), else the preferred one.
std::size_t pick_screen_for_rect(const image::PixelRect& rect, std::size_t preferred, std::span<const image::PixelRect> screens);

}  // namespace brivanta::grab
