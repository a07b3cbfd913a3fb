#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "ui/render_image.hpp"

// The pieces the live selection-finish preview is shown as: the content's rounded corners and the
// upload of one rendered tile as a window image.
namespace brivanta::canvas {

enum class FinishTileKind : std::uint8_t { shadow_ring = 0, content_corner = 1, border_ring = 2 };

struct FinishTile {
    ui::RenderImage image{};
    image::PixelRect rect{};  // relative to the output's top-left
    FinishTileKind kind = FinishTileKind::shadow_ring;
};

// The corner squares of a width × height content with this radius, in the order top-left,
// top-right, bottom-right, bottom-left; the left and top ones take at most half the side rounded
// up, the right and bottom ones what is left, so they tile without overlap. Empty squares are left
// out.
std::vector<image::PixelRect> finish_corner_squares(std::uint32_t width, std::uint32_t height, double radius);

// The tile as a window image; none when no pixel has an alpha above 0 (nothing to show).
core::Result<std::optional<FinishTile>> upload_bgra_tile(const image::PixelRect& rect, const image::BgraImage& tile,
                                                         FinishTileKind kind);

}  // namespace brivanta::canvas
