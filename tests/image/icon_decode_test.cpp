#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/decode/dispatcher.hpp"
#include "image/decode/entries.hpp"
#include "image/decode_corpus.hpp"
#include "image/icon/directory.hpp"
#include "image/icon/payload.hpp"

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

    // A cursor (hot spot 1, 1) shows only RGBA8 PNG or uncompressed 32-bit bitmaps.
    const auto cursor = decode_image_bytes(icon_file(2, {{2, 1, four_bit_dib()}}));
    ASSERT_FALSE(cursor);
    EXPECT_EQ(cursor.error().message().en,
              "CUR supports RGBA8 PNG or uncompressed 32-bit DIB only; other cursor pixel "
              "operations are unsupported");
    const auto png_cursor = decode_image_bytes(icon_file(2, {{32, 1, testing::png_file(large)}}));
    ASSERT_TRUE(png_cursor) << png_cursor.error().message().en;
    EXPECT_EQ(png_cursor->source_format, ImageSourceFormat::Ico);
    EXPECT_TRUE(decode_image_source(
        {.bytes = file, .capacity = file.size(), .mode = DecodeBudgetMode::Shared}, {}));
}

std::string icon_message(const Bytes& file) {
    const auto decoded = decode_image_bytes(file);
    return decoded ? "ok" : decoded.error().message().en;
}

// 2 × 2 at 32 bits with every alpha byte zero, and `mask_bytes` of AND mask after the colours.
Bytes zero_alpha_dib(std::size_t mask_bytes) {
    Bytes dib = info_header(40, 2, 4, 32);
    dib.resize(dib.size() + 16, 7);
    for (std::size_t a = 40 + 3; a < dib.size(); a += 4) dib[a] = 0;
    dib.resize(dib.size() + mask_bytes, 0);
    return dib;
}

TEST(IconReader, DirectoryAndEntryRulesGiveTheirMessages) {
    Bytes broken_offset = icon_file(1, {{2, 32, four_bit_dib()}});
    broken_offset[18] = 6; // into the directory
    Bytes count_257 = icon_file(1, {{2, 32, four_bit_dib()}});
    count_257[4] = 1, count_257[5] = 1;
    const Bytes hot_spot_outside = icon_file(2, {{2, 2, zero_alpha_dib(8)}}); // y = 2 of height 2
    const auto square = [](std::uint32_t width, std::uint32_t height) {
        return testing::png_file(testing::pattern_image(width, height));
    };
    struct Case {
        const char* name;
        Bytes file;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"five bytes", {0, 0, 1, 0, 1}, "Truncated ICO directory header"},
        {"count 0", {0, 0, 1, 0, 0, 0}, "Invalid icon or cursor directory; expected 1 to 256 entries"},
        {"count 257", count_257, "Invalid icon or cursor directory; expected 1 to 256 entries"},
        {"a header alone", {0, 0, 1, 0, 1, 0}, "Truncated ICO directory"},
        {"an entry inside the directory", broken_offset, "Invalid icon or cursor entry range or declaration"},
        {"a hot spot outside the cursor", hot_spot_outside, "Invalid icon or cursor entry range or declaration"},
        {"a side byte of 0 is 256", icon_file(1, {{0, 32, square(256, 256)}}), "ok"},
        {"a payload of another size", icon_file(1, {{0, 32, square(255, 256)}}),
         "ICO image dimensions do not match its directory"},
        {"an odd bitmap height", icon_file(1, {{2, 32, info_header(40, 2, 3, 32)}}),
         "ICO DIB height must be positive and even"},
        {"a 64-byte bitmap header", icon_file(1, {{2, 32, info_header(64, 2, 4, 32)}}),
         "Unsupported or truncated ICO DIB header"},
        {"zero alpha, no mask", icon_file(1, {{2, 32, zero_alpha_dib(0)}}), "ok"},
        {"zero alpha, a mask cut short", icon_file(1, {{2, 32, zero_alpha_dib(5)}}), "Truncated ICO AND mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(icon_message(c.file), c.want);
    }
}

// The best entry is the deepest, then the largest; ties go to the last entry when it is one of
// them, else to the first. A damaged entry never wins over a sound one.
TEST(IconReader, PicksTheBestSoundEntry) {
    const auto entries_of = [](std::vector<std::pair<std::uint8_t, std::uint16_t>> sides_and_bits) {
        std::vector<IconImage> images;
        for (const auto& [side, bits] : sides_and_bits) images.push_back({side, bits, four_bit_dib()});
        return icon_file(1, images);
    };
    const auto pick = [](const Bytes& file) {
        const auto directory = read_icon_directory(file, IconKind::Icon, {});
        EXPECT_TRUE(directory);
        return pick_best_icon_entry(*directory);
    };
    EXPECT_EQ(pick(entries_of({{16, 32}, {32, 32}, {48, 8}})), 1u);
    EXPECT_EQ(pick(entries_of({{16, 32}, {16, 32}, {16, 32}})), 2u);
    EXPECT_EQ(pick(entries_of({{32, 32}, {32, 32}, {16, 32}})), 0u);

    // A 48 × 48 entry whose data runs past the file end: the 2 × 2 entry opens instead, and the
    // broken one, asked for by index, reports its verdict.
    Bytes file = icon_file(1, {{2, 32, four_bit_dib()}, {48, 32, four_bit_dib()}});
    file[6 + 16 + 8] = 0xFF;
    EXPECT_EQ(pick(file), 0u);
    const auto shown = decode_image_bytes(file);
    ASSERT_TRUE(shown) << shown.error().message().en;
    EXPECT_EQ(shown->pixels.pixels, kFourBitPixels);
    const auto directory = read_icon_directory(file, IconKind::Icon, {});
    ASSERT_TRUE(directory);
    const auto broken = decode_icon_entry(*directory, {.index = 1}, {});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().message().en, "Invalid icon or cursor entry range or declaration");
    const auto over_budget = decode_icon_entry(*directory, {.index = 0, .output_budget = 15}, {});
    ASSERT_FALSE(over_budget);
    EXPECT_EQ(over_budget.error().message().en, "ICO image exceeds the current output budget");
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
    // A bitmap payload as the icon reader hands it on: behind a one-entry icon header.
    const auto wrapped = icon_file(1, {{2, 32, four_bit_dib()}});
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
