#include "image/decoders/png.hpp"

#include <cstring>
#include <memory>

#include <png.h>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "PNG";
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Frees libpng's read state on every way out (it frees itself after a finished read, and freeing
// again does nothing).
struct PngImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};

bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

// The file's own samples, from the format libpng reports before any transform is asked for.
SourceColorType color_type_of(png_uint_32 format) {
    const bool colour = (format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool alpha = (format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if ((format & PNG_FORMAT_FLAG_LINEAR) != 0) {
        if (colour) return alpha ? SourceColorType::Rgba16 : SourceColorType::Rgb16;
        return alpha ? SourceColorType::La16 : SourceColorType::L16;
    }
    if (colour) return alpha ? SourceColorType::Rgba8 : SourceColorType::Rgb8;
    return alpha ? SourceColorType::La8 : SourceColorType::L8;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    const std::unique_ptr<png_image, PngImageFree> owner(&info);
    if (!png_image_begin_read_from_memory(&info, bytes.data(), bytes.size())) return decoding_failed(kFormat, info.message);
    const DecoderHeader header{info.width, info.height, color_type_of(info.format)};
    info.format = PNG_FORMAT_BGRA;
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    if (cancel.is_cancelled()) return image_reading_cancelled();
    if (!png_image_finish_read(&info, nullptr, image.pixels.data(), 0, nullptr)) return decoding_failed(kFormat, info.message);
    return image;
}

}  // namespace

constinit const DecoderEntry kPngDecoder{kFormat, ImageSourceFormat::Png, sniff, decode};

}  // namespace brivanta::image
