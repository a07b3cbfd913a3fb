/*
 * Keeps text pixels in a Qt image and hands them out as plain bytes, so callers need no Qt types.
 * A canvas comes from `create`, is filled, drawn into through `pixels()`, then read by row or
 * copied whole.
 */
#include "text/canvas.hpp"

#include <cstring>
#include <limits>

#include "text/qt_objects.hpp"

namespace brivanta::text {

namespace {

QImage::Format qt_format(CanvasFormat format) {
    switch (format) {
    case CanvasFormat::coverage:
        return QImage::Format_Alpha8;
    case CanvasFormat::screen:
        return QImage::Format_RGB32;
    case CanvasFormat::bgra:
        return QImage::Format_ARGB32;
    }
    return QImage::Format_ARGB32;
}

} // namespace

GlyphCanvas::GlyphCanvas(std::unique_ptr<CanvasPixels> pixels, std::uint32_t width,
                         std::uint32_t height, CanvasFormat format)
    : pixels_(std::move(pixels)), width_(width), height_(height), format_(format) {}

// Defaulted here because the header only declares CanvasPixels, and deleting it needs the full
// type. A moved-from canvas keeps its size but has no pixels, so it may only be assigned to or
// destroyed.
GlyphCanvas::GlyphCanvas(GlyphCanvas&&) noexcept = default;
GlyphCanvas& GlyphCanvas::operator=(GlyphCanvas&&) noexcept = default;
GlyphCanvas::~GlyphCanvas() = default;

std::optional<GlyphCanvas> GlyphCanvas::create(std::uint32_t width, std::uint32_t height,
                                               CanvasFormat format) {
    constexpr auto kMaxSide = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    // Checked before the casts to int, where 2^31 would turn negative. A zero side passes here but
    // gives a null image below, hence none.
    if (width > kMaxSide || height > kMaxSide) return std::nullopt;
    auto pixels = std::make_unique<CanvasPixels>(
        QImage(static_cast<int>(width), static_cast<int>(height), qt_format(format)));
    // Qt gives a null image when it cannot have the buffer.
    if (pixels->image.isNull()) return std::nullopt;
    return GlyphCanvas(std::move(pixels), width, height, format);
}

void GlyphCanvas::fill(image::BgraColour colour) {
    if (format_ == CanvasFormat::coverage) {
        // For Alpha8 this overload takes the raw byte to store, not a colour.
        pixels_->image.fill(static_cast<uint>(colour[3]));
        return;
    }
    pixels_->image.fill(QColor(colour[2], colour[1], colour[0], colour[3]));
}

std::span<const std::uint8_t> GlyphCanvas::row(std::uint32_t y) const {
    // Leaves out Qt's padding to 4 bytes: a coverage row 5 wide spans 5 bytes, not 8.
    return {pixels_->image.constScanLine(static_cast<int>(y)),
            std::size_t{width_} * bytes_per_pixel()};
}

image::BgraImage GlyphCanvas::to_image() const {
    image::BgraImage image;
    image.width = width_;
    image.height = height_;
    // Widened first, since 40000 × 40000 × 4 overflows 32 bits.
    image.pixels.resize(std::size_t{width_} * height_ * 4);
    // The 32-bit Qt formats lie in memory as B, G, R, A on little-endian machines.
    for (std::uint32_t y = 0; y < height_; ++y) {
        const auto source = row(y);
        std::memcpy(image.pixels.data() + std::size_t{y} * width_ * 4, source.data(),
                    source.size());
    }
    return image;
}

} // namespace brivanta::text
