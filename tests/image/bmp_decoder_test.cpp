#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/decode_support.hpp"

namespace brivanta::image {
namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitfields = 3;
constexpr std::array<std::uint32_t, 4> kBgrx = {0x00ff0000, 0x0000ff00, 0x000000ff, 0};
constexpr std::array<std::uint32_t, 4> kBgra = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};

// A 32-bit BMP of two pixels in one row. The masks go where the header keeps them: after a 40-byte
// header, inside a longer one, and only as far as there is room before the pixels (a 40-byte BI_RGB
// header has none, a 40-byte BI_BITFIELDS one three).
struct BmpLayout {
    std::uint32_t header_size;
    std::uint32_t compression;
    std::array<std::uint32_t, 4> masks;  // red, green, blue, alpha
};

std::vector<std::uint8_t> bmp_file(const BmpLayout& layout, std::array<std::uint32_t, 2> pixels) {
    const bool masks_after_header = layout.header_size == 40 && layout.compression == kBitfields;
    const std::size_t offset = 14 + layout.header_size + (masks_after_header ? 12 : 0);
    std::vector<std::uint8_t> bytes(offset + 8);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, static_cast<std::uint32_t>(offset));
    put32(14, layout.header_size);
    put32(18, 2);  // width
    put32(22, 1);  // height
    bytes[26] = 1;  // planes
    bytes[28] = 32;  // bits per pixel
    put32(30, layout.compression);
    for (std::size_t i = 0; i < 4 && 54 + 4 * i + 4 <= offset; ++i) put32(54 + 4 * i, layout.masks[i]);
    put32(offset, pixels[0]);
    put32(offset + 4, pixels[1]);
    return bytes;
}

struct PixelCase {
    const char* name;
    BmpLayout layout;
    std::array<std::uint32_t, 2> pixels;
    std::array<std::uint8_t, 8> want;  // BGRA of both pixels
};

// The first pixel's fourth byte is 0, as most writers leave it: read as alpha it would hide the
// pixel. Expected values are worked out by hand from the masks.
const PixelCase kPixelCases[] = {
    {"info header, bitfields without alpha mask", {40, kBitfields, kBgrx}, {0x00112233, 0x80445566},
     {0x33, 0x22, 0x11, 255, 0x66, 0x55, 0x44, 255}},
    {"info header, BI_RGB", {40, kRgb, kBgrx}, {0x00112233, 0x80445566}, {0x33, 0x22, 0x11, 255, 0x66, 0x55, 0x44, 255}},
    {"V3 header, bitfields with alpha mask", {56, kBitfields, kBgra}, {0x00112233, 0x80445566},
     {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0x80}},
    {"V4 header, bitfields with alpha mask", {108, kBitfields, kBgra}, {0x00112233, 0x80445566},
     {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0x80}},
    {"V4 header, bitfields without alpha mask", {108, kBitfields, kBgrx}, {0x00112233, 0x80445566},
     {0x33, 0x22, 0x11, 255, 0x66, 0x55, 0x44, 255}},
    {"V5 header, bitfields with alpha mask", {124, kBitfields, kBgra}, {0x00112233, 0x80445566},
     {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0x80}},
    {"V5 header, bitfields without alpha mask", {124, kBitfields, kBgrx}, {0x00112233, 0x80445566},
     {0x33, 0x22, 0x11, 255, 0x66, 0x55, 0x44, 255}},
    // BI_RGB's fourth byte is unused whatever the alpha mask field holds.
    {"V5 header, BI_RGB with alpha mask", {124, kRgb, kBgra}, {0x00112233, 0x80445566},
     {0x33, 0x22, 0x11, 255, 0x66, 0x55, 0x44, 255}},
    {"V5 header, masks in RGBA order", {124, kBitfields, {0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff}},
     {0x00112233, 0x80445566}, {0x22, 0x11, 0x00, 0x33, 0x55, 0x44, 0x80, 0x66}},
    // Five bits widen to eight: 31 → 255, 16 → 16 × 255 / 31 = 131.
    {"info header, 5-bit masks", {40, kBitfields, {0x7c00, 0x03e0, 0x001f, 0}}, {0x7fff, 0x4210},
     {255, 255, 255, 255, 131, 131, 131, 255}},
    // Ten bits narrow to eight (512 → 128, 256 → 64, 1020 → 255); two alpha bits widen (1 → 85).
    {"V5 header, 10-bit colour and 2-bit alpha masks", {124, kBitfields, {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000}},
     {0xffffffff, 0x600403fc}, {255, 255, 255, 255, 255, 64, 128, 85}},
};

TEST(BmpDecoder, ReadsEachHeaderAndMaskLayout) {
    for (const auto& c : kPixelCases) {
        SCOPED_TRACE(c.name);
        const auto decoded = testing::decode_pixels(bmp_file(c.layout, c.pixels));
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        EXPECT_EQ(decoded->width, 2u);
        EXPECT_EQ(decoded->height, 1u);
        EXPECT_EQ(decoded->pixels, std::vector<std::uint8_t>(c.want.begin(), c.want.end()));
    }
}

TEST(BmpDecoder, RefusesLayoutsItCannotRead) {
    struct Case { const char* name; std::vector<std::uint8_t> bytes; std::string want_en; };
    auto cut_in_masks = bmp_file({40, kBitfields, kBgrx}, {0, 0});
    cut_in_masks.resize(60);
    const Case cases[] = {
        {"mask with a gap", bmp_file({124, kBitfields, {0x00ff00ff, 0x0000ff00, 0, 0}}, {0, 0}), "BMP decoding failed: colour masks"},
        {"OS/2 header with bitfields", bmp_file({64, kBitfields, kBgrx}, {0, 0}), "BMP decoding failed: unsupported pixel format"},
        {"cut inside the masks", cut_in_masks, "BMP decoding failed: header truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = testing::decode_pixels(c.bytes);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), core::ErrorKind::bad_input);
        EXPECT_EQ(refused.error().message().en, c.want_en);
    }
}

}  // namespace
}  // namespace brivanta::image
