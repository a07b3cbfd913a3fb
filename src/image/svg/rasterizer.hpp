#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/svg/prescan.hpp"

namespace brivanta::image {

// How the drawing is placed in the raster: a uniform scale and a centring offset.
struct SvgRasterFit {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t pixel_bytes = 0;
    float scale = 1;
    float tx = 0;
    float ty = 0;
};

// The raster for a drawing of `width` × `height` user units: the requested size, or the drawing's
// size rounded up; the drawing scaled uniformly to fit and centred.
core::Result<SvgRasterFit> fit_svg_raster(double width, double height, std::optional<SvgRasterSize> requested,
                                          std::uint64_t output_budget);

// Premultiplied pixels (cairo's ARGB32: blue, green, red, alpha in memory) to straight BGRA, in
// place, one row at a time.
core::Result<void> unpremultiply_svg_pixels(std::span<std::uint8_t> pixels, std::uint32_t width,
                                            const core::CancelToken& cancel);

// Rasterises an SVG drawing of the supported subset (shapes, paths, groups, symbols, references,
// gradients, clip paths) into straight BGRA, after a byte-level pre-scan, a check of the parsed
// document and every budget. The decode dispatcher serves sources that `looks_like_svg_text`
// accepts with it (no requested size); the image viewer passes its size.
core::Result<DecodedImage> rasterize_svg_file(std::span<const std::uint8_t> source, std::uint64_t resident_bytes,
                                              std::optional<SvgRasterSize> requested, std::uint64_t output_budget,
                                              const core::CancelToken& cancel);

} // namespace brivanta::image
