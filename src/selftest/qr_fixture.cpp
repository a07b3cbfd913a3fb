#include "selftest/qr_fixture.hpp"

#include <memory>

#include <qrencode.h>

namespace brivanta::selftest {

image::BgraImage blank_image(std::uint32_t width, std::uint32_t height, Bgra fill) {
    image::BgraImage image{{}, 0, width, height};
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    fill_rect(image, 0, 0, width, height, fill);
    return image;
}

void fill_rect(image::BgraImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
               std::uint32_t height, Bgra colour) {
    for (std::uint32_t row = y; row < y + height && row < image.height; ++row) {
        for (std::uint32_t column = x; column < x + width && column < image.width; ++column) {
            const std::size_t at = (static_cast<std::size_t>(row) * image.width + column) * 4;
            for (std::size_t c = 0; c < 4; ++c)
                image.pixels[at + c] = colour[c];
        }
    }
}

QrModules encode_qr(const std::string& payload) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(payload.size()),
                          reinterpret_cast<const unsigned char*>(payload.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    const auto size = static_cast<std::uint32_t>(code->width);
    std::vector<bool> dark(static_cast<std::size_t>(size) * size);
    // Bit 0 of each of libqrencode's module bytes is the module's colour.
    for (std::size_t i = 0; i < dark.size(); ++i)
        dark[i] = (code->data[i] & 1) != 0;
    return QrModules(size, std::move(dark));
}

std::uint32_t draw_qr(image::BgraImage& image, const std::string& payload, std::uint32_t x,
                      std::uint32_t y, std::uint32_t module, Bgra dark, Bgra light) {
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

} // namespace brivanta::selftest
