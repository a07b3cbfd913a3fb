/*
 * Cuts a small patch of the source around the pointer, locates the pointer's pixel inside it and
 * packs that pixel's colour. The patch is smaller than its full side only when the source is.
 */
#include "render/magnifier.hpp"

#include <algorithm>

namespace brivanta::render {

namespace {

constexpr std::uint32_t kPatchSide = 24;

}  // namespace

std::optional<MagnifierPatch> sample_magnifier_patch(const TileSet& source, std::uint32_t width,
                                                     std::uint32_t height, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width || static_cast<std::uint32_t>(y) >= height)
        return std::nullopt;
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    const std::uint32_t pw = std::min(width, kPatchSide), ph = std::min(height, kPatchSide);
    // Puts the pointer at index 12 and slides the patch back inside at the edges: with width 100
    // and x = 95, min(83, 76) gives 76, so pixel_x is 19. As pw is at most width, width - pw
    // cannot wrap.
    const std::uint32_t px = std::min(ux > 12 ? ux - 12 : 0, width - pw);
    const std::uint32_t py = std::min(uy > 12 ? uy - 12 : 0, height - ph);
    MagnifierPatch patch;
    patch.image = compose_tile_canvas(source, {px, py, pw, ph});
    if (patch.image.width != pw || patch.image.height != ph || !patch.image.has_consistent_size())
        return std::nullopt;
    patch.pixel_x = ux - px;
    patch.pixel_y = uy - py;
    const std::uint8_t* p = patch.image.pixels.data() + (static_cast<std::size_t>(patch.pixel_y) * pw + patch.pixel_x) * 4;
    patch.colour = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    return patch;
}

}  // namespace brivanta::render
