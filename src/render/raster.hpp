#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::render {

using image::BgraImage;
using image::BgraColour;
using image::PixelRect;

// Largest region one composition may produce (and the most pixels of any image source).
inline constexpr std::uint64_t kComposePixelBudget = 32'000'000;

// Rendering failures are internal (Chinese-only) texts that travel up to the window or command
// that shows them.
core::Error render_error(core::ErrorKind kind, const std::string& zh);

// A transparent black image of the rectangle's size.
BgraImage new_bgra_image(const PixelRect& rect);

// The part `rect` of `image`, which shows the canvas rectangle `shown` (`rect` lies inside it).
BgraImage copy_canvas_region(const BgraImage& image, const PixelRect& shown, const PixelRect& rect);

// Source-over on straight alpha with weight `w` (the source's effective alpha).
void blend_bgra_pixel(std::uint8_t* target, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                      float w);

// `colour` is 0x00RRGGBB; the coverage is clamped to 0 … 1.
void blend_colour_into_pixel(std::uint8_t* target, std::uint32_t colour, float coverage);

// Moves the target towards a source pixel with weight t, carrying the source's alpha: at t = 1
// the target becomes the source exactly. A result without alpha becomes 0, 0, 0, 0.
void replace_blend_pixel(std::uint8_t* target, const std::uint8_t* source, float t);

// Blends the source over the target where the two canvas rectangles meet.
void blit_bgra_region(BgraImage& target, const PixelRect& target_rect, const BgraImage& source,
                      const PixelRect& source_rect);

// One tile of a tile set: a borrowed pixel buffer whose row stride is the rectangle's width.
struct Tile {
    std::span<const std::uint8_t> pixels;
    PixelRect rect;
};

struct TileSet {
    std::vector<Tile> tiles;
    // Drawn after the tiles, the same way.
    std::optional<Tile> base;
    // Opaque black when absent.
    std::optional<BgraColour> background;
};

// Renders `rect` of the tile canvas: background, then every tile in order (a plain copy, later
// tiles overwrite earlier ones), then the base image.
BgraImage compose_tile_canvas(const TileSet& set, const PixelRect& rect);

// The colour of a tile canvas at a canvas point: the background (opaque black without one) unless
// the floored point lies in a tile or the base image, the last of them winning. Negative or
// non-finite points give the background; a tile shorter than its rectangle answers only for the
// pixels its bytes hold.
BgraColour sample_tiled_image_pixel(const TileSet& set, float x, float y);

struct PlacedImage {
    std::shared_ptr<const BgraImage> image;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

struct LayeredSource {
    std::vector<PlacedImage> images;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    BgraColour background{0, 0, 0, 255};
};

// Composes `rect` of the source; refused when it is empty, leaves the source or exceeds the
// 32,000,000-pixel budget (checked before anything is allocated).
core::Result<BgraImage> compose_source_region(const LayeredSource& source, const PixelRect& rect);

// One separable box-blur pass of radius `radius` over B, G and R, in place; alpha is unchanged.
// O(width × height) whatever the radius.
void box_blur_bgra(BgraImage& image, std::uint32_t radius);

// `passes` passes of `box_blur_bgra`, computed only as far as the pixels of `needed` (image
// coordinates) depend on them: those end up exactly as after the full passes, the others hold
// unspecified values. Blurring for a small region of a larger sample costs that region only.
void box_blur_bgra_passes(BgraImage& image, std::uint32_t radius, std::uint32_t passes, const PixelRect& needed);

// Rounded to the nearest integer (halves away from zero) and clamped to 0 … 255, NaN giving 0,
// without a library call, which blending and coverage loops would otherwise make for every pixel:
// a float widened to double plus 0.5 is exact, and truncation rounds a positive value down.
// Clamping first keeps values too large for `lround` (2^63 and up, infinity) at 255.
inline std::uint8_t round_to_byte(float value) {
    const double clamped = value > 0.0f ? std::min(static_cast<double>(value), 255.0) : 0.0;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(clamped + 0.5));
}

// The coverage of a pixel of white-on-black rasterised text: the largest of B, G and R.
inline std::uint8_t coverage_from_text_pixel(const std::uint8_t* pixel) {
    return std::max(pixel[0], std::max(pixel[1], pixel[2]));
}

// For each coverage level 0 … 255, the pixel that `colour` at level / 255 gives over a
// transparent pixel; text painting looks levels up instead of blending every pixel.
using CoverageRamp = std::array<std::array<std::uint8_t, 4>, 256>;
CoverageRamp coverage_ramp(std::uint32_t colour);

// An outline's coverage from squared distances to the glyphs: for each d, appended in order,
// 255 × clamp((radius + ramp − √d) / ramp, 0, 1) rounded halves away from zero — full up to
// `radius`, none from `radius + ramp` on, linear between (both in the distances' units).
void coverage_from_squared_distances(std::vector<float> squared, float radius, float ramp, std::vector<std::uint8_t>& out);

}  // namespace brivanta::render
