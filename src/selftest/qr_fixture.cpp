/*
 * Turns payloads into QR images for tests: libqrencode makes the code, `modules_of` copies it into
 * a `QrModules`, and `draw_qr` paints that matrix with `fill_rect`. The library's own objects stay
 * inside the encoding functions, held by smart pointers that use the library's free functions. A
 * failure comes back as a matrix of size 0 or an empty list, not as an error, so a caller has to
 * look at the size. The library must be loaded before its function table is used.
 */
#include "selftest/qr_fixture.hpp"

#include <memory>
#include <random>

#include "barcode/qrencode_library.hpp"

namespace brivanta::selftest {

image::BgraImage blank_image(std::uint32_t width, std::uint32_t height, Bgra fill) {
    image::BgraImage image{{}, 0, width, height};
    // The cast comes first so that the product is computed in `size_t`. Rows follow each other
    // without padding, which the index in `fill_rect` relies on.
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    fill_rect(image, 0, 0, width, height, fill);
    return image;
}

// Clips at the right and bottom edges only, since the coordinates are unsigned: in an image 100
// wide, x = 95 with width 10 paints columns 95 to 99. The sums `x + width` and `y + height` must
// fit in 32 bits.
void fill_rect(image::BgraImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
               std::uint32_t height, Bgra colour) {
    for (std::uint32_t row = y; row < y + height && row < image.height; ++row) {
        for (std::uint32_t column = x; column < x + width && column < image.width; ++column) {
            // Four bytes per pixel: in an image 10 wide, column 3 of row 2 starts at byte (2 * 10
            // + 3) * 4 = 92.
            const std::size_t at = (static_cast<std::size_t>(row) * image.width + column) * 4;
            for (std::size_t c = 0; c < 4; ++c)
                image.pixels[at + c] = colour[c];
        }
    }
}

void paint_text_lines(image::BgraImage& image, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto below = [&random](std::uint32_t n) {
        return static_cast<std::uint32_t>(random() % n);
    };
    // A stroke starts at most 3 rows below `line` and is at most 13 rows high, so it ends before
    // `line + 16` and leaves at least 8 clear rows before the next line. At the bottom of the
    // image `fill_rect` cuts off what does not fit.
    for (std::uint32_t line = 20; line + 14 < image.height; line += 24) {
        // The step is 3 to 11 pixels and a stroke 1 to 3 wide, so neighbours may touch but do not
        // overlap.
        for (std::uint32_t x = 20; x + 28 < image.width; x += 3 + below(9)) {
            fill_rect(image, x, line + below(4), 1 + below(3), 6 + below(8), kBlack);
        }
    }
}

namespace {

QRencodeMode qrencode_mode(QrMode mode) {
    switch (mode) {
    case QrMode::Numeric:
        return QR_MODE_NUM;
    case QrMode::Byte:
        return QR_MODE_8;
    case QrMode::Kanji:
        return QR_MODE_KANJI;
    case QrMode::Eci:
        return QR_MODE_ECI;
    }
    // Reached only by a value outside the enumerators.
    return QR_MODE_8;
}

// Copies the modules, so the result stays valid after the caller's `QRcode` is freed.
QrModules modules_of(const QRcode& code) {
    const auto size = static_cast<std::uint32_t>(code.width);
    std::vector<bool> dark(static_cast<std::size_t>(size) * size);
    // Bit 0 of each of libqrencode's module bytes is the module's colour.
    for (std::size_t i = 0; i < dark.size(); ++i)
        dark[i] = (code.data[i] & 1) != 0;
    return QrModules(size, std::move(dark));
}

} // namespace

QrModules encode_qr_segments(const std::vector<QrSegment>& segments) {
    // Without the library no code is made, as when it refuses the data.
    if (!barcode::load_qrencode()) return QrModules(0, {});
    const auto& qrencode = barcode::qrencode();
    // Version 0 lets libqrencode pick the smallest version that holds the data.
    const std::unique_ptr<QRinput, decltype(&QRinput_free)> input(qrencode.QRinput_new2(0, QR_ECLEVEL_M),
                                                                  qrencode.QRinput_free);
    if (!input) return QrModules(0, {});
    // Segments enter the bit stream in list order, so an `Eci` entry must stand before the bytes
    // it applies to. The first one refused drops the whole code.
    for (const auto& segment : segments) {
        // An `Eci` segment passes only its number; its `data` is not read.
        const int status =
            segment.mode == QrMode::Eci
                ? qrencode.QRinput_appendECIheader(input.get(), segment.eci)
                : qrencode.QRinput_append(input.get(), qrencode_mode(segment.mode),
                                          static_cast<int>(segment.data.size()),
                                          reinterpret_cast<const unsigned char*>(segment.data.data()));
        if (status != 0) return QrModules(0, {});
    }
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(qrencode.QRcode_encodeInput(input.get()),
                                                               qrencode.QRcode_free);
    if (!code) return QrModules(0, {});
    return modules_of(*code);
}

QrModules encode_qr(const std::string& payload) {
    return encode_qr_segments({{QrMode::Byte, payload}});
}

std::vector<QrModules> encode_qr_structured(const std::string& payload, int version) {
    if (!barcode::load_qrencode()) return {};
    const auto& qrencode = barcode::qrencode();
    // Freeing the list frees its codes too, so the modules are copied out before the function
    // returns. The length is passed explicitly, which keeps zero bytes in the payload.
    const std::unique_ptr<QRcode_List, decltype(&QRcode_List_free)> list(
        qrencode.QRcode_encodeDataStructured(static_cast<int>(payload.size()),
                                             reinterpret_cast<const unsigned char*>(payload.data()),
                                             version, QR_ECLEVEL_M),
        qrencode.QRcode_List_free);
    std::vector<QrModules> codes;
    // A null list skips the loop and gives the empty result.
    for (const QRcode_List* entry = list.get(); entry; entry = entry->next)
        codes.push_back(modules_of(*entry->code));
    return codes;
}

std::uint32_t draw_qr(image::BgraImage& image, const QrModules& modules, std::uint32_t x,
                      std::uint32_t y, std::uint32_t module, Bgra dark, Bgra light) {
    // A code of 21 modules at 4 pixels has side 84 and quiet zone 16, so the light square below is
    // 116 pixels wide.
    const std::uint32_t side = modules.size() * module;
    const std::uint32_t quiet = 4 * module;
    // Near the left or top edge the start is held at 0, because the unsigned subtraction would
    // wrap. This must come before the dark modules, which it would otherwise paint over.
    fill_rect(image, x >= quiet ? x - quiet : 0, y >= quiet ? y - quiet : 0, side + 2 * quiet,
              side + 2 * quiet, light);
    for (std::uint32_t row = 0; row < modules.size(); ++row) {
        for (std::uint32_t column = 0; column < modules.size(); ++column) {
            // Light modules need no painting; the background already has their colour.
            if (modules.dark(column, row))
                fill_rect(image, x + column * module, y + row * module, module, module, dark);
        }
    }
    return side;
}

std::uint32_t draw_qr(image::BgraImage& image, const std::string& payload, std::uint32_t x,
                      std::uint32_t y, std::uint32_t module, Bgra dark, Bgra light) {
    return draw_qr(image, encode_qr(payload), x, y, module, dark, light);
}

} // namespace brivanta::selftest
