#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::text {

// How a canvas keeps its pixels; rows are packed top to bottom.
enum class CanvasFormat {
    // One coverage byte a pixel (0 … 255): only the ink's alpha counts.
    coverage,
    // B, G, R, 255 a pixel, like a screen: glyph edges may be antialiased per colour channel, so
    // coverage read from it takes the strongest channel of light ink over dark.
    screen,
    // B, G, R, A a pixel, straight alpha.
    bgra,
};

// The Qt image behind a canvas; text/'s own files reach it through `pixels()`.
struct CanvasPixels;

// Pixels that text is drawn into with a TextPainter (text/painter.hpp).
class GlyphCanvas {
public:
    // None when no buffer of that size can be had (or a side exceeds 2^31 − 1).
    static std::optional<GlyphCanvas> create(std::uint32_t width, std::uint32_t height,
                                             CanvasFormat format);
    GlyphCanvas(GlyphCanvas&&) noexcept;
    GlyphCanvas& operator=(GlyphCanvas&&) noexcept;
    ~GlyphCanvas();

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t bytes_per_pixel() const { return format_ == CanvasFormat::coverage ? 1 : 4; }

    // Sets every pixel (a coverage canvas keeps the colour's alpha).
    void fill(image::BgraColour colour);
    // Row `y` (< height), width × bytes_per_pixel bytes.
    std::span<const std::uint8_t> row(std::uint32_t y) const;
    // The pixels as an image; for the screen and bgra formats only.
    image::BgraImage to_image() const;

    CanvasPixels& pixels() { return *pixels_; }

private:
    GlyphCanvas(std::unique_ptr<CanvasPixels> pixels, std::uint32_t width, std::uint32_t height,
                CanvasFormat format);

    std::unique_ptr<CanvasPixels> pixels_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    CanvasFormat format_ = CanvasFormat::coverage;
};

} // namespace brivanta::text
