/*
 * Maps EXIF orientation numbers to ImageOrientation and tells which of them swap width and height.
 */
#include "image/decode/image_orientation.hpp"

namespace brivanta::image {

std::optional<ImageOrientation> orientation_from_exif(std::uint32_t exif_value) {
    using enum ImageOrientation;
    constexpr ImageOrientation kByExif[] = {
        Unchanged, MirrorHorizontal,  Rotate180,  MirrorVertical,
        Transpose, Rotate90Clockwise, Transverse, Rotate90CounterClockwise};
    // The range check guards the table, which starts at value 1: 6 reads index 5,
    // Rotate90Clockwise.
    if (exif_value < 1 || exif_value > 8) return std::nullopt;
    return kByExif[exif_value - 1];
}

// For these four, 4000 × 3000 becomes 3000 × 4000.
bool is_quarter_turn(ImageOrientation orientation) {
    using enum ImageOrientation;
    return orientation == Rotate90Clockwise || orientation == Rotate90CounterClockwise ||
           orientation == Transpose || orientation == Transverse;
}

} // namespace brivanta::image
