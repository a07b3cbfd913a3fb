/*
 * Reads an image file and returns either its full decode or, for a PNG too large to decode, a
 * reduced preview. The choice is made from the header bytes alone, before any pixels are decoded.
 * Cancellation is checked after reading and again before returning, so a finished result is
 * dropped if the caller has cancelled.
 */
#include "viewer/open_image.hpp"

#include <algorithm>

#include "image/byte_order.hpp"
#include "image/decode/entries.hpp"
#include "image/decode/input.hpp"

namespace brivanta::viewer {

namespace {

// Both limits matter: a 2048 × 2048 preview would have 4,194,304 pixels, more than this cap.
constexpr std::uint64_t kPreviewPixelCap = 4'000'000;
constexpr std::uint32_t kPreviewSideLimit = 2048;

} // namespace

bool is_large_png(std::span<const std::uint8_t> bytes) {
    constexpr std::uint8_t kHead[16] = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The two sizes end at byte 24, so shorter input is refused before they are read.
    if (bytes.size() < 24 || !std::equal(std::begin(kHead), std::end(kHead), bytes.begin())) return false;
    const std::uint64_t width = image::read_be32(bytes, 16);
    const std::uint64_t height = image::read_be32(bytes, 20);
    // Sizes exactly at a limit are decoded normally: 8000 × 4000 is 32,000,000 pixels and not
    // large, 8001 × 4000 is.
    return width > image::kMaxDecodedSide || height > image::kMaxDecodedSide ||
           width * height > image::kMaxDecodedPixels;
}

core::Result<ViewerImage> open_viewer_image(const std::filesystem::path& path,
                                            std::uint64_t output_budget,
                                            std::uint64_t resident_bytes,
                                            const core::CancelToken& cancel) {
    BRIVANTA_TRY(auto bytes,
                 image::read_image_file_within(path, cancel, resident_bytes, image::kDecodeCeiling));
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    ViewerImage result;
    if (!is_large_png(bytes)) {
        BRIVANTA_TRY(result, image::decode_image_bytes_shared(bytes, bytes.capacity(),
                                                               {.output_budget = output_budget,
                                                                .resident_bytes = resident_bytes},
                                                               cancel));
    } else {
        // Must be taken before `bytes` is moved into the preview.
        const std::uint64_t length = bytes.size();
        BRIVANTA_TRY(auto preview,
                     image::build_png_preview(std::move(bytes), resident_bytes,
                                              std::min(output_budget / 4, kPreviewPixelCap),
                                              kPreviewSideLimit, cancel));
        result = ViewerPngPreview{std::move(preview), length};
    }
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    return result;
}

} // namespace brivanta::viewer
