#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/decode/entries.hpp"
#include "image/heif/hdr_preview.hpp"
#include "image/hevc_fixture.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A P010 frame of `width` × `height` with the given 10-bit luma per pixel and neutral chroma.
Bytes p010(std::uint32_t width, std::uint32_t height, const std::vector<std::uint16_t>& luma) {
    Bytes bytes(std::size_t{width} * 2 * height * 3 / 2, 0);
    const auto put = [&](std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<std::uint8_t>(value << 6);
        bytes[at + 1] = static_cast<std::uint8_t>((value << 6) >> 8);
    };
    for (std::size_t i = 0; i < luma.size(); ++i) put(2 * i, luma[i]);
    for (std::size_t at = std::size_t{width} * 2 * height; at < bytes.size(); at += 2) put(at, 512);
    return bytes;
}

// The ST 2084 inverse EOTF, written out here to pick code values.
double pq_code_of(double nits) {
    const double y = std::pow(nits / 10000.0, 0.1593017578125);
    return std::pow((0.8359375 + 18.8515625 * y) / (1.0 + 18.6875 * y), 78.84375);
}

TEST(HdrPreview, TransferFunctionsAtTheirAnchors) {
    EXPECT_DOUBLE_EQ(*pq_to_nits(0.0), 0.0);
    EXPECT_NEAR(*pq_to_nits(1.0), 10'000.0, 1e-6);
    EXPECT_NEAR(*pq_to_nits(0.508), 100.0, 1.0);
    EXPECT_NEAR(*hlg_to_scene_light(0.5), 1.0 / 12.0, 1e-12);
    EXPECT_EQ(*hlg_to_scene_light(1.0), 1.0);
    EXPECT_EQ(pq_to_nits(1.5).error().message().en, "Invalid HDR pixel or numerical result");
    EXPECT_EQ(select_hdr_cicp(12, 16, false).error().message().en, "Unsupported HDR primaries");
    EXPECT_EQ(select_hdr_cicp(1, 1, false).error().message().en, "Unsupported HDR transfer function");
}

TEST(HdrPreview, P010FramesAreCheckedAndSampled) {
    const CicpColour full{1, 16, 1, 1};
    const Bytes hd(3840ull * 1080 * 3 / 2, 0);
    EXPECT_TRUE(describe_p010_frame(hd, 1920, 1080, 3840, 0, 0, 1920, 1080, full));
    Bytes longer = hd;
    longer.push_back(0);
    const std::string invalid = "Invalid P010 stride, plane length, crop, or sampling coordinates";
    EXPECT_EQ(describe_p010_frame(longer, 1920, 1080, 3840, 0, 0, 1920, 1080, full).error().message().en, invalid);
    EXPECT_EQ(describe_p010_frame(hd, 1920, 1080, 3840, 1, 0, 1918, 1080, full).error().message().en, invalid);
    EXPECT_TRUE(describe_p010_frame(hd, 1920, 1080, 3840, 2, 0, 1918, 1080, full));
    for (const std::uint16_t matrix : {std::uint16_t{0}, std::uint16_t{2}, std::uint16_t{10}}) {
        EXPECT_FALSE(describe_p010_frame(hd, 1920, 1080, 3840, 0, 0, 1920, 1080, {1, 16, matrix, 1}));
    }

    // Limited range: Y 64 is black and Y 940 white, with neutral chroma.
    const Bytes limited = p010(2, 2, {64, 940, 64, 940});
    const auto frame = describe_p010_frame(limited, 2, 2, 4, 0, 0, 2, 2, {1, 16, 1, 0});
    ASSERT_TRUE(frame);
    EXPECT_EQ(*sample_p010_pixel(*frame, 0, 0), (std::array<std::uint16_t, 4>{0, 0, 0, 65535}));
    EXPECT_EQ(*sample_p010_pixel(*frame, 1, 0), (std::array<std::uint16_t, 4>{65535, 65535, 65535, 65535}));
    EXPECT_FALSE(sample_p010_pixel(*frame, 2, 0));
}

// PQ greys of 50 and 10,000 nits and black in a 4 × 2 frame, turned a quarter clockwise: the
// source's top-left lands top-right of the 2 × 4 result.
TEST(HdrPreview, MapsPqGreysThroughTheKneeAndOrients) {
    const auto code = [](double nits) { return static_cast<std::uint16_t>(std::lround(pq_code_of(nits) * 1023.0)); };
    const Bytes bytes = p010(4, 2, {0, code(50), code(50), code(50), code(10'000), code(50), code(50), code(50)});
    const auto frame = describe_p010_frame(bytes, 4, 2, 8, 0, 0, 4, 2, {1, 16, 1, 1});
    ASSERT_TRUE(frame);
    const auto mapped = map_hdr_p010_to_sdr({false, false}, 4, 2, ImageOrientation::Rotate90Clockwise, 0,
                                            1u << 20, {}, *frame);
    ASSERT_TRUE(mapped) << mapped.error().message().en;
    ASSERT_EQ(mapped->width, 2u);
    ASSERT_EQ(mapped->height, 4u);
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return &mapped->pixels[(std::size_t{y} * 2 + x) * 4]; };
    EXPECT_EQ(at(1, 0)[0], 0);   // source (0, 0): black
    EXPECT_EQ(at(1, 0)[3], 255);
    EXPECT_EQ(at(0, 0)[1], 255); // source (0, 1): 10,000 nits, 99.94 after the knee
    EXPECT_NEAR(at(1, 1)[2], 188, 1); // 50 nits: linear 0.5
}

// 10-bit HEIC greys come back through the dispatcher mapped to the fixed SDR preview: PQ 50 nits
// and HLG 0.5 (scene 1/12, 50.7 nits on a 1000-nit display).
TEST(HdrPreview, TenBitHeicItemsMapToThePreview) {
    struct Case {
        const char* name;
        std::uint16_t transfer;
        std::uint16_t code;
        int want;
    };
    const Case cases[] = {
        {"pq", 16,
         static_cast<std::uint16_t>(std::lround(pq_code_of(50) * 1023.0)), 188},
        {"hlg", 18, 512, 189},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = hevc_fixture::main10_heic(64, 64, c.code, c.transfer);
        const auto decoded = decode_image_bytes(file);
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        EXPECT_EQ(decoded->color.state, ColorState::HdrMappedToSrgbPreview);
        ASSERT_TRUE(decoded->color_note);
        EXPECT_EQ(decoded->color_note->en, "HDR mapped to a fixed 100-nit SDR preview; editing and saving "
                                            "use this 8-bit copy, without the original HDR precision.");
        // The preview is our own sRGB: its export facts say so, with no source profile to keep.
        ASSERT_TRUE(decoded->metadata);
        EXPECT_EQ(decoded->metadata->color.color_state, ExportColorState::HdrMapped);
        EXPECT_FALSE(decoded->metadata->icc);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(decoded->pixels.pixels[4 * 100 + i], c.want, 3) << i;
    }
}

} // namespace
} // namespace brivanta::image
