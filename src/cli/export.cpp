/*
 * Saves an image in the format that the target's extension names. A PNG goes straight from the
 * pixels to its own saver; JPEG, BMP and lossless WebP are encoded in memory first and then
 * written in one atomic step that may replace an existing file.
 */
#include "cli/export.hpp"

#include <optional>
#include <string>

#include "image/file_output.hpp"
#include "image/image_encoding.hpp"
#include "image/png_save.hpp"

namespace brivanta::cli {

namespace {

// Folds ASCII capitals only, so the result does not depend on the locale: "a.JPG" gives ".JPG",
// then "JPG", then "jpg". A name such as ".png" has no extension for std::filesystem and yields
// nothing.
std::optional<image::ImageFormat> format_for_extension(const std::filesystem::path& target) {
    std::string extension = target.extension().string();
    if (extension.empty()) return std::nullopt;
    extension.erase(0, 1);
    for (auto& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (extension == "png") return image::ImageFormat::Png;
    if (extension == "jpg" || extension == "jpeg") return image::ImageFormat::Jpeg;
    if (extension == "bmp") return image::ImageFormat::Bmp;
    if (extension == "webp") return image::ImageFormat::WebpLossless;
    return std::nullopt;
}

}  // namespace

core::Result<void> save_image_by_extension(image::BgraImage image, const std::filesystem::path& target) {
    const image::BgraImage owned = std::move(image);
    const auto format = format_for_extension(target);
    // Tested before any encoding or writing, so an unknown extension leaves the target untouched.
    if (!format) {
        return core::Error::bad_input({"支持 PNG、JPG/JPEG、BMP 或无损 WebP，请保留正确扩展名",
                                       "Use a .png, .jpg/.jpeg, .bmp or lossless .webp extension"});
    }
    if (*format == image::ImageFormat::Png) return image::save_png_file(owned.width, owned.height, owned.pixels, target);
    image::ImageEncoding encoding;
    encoding.format = *format;
    encoding.jpeg_quality = 90;
    BRIVANTA_TRY(auto bytes, image::encode_image_by_format(owned, encoding, {}));
    return image::write_image_file_atomically(bytes, target, image::ReplaceExisting::Allow);
}

}  // namespace brivanta::cli
