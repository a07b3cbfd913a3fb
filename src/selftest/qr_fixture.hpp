#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/bgra_image.hpp"

namespace brivanta::selftest {

// Known QR images for the QR reader's tests and benchmarks, drawn from codes that libqrencode
// makes, so that what the reader must find is known exactly.

using Bgra = std::array<std::uint8_t, 4>;
inline constexpr Bgra kBlack{0, 0, 0, 255};
inline constexpr Bgra kWhite{255, 255, 255, 255};
inline constexpr Bgra kClear{0, 0, 0, 0};

// A `width` × `height` image of one colour.
image::BgraImage blank_image(std::uint32_t width, std::uint32_t height, Bgra fill);

// Paints the rectangle with its top-left corner at (x, y), clipped to the image.
void fill_rect(image::BgraImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
               std::uint32_t height, Bgra colour);

// Rows of small dark strokes over the whole image, like lines of text on a screen, from a fixed
// seed: ink that a QR finder search must look through.
void paint_text_lines(image::BgraImage& image, std::uint32_t seed);

// The modules of one QR code, `size()` × `size()`, without the quiet zone.
class QrModules {
public:
    QrModules(std::uint32_t size, std::vector<bool> dark) : size_(size), dark_(std::move(dark)) {}

    std::uint32_t size() const { return size_; }
    bool dark(std::uint32_t x, std::uint32_t y) const {
        return dark_[static_cast<std::size_t>(y) * size_ + x];
    }

private:
    std::uint32_t size_;
    std::vector<bool> dark_; // row by row
};

// The modes of a QR bit stream's segments that the fixtures write. `Eci` is the ECI designator:
// it holds no characters and switches the interpretation of the byte segments after it.
enum class QrMode { Numeric, Byte, Kanji, Eci };

struct QrSegment {
    QrMode mode = QrMode::Byte;
    // The characters as bytes: digits for `Numeric`, Shift-JIS double bytes for `Kanji`, empty
    // for `Eci`.
    std::string data;
    // The ECI assignment number of an `Eci` segment.
    std::uint32_t eci = 0;
};

// The segments in this order with error-correction level M, in the smallest version that holds
// them. Empty (size 0) when libqrencode refuses them, e.g. `Kanji` data that is not Shift-JIS.
QrModules encode_qr_segments(const std::vector<QrSegment>& segments);

// `payload` as one 8-bit byte segment without an ECI designator.
QrModules encode_qr(const std::string& payload);

// `payload` split over as many structured-append codes of `version` (1–40) as it needs, in
// sequence order; empty when libqrencode refuses it.
std::vector<QrModules> encode_qr_structured(const std::string& payload, int version);

// Draws the code with its top-left module at (x, y), every module `module` pixels square (pixel
// duplication), with a quiet zone of 4 modules in the light colour around it. Returns the side of
// the code without the quiet zone, in pixels.
std::uint32_t draw_qr(image::BgraImage& image, const QrModules& modules, std::uint32_t x,
                      std::uint32_t y, std::uint32_t module, Bgra dark = kBlack,
                      Bgra light = kWhite);

// Draws `encode_qr(payload)` as above.
std::uint32_t draw_qr(image::BgraImage& image, const std::string& payload, std::uint32_t x,
                      std::uint32_t y, std::uint32_t module, Bgra dark = kBlack,
                      Bgra light = kWhite);

} // namespace brivanta::selftest
