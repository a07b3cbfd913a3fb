#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "platform/types.hpp"

// The arithmetic of a pin's drop shadow: how far it reaches at a DPI, where its four edge windows
// go around the content, the glow's alpha at a point and the pixels of one edge. No windows here;
// `pin_shadow` puts the result on screen.
namespace brivanta::pin_window {

using platform::PhysicalRect;

// Pixel memory of all edges of one shadow together, and of any single edge.
inline constexpr std::uint64_t kPinShadowByteBudget = 8'000'000;
// The glow's alpha at the content edge of a fully opaque pin.
inline constexpr std::uint32_t kPinShadowPeakAlpha = 92;
// The glow while the pin is locked (amber) and while its window is active (blue), 0xRRGGBB.
inline constexpr std::uint32_t kPinShadowLockedColour = 0xDC8728;
inline constexpr std::uint32_t kPinShadowActiveColour = 0x4691CD;

enum class ShadowEdge : std::uint8_t { top = 0, bottom = 1, left = 2, right = 3 };
inline constexpr std::array<ShadowEdge, 4> kShadowEdges = {ShadowEdge::top, ShadowEdge::bottom, ShadowEdge::left,
                                                           ShadowEdge::right};
std::string_view shadow_edge_name(ShadowEdge edge);

// How far the shadow reaches beyond the content: ceil(dpi × 10 / 96) pixels.
std::int32_t pin_shadow_extent(std::uint32_t dpi);

// The visible content inside the pin's finish frame, in the pin window's own coordinates.
struct ShadowOutline {
    double x = 0, y = 0, width = 0, height = 0, radius = 0;
};

// A rounded rectangle in screen pixels: centre, half sizes, corner radius.
struct ShadowRoundedShape {
    double centre_x = 0, centre_y = 0, half_width = 0, half_height = 0, radius = 0;
};

// What the shadow surrounds, in screen pixels: the content rectangle, how far the top and bottom
// edges reach into it to cover rounded corners (C), and the exact rounded outline when the
// pixels must follow one.
struct ShadowContent {
    PhysicalRect rect;
    std::int32_t corner = 0;
    std::optional<ShadowRoundedShape> shape;
};

// The content for a window at `window_rect` (screen pixels) with an optional outline.
core::Result<ShadowContent> shadow_content(const PhysicalRect& window_rect, const std::optional<ShadowOutline>& outline);

// The four edge rectangles (top, bottom, left, right), each clipped to the virtual desktop; none
// for an absent edge. `bytes` is the pixel memory of the kept edges.
struct ShadowEdgePlan {
    std::array<std::optional<PhysicalRect>, 4> edges;
    std::uint64_t bytes = 0;
};
core::Result<ShadowEdgePlan> plan_shadow_edges(bool enabled, const ShadowContent& content, std::int32_t extent,
                                               const PhysicalRect& desktop);

// Amber while locked, else blue while active, else the theme's colour.
std::uint32_t shadow_glow_colour(bool locked, bool active, std::uint32_t theme_colour);

// The glow's alpha at the point (px, py) (screen pixels, a pixel's centre).
std::uint8_t shadow_alpha_at(double px, double py, const ShadowContent& content, std::int32_t extent,
                             std::uint8_t owner_alpha);

// The premultiplied B, G, R, A pixels of one edge rectangle in `colour` (0xRRGGBB).
std::vector<std::uint8_t> render_shadow_edge(const PhysicalRect& edge, const ShadowContent& content,
                                             std::int32_t extent, std::uint8_t owner_alpha, std::uint32_t colour);

// What an edge was last drawn and uploaded for. The rectangles and the shape are kept relative to
// the content's top-left corner, since the pixels depend on nothing else: a pin that only moves
// keeps every key, and its edges are moved rather than drawn again.
struct ShadowPartKey {
    std::optional<std::array<double, 5>> shape;  // centre x, y, half width, height, radius
    PhysicalRect content;                        // at (0, 0)
    PhysicalRect part;                           // relative to the content
    std::uint32_t dpi = 0;
    std::uint32_t colour = 0;
    std::uint8_t alpha = 0;
};
ShadowPartKey shadow_part_key(const ShadowContent& content, const PhysicalRect& part, std::uint32_t dpi,
                              std::uint32_t colour, std::uint8_t alpha);
// Equal numbers, and shapes both absent or both present with identical bytes.
bool shadow_part_key_equals(const ShadowPartKey& a, const ShadowPartKey& b);

}  // namespace brivanta::pin_window
