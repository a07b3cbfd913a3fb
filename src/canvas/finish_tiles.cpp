/*
 * Splits a rounded content area into its corner squares and turns rendered BGRA tiles into window
 * images.
 */
#include "canvas/finish_tiles.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace brivanta::canvas {

std::vector<image::PixelRect> finish_corner_squares(std::uint32_t width, std::uint32_t height, double radius) {
    const double up = std::ceil(radius);
    // NaN is singled out because clamp would pass it through and its conversion to an integer is
    // undefined. A negative radius becomes 0.
    const std::uint32_t r =
        std::isnan(up) ? 0 : static_cast<std::uint32_t>(std::clamp(up, 0.0, 4'294'967'295.0));
    // Width 5 and radius 4 give a left square of min(3, 4) = 3 and a right one of min(2, 4) = 2,
    // which fill the side exactly.
    const std::uint32_t cl = std::min(width - width / 2, r);
    const std::uint32_t ct = std::min(height - height / 2, r);
    const std::uint32_t cr = std::min(width - cl, r);
    const std::uint32_t cb = std::min(height - ct, r);
    const image::PixelRect all[] = {{0, 0, cl, ct}, {width - cr, 0, cr, ct}, {width - cr, height - cb, cr, cb},
                                    {0, height - cb, cl, cb}};
    std::vector<image::PixelRect> squares;
    for (const auto& square : all)
        if (square.width > 0 && square.height > 0) squares.push_back(square);
    return squares;
}

core::Result<std::optional<FinishTile>> upload_bgra_tile(const image::PixelRect& rect, const image::BgraImage& tile,
                                                         FinishTileKind kind) {
    bool visible = false;
    // Alpha is the fourth byte of each pixel. This scan precedes the size check, so a fully
    // transparent tile yields none even when its size is inconsistent.
    for (std::size_t i = 3; i < tile.pixels.size(); i += 4)
        if (tile.pixels[i] > 0) {
            visible = true;
            break;
        }
    if (!visible) return std::optional<FinishTile>{};
    if (!tile.has_consistent_size())
        return std::unexpected(core::Error::internal("选区边带像素尺寸无效"));
    return FinishTile{ui::RenderImage::create({std::make_shared<const image::BgraImage>(tile)}), rect, kind};
}

}  // namespace brivanta::canvas
