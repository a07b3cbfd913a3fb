/*
 * Turns a text into a black-on-white picture of its QR code. generate_qr_image checks its
 * arguments, lets encode produce the module grid, tests the picture's size against the limits and
 * only then allocates and paints the pixels, row by row. The encoder library has to be loaded
 * before its function table is used, and encode sees to that first. A failing step returns its
 * error at once, and the smart pointers free the encoder's objects on the way out.
 */
#include "barcode/qr_generation.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>


#include "barcode/qr/encode_error.hpp"
#include "barcode/qrencode_library.hpp"

namespace brivanta::barcode {
namespace {

using QrCodePtr = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

constexpr std::uint32_t kQuietModules = 4;
constexpr std::uint32_t kUtf8Eci = 26;

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// libqrencode reports its refusals through errno.
std::string encoder_error_text(int error) {
    switch (error) {
    case ERANGE:
        return "data too long";
    case EINVAL:
        return "invalid character";
    case ENOMEM:
        return "out of memory";
    default:
        return std::strerror(error);
    }
}

// The length fits an int because the caller has already refused texts above kQrTextLimit. The
// deleters come from the loaded table as well, so loading has to stay ahead of both smart
// pointers.
core::Result<QrCodePtr> encode(std::string_view text) {
    BRIVANTA_TRY_VOID(load_qrencode());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const int size = static_cast<int>(text.size());
    // Cleared so that an error left by some earlier call is not taken for the encoder's. If it is
    // still 0 when no code came back, EINVAL stands in for it.
    errno = 0;
    QrCodePtr code(nullptr, qrencode().QRcode_free);
    if (is_ascii(text)) {
        // The string form picks numeric, alphanumeric and byte segments itself but stops at a NUL;
        // a text holding one goes as one byte segment.
        if (text.find('\0') == std::string_view::npos) {
            // A string_view need not end in a NUL, which the C function relies on; the copy adds
            // one.
            const std::string terminated(text);
            code.reset(qrencode().QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
        } else {
            code.reset(qrencode().QRcode_encodeData(size, bytes, 0, QR_ECLEVEL_M));
        }
    } else {
        // Version 0 lets the encoder take the smallest version that holds the stream.
        const std::unique_ptr<QRinput, decltype(&QRinput_free)> input(
            qrencode().QRinput_new2(0, QR_ECLEVEL_M), qrencode().QRinput_free);
        // A null input or a failed append leaves the code null, so these failures reach the same
        // error return as a refused encoding.
        if (input && qrencode().QRinput_appendECIheader(input.get(), kUtf8Eci) == 0 &&
            qrencode().QRinput_append(input.get(), QR_MODE_8, size, bytes) == 0) {
            code.reset(qrencode().QRcode_encodeInput(input.get()));
        }
    }
    if (!code) {
        return core::Error::bad_input(qr_encode_error_text(encoder_error_text(errno ? errno : EINVAL)));
    }
    return code;
}

}  // namespace

core::Result<image::BgraImage> generate_qr_image(std::string_view text, std::uint32_t module_size,
                                                 const image::ImageLimits& limits,
                                                 const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(cancel.check());
    if (text.empty() || text.size() > kQrTextLimit) {
        const std::string limit = std::to_string(kQrTextLimit);
        return core::Error::bad_input(
            {"二维码内容不能为空，且 UTF-8 编码不能超过 " + limit + " 字节",
             "QR content must be non-empty and at most " + limit + " UTF-8 bytes"});
    }
    if (module_size != 2 && module_size != 4 && module_size != 8 && module_size != 16) {
        return core::Error::bad_input(
            {"二维码模块倍数须为 2、4、8 或 16", "QR module size must be 2, 4, 8 or 16"});
    }
    BRIVANTA_TRY(const QrCodePtr code, encode(text));
    BRIVANTA_TRY_VOID(cancel.check());

    const auto modules = static_cast<std::uint64_t>(code->width);
    // Computed in 64 bits so that the check below sees the true value. A code 21 modules wide at 4
    // pixels a module gives (21 + 8) * 4 = 116 pixels.
    const std::uint64_t side = (modules + 2 * kQuietModules) * module_size;
    if (side > std::numeric_limits<std::uint32_t>::max()) {
        return core::Error::budget({"二维码尺寸溢出", "QR image dimensions overflow"});
    }
    const auto side32 = static_cast<std::uint32_t>(side);
    BRIVANTA_TRY(const std::uint64_t length, image::compute_bgra_length(side32, side32, limits));
    BRIVANTA_TRY_VOID(cancel.check());
    BRIVANTA_TRY(std::vector<std::uint8_t> pixels, image::try_allocate_pixel_buffer(length));

    const std::size_t row_bytes = static_cast<std::size_t>(side32) * 4;
    for (std::uint32_t y = 0; y < side32; ++y) {
        BRIVANTA_TRY_VOID(cancel.check());
        std::uint8_t* row = pixels.data() + y * row_bytes;
        // Sets all four bytes of each pixel to 255, which is opaque white; dark modules later
        // clear the three colour bytes and leave alpha alone.
        std::memset(row, 255, row_bytes);
        const std::uint64_t module_row = y / module_size;
        // Rows of the quiet zone stay white. With 21 modules of 4 pixels these are rows 0 to 15
        // and 100 to 115.
        if (module_row < kQuietModules || module_row >= modules + kQuietModules) continue;
        // Bit 0 of each of the encoder's module bytes is the module's colour.
        const unsigned char* grid = code->data + (module_row - kQuietModules) * modules;
        for (std::uint64_t c = 0; c < modules; ++c) {
            if ((grid[c] & 1) == 0) continue;
            std::uint8_t* pixel = row + (c + kQuietModules) * module_size * 4;
            for (std::uint32_t i = 0; i < module_size; ++i, pixel += 4) {
                pixel[0] = pixel[1] = pixel[2] = 0;
            }
        }
    }
    BRIVANTA_TRY_VOID(cancel.check());
    image::BgraImage image;
    image.pixels = std::move(pixels);
    image.width = side32;
    image.height = side32;
    return image;
}

}  // namespace brivanta::barcode
