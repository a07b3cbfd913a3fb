/*
 * Checks a magnifier sample, works out where its window goes in physical pixels and paints the
 * enlarged grid by software into a BGRA buffer. The functions share no state, but the content
 * check has to come first: the painter reads the patch bytes by index and trusts the sizes it is
 * given. The text-based width feeds the placement, where it is multiplied by the scale, and also
 * serves as the canvas width at paint time. Shapes are all drawn through one clipped blend, so a
 * part that sticks out of the canvas is simply cut off.
 */
#include "pin_window/chrome/pin_color_magnifier.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::pin_window {
namespace {

// Unicode scalar values of UTF-8 text: every byte that does not continue a sequence.
std::size_t scalar_count(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Halves go away from zero: 20 logical px at scale 1.125 give 22.5 and so 23.
std::int64_t round_away(double value) { return static_cast<std::int64_t>(std::round(value)); }

// Straight-alpha 0xAARRGGBB over an opaque canvas pixel.
void blend(image::BgraImage& image, std::int64_t x, std::int64_t y, std::uint32_t argb) {
    // Coordinates are signed 64-bit so that a negative position is compared as such and clipped,
    // not wrapped to a large index.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
    const std::uint32_t a = argb >> 24;
    const std::uint32_t channel[3] = {argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF};
    // Adding 127 rounds the division to the nearest value. With alpha 102, channel 128 over 224
    // gives (13056 + 34272 + 127) / 255 = 186.
    for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((channel[k] * a + p[k] * (255 - a) + 127) / 255);
    p[3] = 255;
}

void fill(image::BgraImage& image, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::uint32_t argb) {
    for (std::int64_t row = y; row < y + h; ++row) {
        for (std::int64_t column = x; column < x + w; ++column) blend(image, column, row, argb);
    }
}

// The sides leave out the top and bottom rows, so a translucent colour is not blended twice in the
// corners.
void outline(image::BgraImage& image, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
             std::uint32_t argb) {
    fill(image, x, y, w, 1, argb);
    fill(image, x, y + h - 1, w, 1, argb);
    fill(image, x, y + 1, 1, h - 2, argb);
    fill(image, x + w - 1, y + 1, 1, h - 2, argb);
}

}  // namespace

// These limits also keep the grid in its canvas: 15 cells of 12 px make 180 of at least 184 px,
// and 9 make 108 of 112. The text limits count bytes, not characters.
core::Result<void> check_magnifier_content(const MagnifierContent& c) {
    const image::BgraImage& patch = c.patch;
    if (patch.width < 1 || patch.width > kMagnifierMaxColumns || patch.height < 1 || patch.height > kMagnifierMaxRows ||
        c.pointer_column >= patch.width || c.pointer_row >= patch.height || !patch.has_consistent_size() ||
        c.color_text.size() > 128 || c.coordinate_text.size() > 128) {
        return core::Error::internal("取色放大镜数据不完整");
    }
    return core::ok();
}

float magnifier_logical_width(const MagnifierContent& content) {
    const auto coordinates = static_cast<float>(scalar_count(content.coordinate_text));
    const auto colour = static_cast<float>(scalar_count(content.color_text));
    // The colour line gets 22 px more than the coordinate line, which covers its 14 px swatch and
    // the 7 px gap. The window grows past 184 from 23 coordinate characters (185) or 20 colour
    // characters (186).
    return std::max({184.0f, 7.0f * coordinates + 24.0f, 7.0f * colour + 46.0f});
}

DesktopRect place_color_magnifier(const MagnifierContent& content, const DesktopRect& work, double scale) {
    const std::int64_t work_width = std::max<std::uint32_t>(work.width, 1);
    const std::int64_t work_height = std::max<std::uint32_t>(work.height, 1);
    // Capping the size at the work area keeps the upper bound of the clamps below from falling
    // under the lower one, which std::clamp requires.
    const std::int64_t width =
        std::min(work_width, std::max<std::int64_t>(1, round_away(magnifier_logical_width(content) * scale)));
    const std::int64_t height = std::min(work_height, std::max<std::int64_t>(1, round_away(kMagnifierHeight * scale)));
    const std::int64_t offset = std::max<std::int64_t>(1, round_away(20 * scale));
    const std::int64_t right = work.x + work_width;
    const std::int64_t bottom = work.y + work_height;
    std::int64_t x = static_cast<std::int64_t>(content.pointer.x) + offset;
    // With the pointer at 1900, a work area ending at 1920, scale 1 and width 184, the right side
    // would end at 2104, so x becomes 1900 - 20 - 184 = 1696.
    if (x + width > right) x = content.pointer.x - offset - width;
    x = std::clamp(x, static_cast<std::int64_t>(work.x), right - width);
    std::int64_t y = static_cast<std::int64_t>(content.pointer.y) + offset;
    if (y + height > bottom) y = content.pointer.y - offset - height;
    y = std::clamp(y, static_cast<std::int64_t>(work.y), bottom - height);
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::uint32_t>(width),
            static_cast<std::uint32_t>(height)};
}

image::BgraImage paint_magnifier_grid(const MagnifierContent& content, std::uint32_t width) {
    image::BgraImage canvas;
    canvas.width = width;
    canvas.height = static_cast<std::uint32_t>(kMagnifierGridHeight);
    // The margins around the grid are never painted and stay fully transparent.
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height * 4, 0);
    const std::int64_t columns = content.patch.width;
    const std::int64_t rows = content.patch.height;
    const std::int64_t cell = kMagnifierCell;
    const std::int64_t grid_width = columns * cell;
    const std::int64_t grid_height = rows * cell;
    const std::int64_t gx = (static_cast<std::int64_t>(width) - grid_width) / 2;
    // Small patches are centred in the 108 px between the margins: 9 rows start at 2, 5 rows (60
    // px) at 26.
    const std::int64_t gy = 2 + (108 - grid_height) / 2;
    for (std::int64_t j = 0; j < rows; ++j) {
        for (std::int64_t i = 0; i < columns; ++i) {
            // The checker goes down first so that a translucent patch pixel shows it through; an
            // opaque one covers it.
            const std::uint32_t checker = (i + j) % 2 == 1 ? 0xFFB8B8B8u : 0xFFE0E0E0u;
            fill(canvas, gx + cell * i, gy + cell * j, cell, cell, checker);
            const std::uint8_t* p = &content.patch.pixels[static_cast<std::size_t>(j * columns + i) * 4];
            const std::uint32_t colour = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
                                         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
            fill(canvas, gx + cell * i, gy + cell * j, cell, cell, colour);
        }
    }
    // A line takes the first pixel of its cell. Counting starts at 1 because the outer edge
    // belongs to the frame.
    for (std::int64_t i = 1; i < columns; ++i) fill(canvas, gx + cell * i, gy, 1, grid_height, 0x66808080u);
    for (std::int64_t j = 1; j < rows; ++j) fill(canvas, gx, gy + cell * j, grid_width, 1, 0x66808080u);
    outline(canvas, gx, gy, grid_width, grid_height, 0xFF808080u);
    const std::int64_t px = gx + cell * content.pointer_column;
    const std::int64_t py = gy + cell * content.pointer_row;
    // The black ring lies just outside the cell and the white one just inside, so the mark stands
    // out on both light and dark colours.
    outline(canvas, px - 1, py - 1, cell + 2, cell + 2, 0xFF000000u);
    outline(canvas, px, py, cell, cell, 0xFFFFFFFFu);
    return canvas;
}

}  // namespace brivanta::pin_window
