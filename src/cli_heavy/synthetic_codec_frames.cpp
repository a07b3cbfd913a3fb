/*
 * Paints the benchmark's test pictures into plain pixel buffers. build checks the size, allocates
 * two buffers and paints the base picture once; render_frame then copies the base into the working
 * buffer and adds the bar and its label, so a frame depends on its index alone and not on the
 * frames drawn before. Rectangles and text both end in Canvas::fill, which does the clipping.
 */
#include "cli_heavy/synthetic_codec_frames.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "core/utf8.hpp"

namespace brivanta::cli_heavy {
namespace {

// Rows 0-6 of '0' … 'Z'; bit 4 is the leftmost column. The seven signs between '9' and 'A' are
// empty.
constexpr std::array<std::array<std::uint8_t, 7>, 43> kGlyphs{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x10, 0x1E, 0x01, 0x01, 0x1E},
    {0x0E, 0x10, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x01, 0x0E},
    {}, {}, {}, {}, {}, {}, {},
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x07, 0x02, 0x02, 0x02, 0x12, 0x12, 0x0C},
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11},
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
}};

constexpr std::uint32_t kGridLine = 0xFF4B4B4B, kCellOdd = 0xFF2C2C2C, kCellEven = 0xFF262626;
constexpr std::uint32_t kTitleBand = 0xFF1C1C1C, kBar = 0xFF235FA0;
constexpr std::int64_t kSquare = 72;

struct Canvas {
    std::span<std::uint8_t> pixels;
    std::int64_t width = 0, height = 0;

    void put(std::int64_t x, std::int64_t y, std::uint32_t colour) const {
        // Guards the end of the buffer, not the row: an x at or past the width would land in the
        // next row, so callers keep x inside, as fill does.
        const auto at = static_cast<std::size_t>((y * width + x) * 4);
        if (at + 4 > pixels.size()) return;
        pixels[at] = static_cast<std::uint8_t>(colour);
        pixels[at + 1] = static_cast<std::uint8_t>(colour >> 8);
        pixels[at + 2] = static_cast<std::uint8_t>(colour >> 16);
        pixels[at + 3] = static_cast<std::uint8_t>(colour >> 24);
    }
    // The part of the rectangle inside the image.
    void fill(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::uint32_t colour) const {
        // A rectangle wholly outside ends up with left >= right or top >= bottom and draws
        // nothing.
        const auto left = std::max<std::int64_t>(x, 0), top = std::max<std::int64_t>(y, 0);
        const auto right = std::min(x + w, width), bottom = std::min(y + h, height);
        for (auto row = top; row < bottom; ++row)
            for (auto column = left; column < right; ++column) put(column, row, colour);
    }
};

Canvas canvas_of(std::span<std::uint8_t> pixels, std::uint32_t width) {
    const std::int64_t w = width;
    // Height comes from the buffer size: 1,692,828 bytes at width 797 are 531 rows. Width 0 gives
    // height 0 instead of a division by zero, and fill then draws nothing.
    return {pixels, w, w == 0 ? 0 : static_cast<std::int64_t>(pixels.size() / 4) / w};
}

// Later steps paint over earlier ones, so the grid comes first and the squares and lettering
// follow.
void draw_base(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
    const auto canvas = canvas_of(pixels, width);
    const std::int64_t w = width, h = height;
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            const bool line = y % 40 == 0 || x % 96 == 0;
            canvas.put(x, y, line ? kGridLine : ((y / 40 + x / 96) % 2 == 1 ? kCellOdd : kCellEven));
        }
    }
    canvas.fill(0, 0, w, std::min<std::int64_t>(h, 100), kTitleBand);
    draw_bitmap_text(pixels, width, 96, 22, "BRIVANTA SCREEN RECORDING", 3, 0xFFF0F0F0);
    draw_bitmap_text(pixels, width, 96, 60, "TEXT GRID COLOR AND MOVEMENT", 2, 0xFFB4B4B4);
    // Rounded up: a height of 1080 gives 863 / 40 = 21 lines, the last at y 944. The lines start
    // above h - 112, clear of the bottom squares at h - 80; heights up to 256 get none.
    const std::int64_t lines = (std::max<std::int64_t>(h - 256, 0) + 39) / 40;
    for (std::int64_t i = 0; i < lines; ++i)
        draw_bitmap_text(pixels, width, 96, 144 + 40 * i, "WINDOW 0123456789  RGB  SCREEN TEXT", 2, 0xFFDCDCDC);
    // One colour per corner, so a flipped or mirrored picture differs from the original. The 80
    // below is the square of 72 plus a margin of 8.
    canvas.fill(8, 8, kSquare, kSquare, 0xFFBE1E1E);
    canvas.fill(w - 80, 8, kSquare, kSquare, 0xFF28A023);
    canvas.fill(8, h - 80, kSquare, kSquare, 0xFF1E2DB9);
    canvas.fill(w - 80, h - 80, kSquare, kSquare, 0xFFBEBE23);
    draw_bitmap_text(pixels, width, 96, h - 48, "BOTTOM  TOP DOWN BGRA", 2, 0xFFF0F0F0);
}

}  // namespace

void draw_bitmap_text(std::span<std::uint8_t> pixels, std::uint32_t width, std::int64_t x, std::int64_t y,
                      std::string_view text, std::uint32_t scale, std::uint32_t colour) {
    const auto canvas = canvas_of(pixels, width);
    const std::int64_t s = scale;
    std::int64_t cell = -1;
    for (const char byte : text) {
        if (core::is_utf8_continuation(byte)) continue;  // one cell per character
        ++cell;
        const auto code = static_cast<unsigned char>(byte);
        // This test also keeps the table index in range: 'Z' - '0' is 42, the last of 43 glyphs. A
        // skipped character has already taken its cell.
        if (code < '0' || code > 'Z') continue;
        const auto& glyph = kGlyphs[code - '0'];
        // Five columns are drawn in a cell six wide, which leaves the gap between letters.
        for (std::int64_t row = 0; row < 7; ++row)
            for (std::int64_t column = 0; column < 5; ++column)
                if (glyph[static_cast<std::size_t>(row)] & (0x10 >> column))
                    canvas.fill(x + (6 * cell + column) * s, y + row * s, s, s, colour);
    }
}

core::Result<SyntheticCodecSource> SyntheticCodecSource::build(const SyntheticCodecCase& codec_case) {
    // Widened to 64 bits before multiplying. 1920 x 1080 gives 33,177,600 of 67,108,864 bytes; the
    // two buffers here take half that figure.
    const std::uint64_t budget = std::uint64_t{codec_case.source_width} * codec_case.source_height * 16;
    if (budget > kSyntheticFrameBudgetBytes)
        return core::Error::untranslated(core::ErrorKind::budget, fmt::format("合成素材缓冲预算 {} 超过 64 MiB", budget));
    // render_frame takes the bar's offset modulo width - 280, which a width of 280 would make a
    // division by zero.
    if (codec_case.source_width <= 280 || codec_case.source_height == 0)
        return core::Error::untranslated(core::ErrorKind::bad_input, "合成素材宽度须大于 280 像素");
    SyntheticCodecSource source(codec_case);
    draw_base(source.base_, codec_case.source_width, codec_case.source_height);
    return source;
}

// base_ is sized from case_ and frame_ from base_, so the members have to stay declared in this
// order.
SyntheticCodecSource::SyntheticCodecSource(SyntheticCodecCase codec_case)
    : case_(std::move(codec_case)),
      base_(std::size_t{case_.source_width} * case_.source_height * 4),
      frame_(base_.size()) {}

std::span<const std::uint8_t> SyntheticCodecSource::render_frame(std::uint32_t index) {
    std::copy(base_.begin(), base_.end(), frame_.begin());
    const std::int64_t w = case_.source_width, h = case_.source_height;
    // 13 pixels further per frame, then back to the start: at width 797 frame 39 gives 507 and
    // frame 40 gives 520 % 517 = 3. The largest offset, w - 281, puts the bar's right edge at w -
    // 41, inside the picture.
    const std::int64_t offset = (13 * std::int64_t{index}) % (w - 280);
    const std::int64_t top = 2 * h / 3;
    const auto canvas = canvas_of(frame_, case_.source_width);
    canvas.fill(96 + offset, top, 144, 64, kBar);
    draw_bitmap_text(frame_, case_.source_width, 96 + offset + 8, top + 22, fmt::format("FRAME {:03}", index), 2,
                     0xFFF5F5F5);
    return frame_;
}

}  // namespace brivanta::cli_heavy
