/*
 * Prepares a BGRA selection for sending in stages that share one working copy, so the caller's
 * image stays untouched. A single pass flattens transparency and sums luminance; the total then
 * decides on inversion, and only after that is the copy shrunk and encoded. The order matters
 * because luminance has to be measured on the colours as they look over white. Cancellation is
 * checked between stages and during the pixel pass.
 */
#include "formula/formula_picture.hpp"

#include <algorithm>
#include <cmath>

#include "image/png/writer.hpp"
#include "image/resize.hpp"

namespace brivanta::formula {
namespace {

constexpr std::uint64_t kMaxPixels = 16'000'000;
constexpr double kMaxSide = 2048;
constexpr double kSentPixels = 1'600'000;
constexpr std::size_t kMaxPngBytes = 8'388'608;
constexpr std::uint64_t kCancelEveryPixels = 4096;

core::Error invalid_area() {
    return core::Error::bad_input({"公式选区无效或过大，请缩小选区后重试",
                                   "The formula area is invalid or too large; select a smaller area"});
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> formula_picture_size(std::uint32_t width, std::uint32_t height) {
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    // The longest side and the pixel count each give a factor and the smaller wins: 4000×1000 gets
    // 0.512 from its side and 0.632 from its count, so it becomes 2048×512. The 1.0 keeps small
    // selections from being enlarged. Both lengths must be above zero, as they divide here.
    const double scale = std::min({kMaxSide / std::max(width, height), std::sqrt(kSentPixels / pixels), 1.0});
    if (scale >= 1) return {width, height};
    const auto side = [scale](std::uint32_t length) {
        // A very thin selection would otherwise round down to nothing: 16000×1 scales by 0.128,
        // and its height of 0.128 is raised to 1.
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(length * scale)));
    };
    return {side(width), side(height)};
}

core::Result<std::vector<std::uint8_t>> formula_picture_png(const image::BgraImage& selection,
                                                            const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(cancel.check());
    // Widened before multiplying, so two large 32-bit sides cannot wrap round to a small count and
    // slip under the limit.
    const std::uint64_t n = static_cast<std::uint64_t>(selection.width) * selection.height;
    if (n < 1 || n > kMaxPixels || !selection.has_consistent_size()) return invalid_area();

    // Opaque pixels over white; their luminance decides whether the writing is light on dark.
    image::BgraImage flat;
    flat.width = selection.width;
    flat.height = selection.height;
    flat.pixels.resize(selection.pixels.size());
    std::uint64_t luminance = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (i % kCancelEveryPixels == 0) BRIVANTA_TRY_VOID(cancel.check());
        const std::uint8_t* from = &selection.pixels[i * 4];
        std::uint8_t* to = &flat.pixels[i * 4];
        const std::uint32_t alpha = from[3];
        for (int c = 0; c < 3; ++c) {
            // Adding 127 before dividing rounds to the nearest value: colour 10 at alpha 100 gives
            // 40525 / 255 = 158.9, stored as 159.
            to[c] = static_cast<std::uint8_t>((from[c] * alpha + (255 - alpha) * 255 + 127) / 255);
        }
        to[3] = 255;
        // Bytes run blue, green, red, so index 2 takes the red weight. The weights add up to 1000,
        // which keeps each pixel's share within 0 to 255.
        luminance += (299u * to[2] + 587u * to[1] + 114u * to[0]) / 1000u;
    }
    // Comparing the sum with n * 127 avoids a division: three black pixels and a white one total
    // 255, below 508, and are inverted. Alpha bytes are skipped so the picture stays opaque.
    if (luminance < n * 127) {
        for (std::size_t i = 0; i < flat.pixels.size(); ++i) {
            if (i % 4 != 3) flat.pixels[i] = static_cast<std::uint8_t>(255 - flat.pixels[i]);
        }
    }

    BRIVANTA_TRY_VOID(cancel.check());
    const auto [width, height] = formula_picture_size(flat.width, flat.height);
    if (width != flat.width || height != flat.height) {
        auto resized = image::resize_bgra_image(flat, width, height, true,
                                                image::ImageLimits{kMaxPixels, 65'535}, cancel);
        if (!resized) {
            // Cancellation has to reach the caller as itself; every other resize failure is
            // reported as an invalid image.
            if (core::is_cancelled_error(resized.error())) return resized.error();
            return core::Error::bad_input({"公式图片无效", "Invalid formula image"});
        }
        flat = std::move(*resized);
    }

    BRIVANTA_TRY_VOID(cancel.check());
    std::vector<std::uint8_t> png;
    if (!image::encode_png_image(flat.width, flat.height, flat.pixels, png, image::PngPreset::Level6)) {
        return core::Error::io({"公式图片编码失败", "Failed to encode the formula image"});
    }
    BRIVANTA_TRY_VOID(cancel.check());
    if (png.size() > kMaxPngBytes) {
        return core::Error::budget({"公式图片过大，请缩小选区", "The formula image is too large; select a smaller area"});
    }
    return png;
}

}  // namespace brivanta::formula
