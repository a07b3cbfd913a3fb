/*
 * Chooses the encoder from the target's extension alone. PNG goes to its own saver; the other
 * formats are encoded in memory before the atomic write starts, so a failed encoding leaves an
 * existing target as it was.
 */
#include "image/save_by_extension.hpp"

#include <optional>
#include <string>

#include "core/ascii.hpp"
#include "core/file_io/atomic_write.hpp"
#include "image/codecs/image_encoding.hpp"
#include "image/png/save.hpp"

namespace brivanta::image {

namespace {

// extension() includes the dot, so it is erased before comparing: "a.PNG" gives "png".
std::optional<ImageFormat> format_for_extension(const std::filesystem::path& target) {
    std::string extension = core::ascii_lower(target.extension().string());
    if (extension.empty()) return std::nullopt;
    extension.erase(0, 1);
    if (extension == "png") return ImageFormat::Png;
    if (extension == "jpg" || extension == "jpeg") return ImageFormat::Jpeg;
    if (extension == "bmp") return ImageFormat::Bmp;
    if (extension == "webp") return ImageFormat::WebpLossless;
    return std::nullopt;
}

}  // namespace

core::Result<void> save_image_by_extension(BgraImage image, const std::filesystem::path& target) {
    // This local is destroyed on every return, the refusal included, whereas a by-value parameter
    // may live until the end of the caller's full expression.
    const BgraImage owned = std::move(image);
    const auto format = format_for_extension(target);
    if (!format) {
        return core::Error::bad_input({"支持 PNG、JPG/JPEG、BMP 或无损 WebP，请保留正确扩展名",
                                       "Use a .png, .jpg/.jpeg, .bmp or lossless .webp extension"});
    }
    if (*format == ImageFormat::Png) return save_png_file(owned.width, owned.height, owned.pixels, target);
    ImageEncoding encoding;
    encoding.format = *format;
    encoding.jpeg_quality = 90;
    BRIVANTA_TRY(auto bytes, encode_image_by_format(owned, encoding, {}));
    return core::write_file_atomically(bytes, target, {.replace = core::ReplaceExisting::Allow});
}

}  // namespace brivanta::image
