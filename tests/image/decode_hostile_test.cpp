#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/allocation_probe.hpp"
#include "image/decode/dispatcher.hpp"
#include "image/decode/entries.hpp"
#include "image/decode_corpus.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::put_be16;
using testing::put_be32;
using testing::put_le16;
using testing::put_le32;

// A little-endian TIFF directory of one grey strip declaring `width` × `height`, with 16 bytes of
// strip data.
Bytes tiff_header_only(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = {'I', 'I', 42, 0};
    put_le32(bytes, 8);
    const std::pair<std::uint16_t, std::uint32_t> entries[] = {
        {256, width}, {257, height}, {258, 8},  {259, 1}, {262, 1}, {273, 8 + 2 + 9 * 12 + 4},
        {277, 1},     {278, height}, {279, 16},
    };
    put_le16(bytes, 9);
    for (const auto& [tag, value] : entries) {
        put_le16(bytes, tag);
        put_le16(bytes, 4); // LONG
        put_le32(bytes, 1);
        put_le32(bytes, value);
    }
    put_le32(bytes, 0);
    bytes.resize(bytes.size() + 16, 0);
    return bytes;
}

// A lossless WebP header declaring `width` × `height` and no bitstream after it.
Bytes webp_lossless_header(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = {'R', 'I', 'F', 'F'};
    put_le32(bytes, 4 + 8 + 6);
    bytes.insert(bytes.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
    put_le32(bytes, 6);
    const std::uint32_t bits = (width - 1) | ((height - 1) << 14);
    bytes.push_back(0x2f);
    put_le32(bytes, bits);
    bytes.push_back(0);
    return bytes;
}

Bytes qoi_header(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = {'q', 'o', 'i', 'f'};
    put_be32(bytes, width);
    put_be32(bytes, height);
    bytes.insert(bytes.end(), {4, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    return bytes;
}

Bytes farbfeld_header(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = {'f', 'a', 'r', 'b', 'f', 'e', 'l', 'd'};
    put_be32(bytes, width);
    put_be32(bytes, height);
    return bytes;
}

// 4,097 small segments before a valid frame and scan: one more than the strict walk allows.
Bytes jpeg_with_segments(int count) {
    Bytes bytes = {0xff, 0xd8};
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), {0xff, 0xe1, 0x00, 0x02});
    bytes.insert(bytes.end(), {0xff, 0xc0, 0x00, 0x0b, 8});
    put_be16(bytes, 8);
    put_be16(bytes, 8);
    bytes.insert(bytes.end(),
                 {1, 1, 0x11, 0, 0xff, 0xda, 0x00, 0x08, 1, 1, 0, 0, 63, 0, 0x12, 0xff, 0xd9});
    return bytes;
}

struct HostileCase {
    const char* name;
    Bytes bytes;
    DecodeBudgetMode mode;
    const char* refusal;
};

// Each header declares far more than its bytes hold (or more than the limits allow) and is refused
// with its own message before any decoder allocates for it: no single allocation of the whole
// decode comes near the image the header declares.
TEST(DecodeHostileHeaders, AreRefusedBeforeAnythingLargeIsAllocated) {
    constexpr char kSide[] = "Image side exceeds 65535 pixels";
    constexpr char kPixels[] = "Image exceeds the 32-megapixel limit";
    constexpr char kWorkspaceHeader[] = "Invalid or truncated image workspace header";
    using enum DecodeBudgetMode;
    const HostileCase cases[] = {
        {"PNG 65,536 wide", testing::png_header_only(65'536, 1), Own, kSide},
        {"PNG 8000 × 4001", testing::png_header_only(8000, 4001), Own, kPixels},
        {"PNG 8000 × 4001, shared", testing::png_header_only(8000, 4001), Shared, kPixels},
        {"GIF screen 65535 × 65535", testing::gif_screen_only(65'535, 65'535), Own, kPixels},
        {"GIF screen 65535 × 65535, shared", testing::gif_screen_only(65'535, 65'535), Shared,
         "GIF first image exceeds the shared resident budget"},
        {"TIFF 8000 × 4001", tiff_header_only(8000, 4001), Own, kPixels},
        {"TIFF 65,536 wide", tiff_header_only(65'536, 1), Own, kSide},
        {"WebP 16384 × 16384", webp_lossless_header(16'384, 16'384), Own, kPixels},
        {"WebP 16384 × 16384, shared", webp_lossless_header(16'384, 16'384), Shared,
         "WebP decode workspace exceeds the available budget"},
        {"QOI 20000 × 20000", qoi_header(20'000, 20'000), Own, kPixels},
        {"QOI 20000 × 20000, extended", qoi_header(20'000, 20'000), SharedExtended, kPixels},
        {"farbfeld 4000 × 4000 without pixels", farbfeld_header(4000, 4000), SharedExtended,
         kWorkspaceHeader},
        {"farbfeld 4000 × 4000 without pixels, own", farbfeld_header(4000, 4000), Own,
         "farbfeld decoding failed: the pixel data ends early"},
        {"DDS 65532 × 65532 without blocks", testing::dds_file("DXT1", 65'532, 65'532, 64), Own,
         kWorkspaceHeader},
        {"DDS DXT5 1024 × 1024 one block short",
         testing::dds_file("DXT5", 1024, 1024, 1'048'576 - 16), SharedExtended, kWorkspaceHeader},
        {"PNM 60000 × 60000", testing::text_header_file("P6\n60000 60000\n255\n", {0}), Own,
         kPixels},
        {"PAM 65536 wide",
         testing::text_header_file("P7\nWIDTH 65536\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nENDHDR\n", {0}),
         Own, kSide},
        {"Radiance 60000 × 60000",
         testing::text_header_file("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 60000 +X 60000\n",
                                   {0}),
         Own, kPixels},
        {"JPEG of 4,097 segments, streamed", jpeg_with_segments(4097), SharedStreaming,
         "JPEG structure is outside bounded reading support"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::LargestAllocationProbe probe;
        const auto refused =
            decode_image_source({.bytes = c.bytes, .capacity = c.bytes.size(), .mode = c.mode}, {});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, c.refusal);
        if (testing::LargestAllocationProbe::available()) {
            EXPECT_LT(probe.largest_bytes(), 1u << 20);
        }
    }
    // The probe sees what the decoders allocate: a real 300 × 300 image shows its pixel buffer.
    if (testing::LargestAllocationProbe::available()) {
        const auto png = testing::png_file(testing::pattern_image(300, 300));
        const testing::LargestAllocationProbe probe;
        ASSERT_TRUE(decode_image_bytes(png));
        EXPECT_GE(probe.largest_bytes(), 300u * 300 * 4);
    }
    // 4,096 segments are within the strict walk's bound.
    const auto bounded = jpeg_with_segments(4096);
    const auto strict = decode_image_source(
        {.bytes = bounded, .capacity = bounded.size(), .mode = SharedStreaming}, {});
    EXPECT_TRUE(!strict ||
                strict.error().message().en != "JPEG structure is outside bounded reading support");
}

// Every prefix of a file that stops inside its image data is refused (never decoded as a whole
// image, never read past its end); the tails a format may lose without losing pixels are named.
TEST(DecodeHostileHeaders, FilesCutShortAreRefused) {
    const auto image = testing::pattern_image(23, 11);
    const auto opaque = testing::pattern_image(23, 11, true);
    struct Cut {
        const char* name;
        Bytes bytes;
        std::size_t optional_tail;
    };
    const Cut files[] = {
        {"png", testing::png_file(image), 12}, // libpng's one-call reader stops before IEND
        {"gif", testing::gif_file(opaque, true, false), 2}, // block terminator and trailer
        {"tiff", testing::tiff_file(image, 1, 4), 0},
        {"qoi", testing::qoi_file(image), 8}, // the end marker
        {"farbfeld", testing::farbfeld_file(image), 0},
        {"pam",
         testing::text_header_file("P7\nWIDTH 2\nHEIGHT 2\nDEPTH 3\nMAXVAL 65535\nENDHDR\n",
                                   Bytes(24, 7)),
         0},
        {"dds", testing::dds_file("DXT5", 8, 8, 64), 0},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(decode_image_bytes(file.bytes));
        for (std::size_t length = 0; length + file.optional_tail < file.bytes.size(); ++length) {
            const Bytes cut(file.bytes.begin(),
                            file.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(decode_image_bytes(cut)) << "cut at " << length;
        }
    }
}

} // namespace
} // namespace brivanta::image
