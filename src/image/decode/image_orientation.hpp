#pragma once

#include <cstdint>
#include <optional>

namespace brivanta::image {

// The eight orientation transforms of a source, already applied to a decoded image's pixels; 8 is
// "not read" (the PSD route). Stored as one byte: append only.
enum class ImageOrientation : std::uint8_t {
    Unchanged = 0,
    Rotate90Clockwise = 1,
    Rotate180 = 2,
    Rotate90CounterClockwise = 3,
    MirrorHorizontal = 4,
    MirrorVertical = 5,
    Transpose = 6,  // 90° clockwise, then mirrored horizontally
    Transverse = 7, // 90° counterclockwise, then mirrored horizontally
    NotRead = 8,
};

// The EXIF orientation values 1 to 8 as transforms; none for any other value.
std::optional<ImageOrientation> orientation_from_exif(std::uint32_t exif_value);

// Quarter turns swap width and height, and need a second pixel buffer while they are applied.
bool is_quarter_turn(ImageOrientation orientation);

} // namespace brivanta::image
