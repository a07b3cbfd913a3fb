/*
 * Compares resample_plane_source with a slow reference that works out each output pixel by itself.
 * Sources are made of planes placed in a shared domain, with an optional fill for places no plane
 * covers. Random but repeatable bytes feed both sides, and results must agree byte for byte.
 * Further tests require the same bytes from one and sixteen workers, and a fixed message when
 * source pixels are lacking.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "pin/content/plane_resampler.hpp"

namespace brivanta::pin {
namespace {

// Owns the bytes that view() hands out by reference, so it must outlive any PlaneSource built from
// it.
struct OwnedPlane {
    std::vector<std::uint8_t> pixels;
    SourcePlane view(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) const {
        return {pixels, x, y, width, height};
    }
};

OwnedPlane random_plane(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    // The standard fixes the sequence of mt19937 for a given seed, so a failing pixel can be
    // reproduced.
    std::mt19937 random(seed);
    OwnedPlane plane;
    plane.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    // The cast keeps the low eight bits. Alpha is random too, which exercises the premultiplied
    // path.
    for (auto& byte : plane.pixels) byte = static_cast<std::uint8_t>(random());
    return plane;
}

// Algorithm written out per pixel, independently of the row cache: the last covering plane, then
// the fill; premultiplied bilinear taps; straight output.
std::array<std::uint8_t, 4> reference_pixel(const PlaneSource& source, const render::OutputProjection& p,
                                            std::uint32_t i, std::uint32_t j) {
    // Turns a position measured from pixel edges into two neighbours and a fraction. Subtracting
    // 0.5 moves to pixel centres: 10.75 becomes 10.25, so pixels 10 and 11 with fraction 0.25.
    // Clamping t and the second neighbour to the domain repeats the edge pixel instead of reading
    // outside.
    const auto tap = [](float s, double lo, double hi) {
        const double t = std::clamp(double(s) - 0.5, lo, hi);
        const double i0 = std::floor(t);
        return std::tuple{t - i0, std::uint32_t(i0), std::uint32_t(std::min(i0 + 1, hi))};
    };
    const auto& d = source.domain;
    // Maps the centre of an output pixel back to the source. In the enlarged case, column 0 gives
    // 3 + 0.75 / 2.6 ≈ 3.29, which blends columns 2 and 3. Column 2 lies left of the projected
    // rectangle but inside the domain, and the domain is what limits the taps.
    const auto [fx, x0, x1] = tap(float(p.source.x) + (float(i) + 0.5f + p.offset_x) / p.scale_x, d.x, d.x + d.width - 1);
    const auto [fy, y0, y1] = tap(float(p.source.y) + (float(j) + 0.5f + p.offset_y) / p.scale_y, d.y, d.y + d.height - 1);
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        std::array<std::uint8_t, 4> found{};
        bool covered = false;
        // There is no break: a later plane overwrites an earlier one, which makes the last
        // covering plane win.
        for (const auto& plane : source.planes) {
            if (x < plane.x || y < plane.y || x >= plane.x + plane.width || y >= plane.y + plane.height) continue;
            const std::size_t at = (std::size_t(y - plane.y) * plane.width + (x - plane.x)) * 4;
            std::copy_n(&plane.pixels[at], 4, found.begin());
            covered = true;
        }
        if (!covered) {
            // The lowest byte of the fill is channel 0, so 0x80102030 gives 0x30, 0x20, 0x10 and
            // alpha 0x80. The fill must be set wherever a tap can miss all planes.
            for (int c = 0; c < 4; ++c) found[std::size_t(c)] = std::uint8_t(*source.fill >> (8 * c));
        }
        return found;
    };
    const std::tuple<std::uint32_t, std::uint32_t, double> taps[] = {
        {x0, y0, (1 - fy) * (1 - fx)}, {x1, y0, (1 - fy) * fx}, {x0, y1, (1 - fx) * fy}, {x1, y1, fx * fy}};
    double sum[4] = {};
    for (const auto& [x, y, w] : taps) {
        // A tap without weight is not looked up, so it needs neither a plane nor a fill.
        if (w == 0.0) continue;
        const auto px = pixel(x, y);
        // Weighting colour by alpha keeps hidden colour out of the blend. Half of colour 200 at
        // alpha 255 and half of a fully transparent pixel sum to 100 and 127.5; dividing gives
        // back 200, with alpha 128.
        const double k = px[3] / 255.0;
        for (int c = 0; c < 3; ++c) sum[c] += px[std::size_t(c)] * k * w;
        sum[3] += w * px[3];
    }
    // With no alpha at all the division below would be by zero, so the result is transparent
    // black.
    if (!(sum[3] > 0)) return {0, 0, 0, 0};
    const auto round = [](double v) { return std::uint8_t(std::clamp(std::round(v), 0.0, 255.0)); };
    return {round(sum[0] * 255 / sum[3]), round(sum[1] * 255 / sum[3]), round(sum[2] * 255 / sum[3]), round(sum[3])};
}

TEST(PlaneResampler, MatchesTheAlgorithmPixelByPixel) {
    const auto base = random_plane(37, 23, 1);
    const auto patch = random_plane(9, 5, 2);
    // The patch covers columns 30 to 38 and rows 20 to 24, overlapping the base's corner and
    // reaching past it. The 41 × 26 domain is larger still, so the fill is used as well.
    PlaneSource source{{base.view(0, 0, 37, 23), patch.view(30, 20, 9, 5)}, {0, 0, 41, 26}, std::nullopt, 0x80102030};
    struct Case {
        const char* name;
        render::OutputProjection projection;
    };
    const Case cases[] = {
        {"identity", render::OutputProjection::identity({0, 0, 41, 26})},
        {"enlarged, asymmetric", {{3, 2, 20, 15}, 0.25f, -1.5f, 53, 41, 2.6f, 2.9f}},
        {"reduced", {{0, 0, 41, 26}, 0.0f, 0.0f, 13, 7, 0.31f, 0.27f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = resample_plane_source(source, c.projection, 1);
        ASSERT_TRUE(out) << out.error().message().zh;
        for (std::uint32_t j = 0; j < out->height; ++j) {
            for (std::uint32_t i = 0; i < out->width; ++i) {
                const auto want = reference_pixel(source, c.projection, i, j);
                const std::uint8_t* got = &out->pixels[(std::size_t(j) * out->width + i) * 4];
                ASSERT_TRUE(std::equal(want.begin(), want.end(), got)) << i << "," << j;
            }
        }
    }
    // The identity of an opaque plane is the plane itself.
    auto opaque = random_plane(5, 4, 3);
    // At alpha 255 premultiplying and dividing cancel out, so the bytes can be compared directly.
    for (std::size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
    const PlaneSource plain{{opaque.view(0, 0, 5, 4)}, {0, 0, 5, 4}, std::nullopt, std::nullopt};
    EXPECT_EQ(resample_plane_source(plain, render::OutputProjection::identity({0, 0, 5, 4}), 1)->pixels, opaque.pixels);
}

TEST(PlaneResampler, OneAndSixteenWorkersGiveTheSameBytes) {
    const auto base = random_plane(640, 360, 4);
    const PlaneSource source{{base.view(0, 0, 640, 360)}, {0, 0, 640, 360}, std::nullopt, std::nullopt};
    const render::OutputProjection projection{{0, 0, 640, 360}, 0.0f, 0.0f, 1100, 619, 1100.0f / 640, 619.0f / 360};
    auto one = resample_plane_source(source, projection, 1);
    auto sixteen = resample_plane_source(source, projection, 16);
    ASSERT_TRUE(one && sixteen);
    EXPECT_EQ(one->pixels, sixteen->pixels);
    // The count depends on both arguments: just under 1,048,576 pixels gives one worker even with
    // 64 as the second argument, and a second argument of 1 gives one worker for a large output.
    // The largest request here gives 16.
    EXPECT_EQ(resample_worker_count(1'048'575, 64), 1);
    EXPECT_EQ(resample_worker_count(5 * 1'048'576, 8), 4);
    EXPECT_EQ(resample_worker_count(64 * 1'048'576, 64), 16);
    EXPECT_EQ(resample_worker_count(64 * 1'048'576, 1), 1);
}

TEST(PlaneResampler, ReportsWhatIsMissing) {
    const auto base = random_plane(4, 4, 5);
    // The plane fills columns 0 to 3 of an eight-column domain and there is no fill, so columns 4
    // to 7 have no source.
    PlaneSource gap{{base.view(0, 0, 4, 4)}, {0, 0, 8, 4}, std::nullopt, std::nullopt};
    auto missing = resample_plane_source(gap, render::OutputProjection::identity({0, 0, 8, 4}), 1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message().zh, "取色位置缺少源像素");
    // A 4 × 4 plane needs 64 bytes and gets 40. It covers the whole domain by its stated size, so
    // the fault is its length and not a gap.
    PlaneSource short_plane{{{std::span(base.pixels).first(40), 0, 0, 4, 4}}, {0, 0, 4, 4}, std::nullopt, std::nullopt};
    auto incomplete = resample_plane_source(short_plane, render::OutputProjection::identity({0, 0, 4, 4}), 1);
    ASSERT_FALSE(incomplete);
    EXPECT_EQ(incomplete.error().message().zh, "取色源像素不完整");
}

}  // namespace
}  // namespace brivanta::pin
