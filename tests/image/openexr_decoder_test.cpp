#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "image/allocation_probe.hpp"
#include "image/decode/dispatcher.hpp"
#include "image/decode/entries.hpp"
#include "image/exr/decoder.hpp"
#include "image/exr_fixture.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::exr_file;

TEST(OpenExrDecoder, DecodesOverTheDisplayWindow) {
    const Imath::Box2i display({0, 0}, {22, 10});
    const auto full = decode_image_bytes(
        exr_file(display, display, Imf::Rgba(0.25f, 0.5f, 1.5f, 0.5f), Imf::WRITE_RGBA));
    ASSERT_TRUE(full) << full.error().message().en;
    EXPECT_EQ(full->source_format, ImageSourceFormat::OpenExr);
    EXPECT_EQ(full->source_color_type, SourceColorType::Rgba32F);
    EXPECT_EQ(full->width, 23u);
    EXPECT_EQ(full->height, 11u);
    // Floats clipped to 0..1: blue 1.5 is 255, green 0.5 is 128, red 0.25 is 64, alpha 0.5 is 128.
    EXPECT_EQ((Bytes(full->pixels.pixels.begin(), full->pixels.pixels.begin() + 4)),
              (Bytes{255, 128, 64, 128}));

    // Data from (5, 2) to (30, 4) on the same display: clipped at the right, black elsewhere.
    const auto inner = decode_image_bytes(
        exr_file(display, Imath::Box2i({5, 2}, {30, 4}), Imf::Rgba(1, 1, 1, 1), Imf::WRITE_RGB));
    ASSERT_TRUE(inner) << inner.error().message().en;
    EXPECT_EQ(inner->source_color_type, SourceColorType::Rgb32F);
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &inner->pixels.pixels[(std::size_t{y} * 23 + x) * 4];
        return Bytes(p, p + 4);
    };
    EXPECT_EQ(at(4, 2), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(at(5, 2), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(at(22, 4), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(at(10, 5), (Bytes{0, 0, 0, 255}));
}

// Every compression method the library writes is planned (each block measured by its model) and
// decodes to the same pixels; the display window is wider than the data by one column each side.
TEST(OpenExrDecoder, DecodesEveryCompressionThroughThePlan) {
    const Imath::Box2i display({0, 0}, {41, 36}), data({1, 1}, {40, 36});
    for (const Imf::Compression compression :
         {Imf::NO_COMPRESSION, Imf::RLE_COMPRESSION, Imf::ZIPS_COMPRESSION, Imf::ZIP_COMPRESSION,
          Imf::PIZ_COMPRESSION, Imf::PXR24_COMPRESSION, Imf::B44_COMPRESSION,
          Imf::B44A_COMPRESSION, Imf::DWAA_COMPRESSION, Imf::DWAB_COMPRESSION}) {
        const Bytes bytes = exr_file(display, data, Imf::Rgba(1.0f, 0.5f, 0.25f, 1.0f),
                                     Imf::WRITE_RGBA, compression);
        const auto plan = plan_exr_decode(bytes, bytes.size(), core::CancelToken{});
        ASSERT_TRUE(plan) << compression << ": " << plan.error().message().en;
        EXPECT_TRUE(plan->has_alpha);
        const auto decoded = decode_image_bytes(bytes);
        ASSERT_TRUE(decoded) << compression << ": " << decoded.error().message().en;
        ASSERT_EQ(decoded->width, 42u);
        const std::uint8_t* left = &decoded->pixels.pixels[(2 * 42 + 0) * 4];
        const std::uint8_t* inside = &decoded->pixels.pixels[(2 * 42 + 1) * 4];
        EXPECT_EQ((Bytes(left, left + 4)), (Bytes{0, 0, 0, 0})) << compression;
        EXPECT_EQ((Bytes(inside, inside + 4)), (Bytes{64, 128, 255, 255})) << compression;
    }
}

// A tiled part with mipmap levels: only level 0 is measured and read.
TEST(OpenExrDecoder, DecodesATiledMipmappedPart) {
    const Bytes bytes = testing::tiled_exr_file(10, 7, Imf::Rgba(0.25f, 1.0f, 0.5f, 1.0f));
    const auto decoded = decode_image_bytes(bytes);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    ASSERT_EQ(decoded->width, 10u);
    ASSERT_EQ(decoded->height, 7u);
    const std::uint8_t* last = &decoded->pixels.pixels[(6 * 10 + 9) * 4];
    EXPECT_EQ((Bytes(last, last + 4)), (Bytes{128, 255, 64, 255}));
}

// A header declaring 70,000 pixels a side is refused by our directory walk before the library
// reads the file, without allocating for it.
TEST(OpenExrDecoder, RefusesAHugeDeclarationEarly) {
    auto bytes = exr_file(Imath::Box2i({0, 0}, {3, 3}), Imath::Box2i({0, 0}, {3, 3}),
                          Imf::Rgba(1, 1, 1, 1), Imf::WRITE_RGBA);
    // Widen both windows in the header: each is four little-endian int32 (min x, min y, max x, max
    // y).
    for (const char* name : {"dataWindow", "displayWindow"}) {
        const std::string key(name);
        const auto found = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
        ASSERT_NE(found, bytes.end());
        const std::size_t max_x =
            static_cast<std::size_t>(found - bytes.begin()) + key.size() + 1 + 6 + 4 + 8;
        bytes[max_x] = 0x6f, bytes[max_x + 1] = 0x11, bytes[max_x + 2] = 0x01; // 69,999
    }
    const testing::LargestAllocationProbe probe;
    const auto refused = decode_image_bytes(bytes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Image side exceeds 65535 pixels");
    if (testing::LargestAllocationProbe::available()) {
        EXPECT_LT(probe.largest_bytes(), 1u << 20);
    }
}

// Hostile declarations in a few hundred bytes, each refused by the directory walk with its message
// before anything of the declared size is allocated.
TEST(OpenExrDecoder, RefusesHostileDeclarationsWithoutAllocating) {
    using namespace testing;
    const std::vector<ExrChannel> bgr = {{"B"}, {"G"}, {"R"}};
    // A data window of 2^30 lines: a billion chunk offsets the file does not hold.
    ExrPart tall = exr_flat_part(bgr, {1, 2, 3}, 0, 0, 4, 1, exr_box(0, 0, 3, 0));
    tall.attributes[2].value = exr_box(0, 0, 3, 1 << 30);
    // 8000 × 4001 pixels: past the pixel cap.
    ExrPart wide = exr_flat_part(bgr, {1, 2, 3}, 0, 0, 4, 1, exr_box(0, 0, 7999, 4000));
    // A preview attribute declaring 65535 × 65535 pixels of 4 bytes in 8 bytes: the library
    // would allocate the declared pixels before reading them.
    ExrPart preview = exr_flat_part(bgr, {1, 2, 3}, 0, 0, 4, 1, exr_box(0, 0, 3, 0));
    ExrBytes preview_value;
    put_u32(preview_value, 65'535);
    put_u32(preview_value, 65'535);
    preview.attributes.push_back({"preview", "preview", preview_value});
    // A ZIP chunk whose stream does not inflate to its block.
    ExrPart bomb = exr_flat_part(bgr, {1, 2, 3}, 0, 0, 4, 1, exr_box(0, 0, 3, 0));
    bomb.attributes[1].value = {3};
    bomb.chunks = {exr_line_chunk(0, {0x78, 0x9c, 0x63, 0x60, 0x18, 0x05, 0xa3, 0x60, 0x14})};
    const struct {
        const char* name;
        ExrBytes bytes;
        std::string message;
    } cases[] = {
        {"tall data window", assemble_exr(2, {tall}), "Invalid or truncated EXR directory"},
        {"past the pixel cap", assemble_exr(2, {wide}), "Image exceeds the 32-megapixel limit"},
        {"huge preview", assemble_exr(2, {preview}), "Invalid or truncated EXR directory"},
        {"ZIP chunk not inflating to its block", assemble_exr(2, {bomb}),
         "Invalid or truncated EXR compressed block"},
    };
    for (const auto& c : cases) {
        const testing::LargestAllocationProbe probe;
        const auto refused = decode_image_bytes(c.bytes);
        ASSERT_FALSE(refused) << c.name;
        EXPECT_EQ(refused.error().message().en, c.message) << c.name;
        if (testing::LargestAllocationProbe::available()) {
            EXPECT_LT(probe.largest_bytes(), 1u << 20) << c.name;
        }
    }
}

// 6 × 4 display, data from (1, 1) to (3, 2): B 0.25, G 0.5, R 1.0 as halves.
Bytes inner_data_file() {
    using namespace testing;
    return assemble_exr(2, {exr_flat_part({{"B"}, {"G"}, {"R"}},
                                          {kHalfQuarter, kHalfHalf, kHalfOne}, 1, 1, 3, 2,
                                          exr_box(0, 0, 5, 3))});
}

float float_at(const Bytes& floats, std::size_t index) {
    float value = 0;
    std::memcpy(&value, floats.data() + index * 4, 4);
    return value;
}

TEST(OpenExrAdapter, ReadsFloatsOverTheDisplayWindow) {
    const Bytes bytes = inner_data_file();
    const core::CancelToken none;
    const auto plan = plan_exr_decode(bytes, bytes.size(), none);
    ASSERT_TRUE(plan) << plan.error().message().en;
    auto decoder = open_exr_decoder(bytes, *plan, none);
    ASSERT_TRUE(decoder) << decoder.error().message().en;
    EXPECT_EQ(decoder->width(), 6u);
    EXPECT_EQ(decoder->height(), 4u);
    EXPECT_EQ(decoder->color_type(), SourceColorType::Rgb32F);
    ASSERT_EQ(decoder->total_bytes(), 6u * 4u * 12u);
    Bytes floats(decoder->total_bytes(), 0xee);
    ASSERT_TRUE(read_exr_image(*decoder, floats));
    for (std::size_t y = 0; y < 4; ++y) {
        for (std::size_t x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            const std::size_t at = (y * 6 + x) * 3;
            EXPECT_EQ(float_at(floats, at), inside ? 1.0f : 0.0f) << x << "," << y;
            EXPECT_EQ(float_at(floats, at + 1), inside ? 0.5f : 0.0f) << x << "," << y;
            EXPECT_EQ(float_at(floats, at + 2), inside ? 0.25f : 0.0f) << x << "," << y;
        }
    }
}

TEST(OpenExrAdapter, RefusesAWrongBufferAndACancelLeavesItUnwritten) {
    const Bytes bytes = inner_data_file();
    core::CancelSource cancel;
    const auto plan = plan_exr_decode(bytes, bytes.size(), cancel);
    ASSERT_TRUE(plan);
    auto decoder = open_exr_decoder(bytes, *plan, cancel);
    ASSERT_TRUE(decoder);
    Bytes short_buffer(decoder->total_bytes() - 1, 0xee);
    const auto refused = read_exr_image(*decoder, short_buffer);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "EXR output buffer size mismatch");

    cancel.cancel_and_drop();
    Bytes buffer(decoder->total_bytes(), 0xee);
    const auto cancelled = read_exr_image(*decoder, buffer);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message().en, "Image reading canceled");
    EXPECT_EQ(buffer, Bytes(buffer.size(), 0xee));
}

// The library must find the part, windows and alpha channel the plan approved.
TEST(OpenExrAdapter, RefusesALibraryViewOtherThanThePlan) {
    const Bytes bytes = inner_data_file();
    const core::CancelToken none;
    const ExrDecodePlan plan = *plan_exr_decode(bytes, bytes.size(), none);
    ExrDecodePlan other_index = plan, other_window = plan, other_alpha = plan;
    other_index.part_index = 1;
    other_window.data_window.x = 2;
    other_alpha.has_alpha = true;
    for (const ExrDecodePlan& changed : {other_index, other_window, other_alpha}) {
        const auto opened = open_exr_decoder(bytes, changed, none);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message().en,
                  "EXR backend selection differs from the approved source");
    }
    ExrDecodePlan empty_data = plan;
    empty_data.data_window.width = 0;
    EXPECT_EQ(open_exr_decoder(bytes, empty_data, none).error().message().en,
              "Invalid EXR data window");
}

// The extended shared mode plans the file and reserves its workspace; the plain shared mode has
// no check for OpenEXR and refuses it.
TEST(OpenExrAdapter, DecodesThroughTheExtendedSharedMode) {
    const Bytes bytes = inner_data_file();
    DecodeRequest request;
    request.bytes = bytes;
    request.capacity = bytes.size();
    request.mode = DecodeBudgetMode::SharedExtended;
    const auto decoded = decode_image_source(request, core::CancelToken{});
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->source_format, ImageSourceFormat::OpenExr);
    EXPECT_EQ(decoded->width, 6u);
    const std::uint8_t* inside = &decoded->pixels.pixels[(1 * 6 + 1) * 4];
    EXPECT_EQ((Bytes(inside, inside + 4)), (Bytes{64, 128, 255, 255}));
    EXPECT_EQ((Bytes(decoded->pixels.pixels.begin(), decoded->pixels.pixels.begin() + 4)),
              (Bytes{0, 0, 0, 255}));

    // Resident bytes that leave room for one float image of a 2400 × 2200 display window
    // (60 MiB) but not for the two the decode holds.
    request.resident_bytes = 150u << 20;
    const Bytes large = testing::assemble_exr(
        2, {testing::exr_flat_part({{"B"}, {"G"}, {"R"}}, {1, 2, 3}, 0, 0, 1, 1,
                                   testing::exr_box(0, 0, 2399, 2199))});
    request.bytes = large;
    request.capacity = large.size();
    const auto refused = decode_image_source(request, core::CancelToken{});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Image reading exceeds the shared resident budget");

    request.mode = DecodeBudgetMode::Shared;
    request.resident_bytes = 0;
    EXPECT_FALSE(decode_image_source(request, core::CancelToken{}));
}

} // namespace
} // namespace brivanta::image
