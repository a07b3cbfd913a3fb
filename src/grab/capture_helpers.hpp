#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/error.hpp"

namespace brivanta::grab {

// The screen grab's internal messages exist in Chinese only; both halves carry the same text.
inline core::Error plain_capture_error(const std::string& text, core::ErrorKind kind = core::ErrorKind::internal) {
    return core::Error{kind, {text, text}};
}

// A region checked against an image, in physical pixels.
struct Region {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const Region&, const Region&) = default;
};

// A monitor or screen rectangle in virtual-desktop coordinates (the origin may be negative).
struct ScreenRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The one rule every rectangle check uses: non-empty, and right and bottom edges (computed
// without wrapping) inside the image.
bool region_fits_within(const Region& region, std::uint32_t image_width, std::uint32_t image_height);

// The bounding rectangle of the list; none for an empty list or a union wider or taller than
// 2,147,483,647 pixels.
std::optional<ScreenRect> monitor_union_bounds(std::span<const ScreenRect> rects);

// Turns an opaque, drawn BGRA surface into a premultiplied rounded card with a border band of
// `border_colour` (0x00RRGGBB) along its outline; outside the outline becomes transparent.
void mask_rounded_card(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, float scale,
                       double radius, std::uint32_t border_colour);

}  // namespace brivanta::grab
