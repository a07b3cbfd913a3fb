#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "support/pattern_image.hpp"
#include "tools/compare_view.hpp"

namespace brivanta::tools {
namespace {

// The fraction of the displayed image under a point of the pane.
std::pair<double, double> image_fraction_at(const CompareImageRect& shown, double x, double y) {
    return {(x - shown.left) / shown.width, (y - shown.top) / shown.height};
}

TEST(CompareView, BothPanesShowTheSameRelativeRegionAfterZoomAndPan) {
    const ComparePane left{0, 0, 400, 300}, right{410, 0, 250, 500};
    CompareViewState view;
    const auto first = compare_viewport_layout(view, 1600, 900, left);
    ASSERT_TRUE(first);
    // Zoom at an off-centre point of the first pane: the image point under it stays there.
    const auto before = image_fraction_at(*first, 300, 70);
    ASSERT_TRUE(compare_zoom_at(view, left, *first, 3.0, 300, 70));
    const auto zoomed = compare_viewport_layout(view, 1600, 900, left);
    ASSERT_TRUE(zoomed);
    const auto after = image_fraction_at(*zoomed, 300, 70);
    EXPECT_NEAR(after.first, before.first, 1e-12);
    EXPECT_NEAR(after.second, before.second, 1e-12);
    ASSERT_TRUE(compare_pan_by(view, *zoomed, -25, 40));

    // Each pane, whatever its own image and size, has the same fractions at its centre and edges.
    const auto a = compare_viewport_layout(view, 1600, 900, left);
    const auto b = compare_viewport_layout(view, 333, 1000, right);
    ASSERT_TRUE(a && b);
    const auto centre_a = image_fraction_at(*a, left.x + left.width / 2, left.y + left.height / 2);
    const auto centre_b = image_fraction_at(*b, right.x + right.width / 2, right.y + right.height / 2);
    EXPECT_NEAR(centre_a.first, centre_b.first, 1e-12);
    EXPECT_NEAR(centre_a.second, centre_b.second, 1e-12);
    EXPECT_NEAR(centre_a.first, view.pan_x, 1e-12);
    EXPECT_DOUBLE_EQ(a->width / (1600 * a->fit), b->width / (333 * b->fit));
}

TEST(CompareView, BoundsClampAndWheelSteps) {
    CompareViewState view{kCompareMaxZoom, 0.5, 0.5};
    const ComparePane pane{0, 0, 100, 100};
    const auto shown = compare_viewport_layout(view, 10, 10, pane);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(compare_zoom_at(view, pane, *shown, 2.0, 50, 50));
    EXPECT_FALSE(compare_zoom_at(view, pane, *shown, 2.0, 150, 50));
    EXPECT_EQ(view.zoom, kCompareMaxZoom);

    CompareViewState fit;
    const auto whole = compare_viewport_layout(fit, 10, 10, pane);
    ASSERT_TRUE(compare_pan_by(fit, *whole, -1000, 1000));
    EXPECT_EQ(fit.pan_x, 1.0);
    EXPECT_EQ(fit.pan_y, 0.0);
    EXPECT_FALSE(compare_pan_by(fit, *whole, -1000, 1000));

    EXPECT_NEAR(compare_wheel_factor(3 * 48), std::exp(0.36), 1e-12);
    EXPECT_NEAR(compare_wheel_factor(5000), std::exp(2.5), 1e-12);
    EXPECT_NEAR(compare_wheel_factor(-5000), std::exp(-2.5), 1e-12);
    // 100 %: a 10-pixel image fitted into 100 units at scale 2 shows one pixel per device pixel.
    CompareViewState actual;
    ASSERT_TRUE(compare_actual_size(actual, *whole, 2.0));
    EXPECT_DOUBLE_EQ(actual.zoom, 0.05);
}

TEST(CompareSampling, SizesShrinkToTheSampleBudget) {
    const std::vector<std::tuple<double, double, double, std::uint32_t, std::uint32_t, bool>> cases = {
        {3840, 2160, 1, 1885, 1060, true},
        {640, 480, 1.5, 960, 720, false},
        {0.2, 0.2, 1, 1, 1, false},
        {20'000, 10, 1, 8192, 4, true},
    };
    for (const auto& [w, h, scale, sw, sh, reduced] : cases) {
        const auto size = compare_sampling_size(w, h, scale);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, sw) << w;
        EXPECT_EQ(size->height, sh) << w;
        EXPECT_EQ(size->downsampled, reduced) << w;
    }
    EXPECT_FALSE(compare_sampling_size(NAN, 1, 1));
}

TEST(CompareSampling, SamplesTheVisibleRegionNearestNeighbour) {
    const image::BgraImage image = testing::asymmetric_pattern(8, 6);
    const ComparePane pane{10, 20, 8, 6};
    const auto pixel = [](const image::BgraImage& im, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &im.pixels[(std::size_t{y} * im.width + x) * 4];
        return std::vector<std::uint8_t>(p, p + 4);
    };
    // At fit the pane shows the image one to one.
    const auto fitted = sample_compare_viewport(image, {}, pane, {8, 6, false}, {});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->pixels, image.pixels);
    // Twice the zoom about the centre, panned to the top-left quarter: each image pixel covers
    // 2 × 2 sample pixels, starting at image pixel (0, 0).
    const CompareViewState quarter{2.0, 0.25, 0.25};
    const auto zoomed = sample_compare_viewport(image, quarter, pane, {8, 6, false}, {});
    ASSERT_TRUE(zoomed);
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(pixel(*zoomed, x, y), pixel(image, x / 2, y / 2)) << x << "," << y;
    // Zoomed out to half, the image is 4 × 3 units from pane point (2, 1.5): a sample pixel takes
    // the image pixel under its centre, and the margins around the image stay transparent.
    const auto small = sample_compare_viewport(image, {0.5, 0.5, 0.5}, pane, {8, 6, false}, {});
    ASSERT_TRUE(small);
    EXPECT_EQ(pixel(*small, 0, 0), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*small, 2, 1), pixel(image, 1, 0));
    EXPECT_EQ(pixel(*small, 5, 3), pixel(image, 7, 4));
    EXPECT_EQ(pixel(*small, 5, 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(CompareLabel, KeepsTheFileNameAndShortensLongOnes) {
    EXPECT_EQ(compare_label_for_path("/home/u/shots/before.png"), "before.png");
    EXPECT_EQ(compare_label_for_path("Result (as saved)"), "Result (as saved)");
    std::string wide;
    for (int i = 0; i < 111; ++i) wide += i < 40 ? "前" : "后";
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += "前";
    expected += "…";
    for (int i = 0; i < 68; ++i) expected += "后";
    EXPECT_EQ(compare_label_for_path("/d/" + wide), expected);
    const std::string exactly(110, 'x');
    EXPECT_EQ(compare_label_for_path(exactly), exactly);
}

}  // namespace
}  // namespace brivanta::tools
