#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// The checks of the window probes that the self-tests and a few production paths run on the UI
// thread against one of our windows: what they compute from the facts the window gives, apart from
// reading those facts.
namespace brivanta::capture {

// One logical side in physical pixels: round(logical × scale), kept within 0 … 4,294,967,295 (NaN
// gives 0).
std::uint32_t physical_extent(float logical, float scale);

// The pixels a window-sampling probe reads back: the requested rectangle, or the centre 3 × 3
// ((width / 2) − 1, (height / 2) − 1); the client area must be at least 8 × 8 and the sample must
// lie inside it.
core::Result<image::PixelRect> window_sample_rect(std::uint32_t client_width, std::uint32_t client_height,
                                                  std::optional<image::PixelRect> requested);
// The same for a pin window, always the centre 3 × 3.
core::Result<image::PixelRect> pin_window_sample_rect(std::uint32_t client_width, std::uint32_t client_height);

struct SecondScreen {
    std::size_t index = 0;
    core::Point<std::int64_t> centre;
    friend bool operator==(const SecondScreen&, const SecondScreen&) = default;
};

// The first screen, counting from 0, other than the one under the point (half-open edges; a point
// on no screen has none under it), with its centre (x + width / 2, y + height / 2).
core::Result<SecondScreen> second_screen(std::span<const core::DesktopRect> screens, core::Point<std::int32_t> point);

struct ClientSizeFacts {
    std::uint32_t client_width = 0, client_height = 0;  // physical, as the window system reads it
    float logical_width = 0, logical_height = 0;
    float scale = 1;
    std::optional<core::SizeF> expected_logical;
    std::uint64_t sequence = 0, expected_sequence = 0;
    bool active_and_foreground = false;
};

// The client size equals logical size × scale within one pixel each way, the logical size the
// expected one (when given) within one pixel, the view's sequence the given one, and the window
// is active and in the foreground.
bool client_size_matches(const ClientSizeFacts& facts);

}  // namespace brivanta::capture
