#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "image/decode/dispatcher.hpp"
#include "image/decode/entries.hpp"
#include "image/decode/icon_payload.hpp"
#include "image/decode_corpus.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::put_le16;
using testing::put_le32;

Bytes info_header(std::uint32_t header_size, std::int32_t width, std::int32_t doubled_height,
                  std::uint16_t bits) {
    Bytes bytes;
    put_le32(bytes, header_size);
    put_le32(bytes, static_cast<std::uint32_t>(width));
    put_le32(bytes, static_cast<std::uint32_t>(doubled_height));
    put_le16(bytes, 1);
    put_le16(bytes, bits);
    bytes.resize(header_size, 0);
    return bytes;
}

// 2 × 2 at 4 bits: palette 0 is (B 10, G 20, R 30), palette 1 (40, 50, 60). The top row holds
// indices 0 and 1 and masks its right pixel out; the bottom row holds 1 and 0. Rows bottom-up.
Bytes four_bit_dib() {
    Bytes dib = info_header(40, 2, 4, 4);
    Bytes palette(16 * 4, 0);
    palette[0] = 10, palette[1] = 20, palette[2] = 30, palette[4] = 40, palette[5] = 50,
    palette[6] = 60;
    dib.insert(dib.end(), palette.begin(), palette.end());
    dib.insert(dib.end(), {0x10, 0, 0, 0, 0x01, 0, 0, 0}); // colour rows: bottom, then top
    dib.insert(dib.end(), {0x00, 0, 0, 0, 0x40, 0, 0, 0}); // AND mask rows: bottom, then top
    return dib;
}

const Bytes kFourBitPixels = {10, 20, 30, 255, 40, 50, 60, 0, 40, 50, 60, 255, 10, 20, 30, 255};

struct IconImage {
    std::uint8_t side;       // in the directory
    std::uint16_t bit_count; // in the directory
    Bytes payload;
};

// An icon (type 1) or cursor (type 2) file of the given payloads and their directory entries.
Bytes icon_file(std::uint16_t type, const std::vector<IconImage>& images) {
    Bytes bytes;
    put_le16(bytes, 0);
    put_le16(bytes, type);
    put_le16(bytes, static_cast<std::uint16_t>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& [side, bit_count, payload] : images) {
        bytes.insert(bytes.end(), {side, side, 0, 0});
        put_le16(bytes, 1);
        put_le16(bytes, bit_count);
        put_le32(bytes, static_cast<std::uint32_t>(payload.size()));
        put_le32(bytes, offset);
        offset += static_cast<std::uint32_t>(payload.size());
    }
    for (const auto& image : images)
        bytes.insert(bytes.end(), image.payload.begin(), image.payload.end());
    return bytes;
}

TEST(IconDecode, PicksTheDeepestThenLargestEntryOfEitherKind) {
    const auto large = testing::pattern_image(32, 32);
    const auto file = icon_file(1, {{2, 32, four_bit_dib()}, {32, 32, testing::png_file(large)}});
    const auto decoded = decode_image_bytes(file);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->source_format, ImageSourceFormat::Ico);
    EXPECT_EQ(decoded->pixels.pixels, large.pixels);

    // The deeper entry wins over the larger one.
    const auto deeper = decode_image_bytes(
        icon_file(1, {{32, 8, testing::png_file(large)}, {2, 32, four_bit_dib()}}));
    ASSERT_TRUE(deeper) << deeper.error().message().en;
    EXPECT_EQ(deeper->pixels.pixels, kFourBitPixels);

    const auto bitmap_only = decode_image_bytes(icon_file(2, {{2, 32, four_bit_dib()}}));
    ASSERT_TRUE(bitmap_only) << bitmap_only.error().message().en;
    EXPECT_EQ(bitmap_only->source_format, ImageSourceFormat::Ico);
    EXPECT_EQ(bitmap_only->pixels.pixels, kFourBitPixels);
    EXPECT_TRUE(decode_image_source(
        {.bytes = file, .capacity = file.size(), .mode = DecodeBudgetMode::Shared}, {}));
}

// A 32-bit bitmap with alpha of its own ignores the AND mask.
TEST(IconDecode, ThirtyTwoBitAlphaWinsOverTheMask) {
    Bytes dib = info_header(40, 1, 2, 32);
    dib.insert(dib.end(), {1, 2, 3, 128});
    dib.insert(dib.end(), {0x80, 0, 0, 0});
    const auto decoded = decode_image_bytes(icon_file(1, {{1, 32, dib}}));
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->pixels.pixels, (Bytes{1, 2, 3, 128}));
}

TEST(IconPayload, EntriesCheckTheirPayloads) {
    const Bytes seven = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a};
    const Bytes bitmap_file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    for (const Bytes& payload : {seven, bitmap_file}) {
        EXPECT_EQ(decode_icon_png_payload({payload, payload.size()}, {}).error().message().en,
                  "Icon payload is not PNG");
    }
    const auto wrapped = wrap_icon_dib(four_bit_dib());
    const auto shared = decode_icon_dib_payload_shared({wrapped, wrapped.size()}, {});
    ASSERT_TRUE(shared) << shared.error().message().en;
    EXPECT_EQ(shared->source_format, ImageSourceFormat::Ico);
    EXPECT_EQ(shared->pixels.pixels, kFourBitPixels);

    auto moved = wrapped;
    moved[18] = 38;
    auto os2 = wrapped;
    os2[22] = 64;
    for (const Bytes& payload : {moved, os2}) {
        EXPECT_EQ(decode_icon_dib_payload({payload, payload.size()}, {}).error().message().en,
                  "Invalid internal icon DIB payload");
    }
    const auto png = testing::png_file(testing::pattern_image(3, 2));
    const auto decoded_png = decode_icon_png_payload_shared({png, png.size()}, {});
    ASSERT_TRUE(decoded_png);
    EXPECT_EQ(decoded_png->orientation, ImageOrientation::Unchanged);
}

} // namespace
} // namespace brivanta::image
