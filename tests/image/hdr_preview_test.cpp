#include <gtest/gtest.h>

#include <array>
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

// Y'CbCr to R'G'B' in the textbook form with the green row written out (Kg = 1 - Kr - Kb):
// G' = Y' - 2 Kb (1 - Kb) / Kg · Cb' - 2 Kr (1 - Kr) / Kg · Cr'.
std::array<std::uint16_t, 4> expected_rgb(double y, double cb, double cr, double kr, double kb) {
    const double kg = 1.0 - kr - kb;
    const double rgb[3] = {y + 2.0 * (1.0 - kr) * cr,
                           y - 2.0 * kb * (1.0 - kb) / kg * cb - 2.0 * kr * (1.0 - kr) / kg * cr,
                           y + 2.0 * (1.0 - kb) * cb};
    std::array<std::uint16_t, 4> out{0, 0, 0, 65535};
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(rgb[c], 0.0); // unclipped, so that every term shows
        EXPECT_LT(rgb[c], 1.0);
        out[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(std::lround(rgb[c] * 65535.0));
    }
    return out;
}

// Chroma that is far from neutral, in a 4 × 4 frame with padded rows (stride 12 bytes) cropped to
// its lower right 2 × 2: the sample comes from the crop's luma and from the one chroma pair that
// serves its 2 × 2 block, under each matrix and range. Every luma sample and chroma pair of the
// frame differs, so a wrong row, column, stride or pair shows.
TEST(HdrPreview, P010SamplingWithColouredChroma) {
    constexpr std::uint32_t kStride = 12;
    Bytes bytes(kStride * 4 + kStride * 2, 0);
    const auto put = [&](std::size_t at, std::uint32_t value) {
        bytes[at] = static_cast<std::uint8_t>(value << 6);
        bytes[at + 1] = static_cast<std::uint8_t>((value << 6) >> 8);
    };
    const auto luma = [](std::uint32_t row, std::uint32_t column) { return 300 + 97 * row + 41 * column; };
    const auto cb = [](std::uint32_t row, std::uint32_t pair) { return 380 + 150 * row + 60 * pair; };
    const auto cr = [](std::uint32_t row, std::uint32_t pair) { return 650 - 120 * row - 45 * pair; };
    for (std::uint32_t row = 0; row < 4; ++row)
        for (std::uint32_t column = 0; column < 6; ++column) put(row * kStride + 2 * column, luma(row, column));
    for (std::uint32_t row = 0; row < 2; ++row) {
        for (std::uint32_t pair = 0; pair < 3; ++pair) {
            put(4 * kStride + row * kStride + 4 * pair, cb(row, pair));
            put(4 * kStride + row * kStride + 4 * pair + 2, cr(row, pair));
        }
    }
    struct Case {
        const char* name;
        std::uint16_t matrix;
        bool full;
        double kr, kb;
    };
    const Case cases[] = {
        {"BT.709 limited", 1, false, 0.2126, 0.0722},
        {"BT.601 full", 5, true, 0.299, 0.114},
        {"BT.2020 limited", 9, false, 0.2627, 0.0593},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = describe_p010_frame(bytes, 4, 4, kStride, 2, 2, 2, 2, {9, 16, c.matrix, c.full ? std::uint8_t{1} : std::uint8_t{0}});
        ASSERT_TRUE(frame) << frame.error().message().en;
        for (std::uint32_t y = 0; y < 2; ++y) {
            for (std::uint32_t x = 0; x < 2; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                // The crop's (x, y) is the frame's (x + 2, y + 2); its chroma is row 1, pair 1.
                const double yv = luma(y + 2, x + 2), cbv = cb(1, 1), crv = cr(1, 1);
                const double y_norm = c.full ? yv / 1023.0 : (yv - 64.0) / 876.0;
                const double chroma_scale = c.full ? 1023.0 : 896.0;
                const auto want = expected_rgb(y_norm, (cbv - 512.0) / chroma_scale,
                                               (crv - 512.0) / chroma_scale, c.kr, c.kb);
                const auto got = sample_p010_pixel(*frame, x, y);
                ASSERT_TRUE(got) << got.error().message().en;
                EXPECT_EQ(*got, want);
            }
        }
    }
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
