#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <qrencode.h>

#include "image/bgra_image.hpp"

namespace brivanta::barcode::testing {

using Bgra = std::array<std::uint8_t, 4>;
inline constexpr Bgra kBlack{0, 0, 0, 255};
inline constexpr Bgra kWhite{255, 255, 255, 255};
inline constexpr Bgra kClear{0, 0, 0, 0};

inline image::BgraImage blank_image(std::uint32_t width, std::uint32_t height, Bgra fill) {
    image::BgraImage image{{}, 0, width, height};
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c)
            image.pixels[i + c] = fill[c];
    }
    return image;
}

inline void fill_rect(image::BgraImage& image, std::uint32_t x, std::uint32_t y,
                      std::uint32_t width, std::uint32_t height, Bgra colour) {
    for (std::uint32_t row = y; row < y + height && row < image.height; ++row) {
        for (std::uint32_t column = x; column < x + width && column < image.width; ++column) {
            const std::size_t at = (static_cast<std::size_t>(row) * image.width + column) * 4;
            for (std::size_t c = 0; c < 4; ++c)
                image.pixels[at + c] = colour[c];
        }
    }
}

// The modules of `payload` encoded in 8-bit mode with error-correction level M, in the smallest
// version that holds it.
struct QrModules {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code{nullptr, &QRcode_free};
    std::uint32_t size() const { return static_cast<std::uint32_t>(code->width); }
    bool dark(std::uint32_t x, std::uint32_t y) const {
        return (code->data[y * size() + x] & 1) != 0;
    }
};

inline QrModules encode_qr(const std::string& payload) {
    QrModules modules;
    modules.code.reset(QRcode_encodeData(static_cast<int>(payload.size()),
                                         reinterpret_cast<const unsigned char*>(payload.data()), 0,
                                         QR_ECLEVEL_M));
    return modules;
}

// Draws the code with its top-left module at (x, y), every module `module` pixels square (pixel
// duplication), with a quiet zone of 4 modules in the light colour around it. Returns the side of
// the code without the quiet zone, in pixels.
inline std::uint32_t draw_qr(image::BgraImage& image, const std::string& payload, std::uint32_t x,
                             std::uint32_t y, std::uint32_t module, Bgra dark = kBlack,
                             Bgra light = kWhite) {
    const QrModules modules = encode_qr(payload);
    const std::uint32_t side = modules.size() * module;
    const std::uint32_t quiet = 4 * module;
    fill_rect(image, x >= quiet ? x - quiet : 0, y >= quiet ? y - quiet : 0, side + 2 * quiet,
              side + 2 * quiet, light);
    for (std::uint32_t row = 0; row < modules.size(); ++row) {
        for (std::uint32_t column = 0; column < modules.size(); ++column) {
            if (modules.dark(column, row))
                fill_rect(image, x + column * module, y + row * module, module, module, dark);
        }
    }
    return side;
}

} // namespace brivanta::barcode::testing
