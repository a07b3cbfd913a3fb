#include "viewer/view_transform.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

TEST(ViewTransform, ZoomKeepsTheAnchorOnScreenWithinItsLimits) {
    struct Case {
        float zoom;
        float expected_zoom;
    };
    // Image point under anchor (500, 300) with offset (100, 50) and zoom 2: (200, 125).
    for (const Case c : {Case{4, 4}, Case{0.5f, 0.5f}, Case{20, 8}, Case{0.00001f, 0.0001f}}) {
        ImageViewTransform view{100, 50, 2};
        zoom_view_transform(view, c.zoom, 500, 300);
        EXPECT_FLOAT_EQ(view.zoom, c.expected_zoom);
        EXPECT_NEAR(view.offset_x + 200 * view.zoom, 500, 1e-3);
        EXPECT_NEAR(view.offset_y + 125 * view.zoom, 300, 1e-3);
    }
    // A preview whose pixels each stand for 10 source pixels goes up to 8 source pixels' worth.
    ImageViewTransform preview{0, 0, 1};
    zoom_view_transform(preview, 500, 0, 0, 10);
    EXPECT_FLOAT_EQ(preview.zoom, 80);
    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        ImageViewTransform view{100, 50, 2};
        zoom_view_transform(view, bad, 500, 300);
        EXPECT_EQ(view, (ImageViewTransform{100, 50, 2}));
    }
}

TEST(ViewTransform, FitCentresTheContentAndNeverEnlargesIt) {
    struct Case {
        image::PixelRect content;
        image::PixelRect client;
        ImageViewTransform expected;
    };
    const Case cases[] = {
        {{0, 0, 300, 200}, {0, 0, 1000, 800}, {350, 300, 1}},
        {{0, 0, 4000, 1000}, {10, 20, 1000, 1000}, {10, 395, 0.25f}},
        // A content rectangle that starts inside the image is shifted back by its origin.
        {{100, 40, 2000, 500}, {0, 0, 1000, 1000}, {-50, 355, 0.5f}},
    };
    for (const Case& c : cases) {
        ImageViewTransform view{7, 7, 3};
        fit_view_transform(view, c.content, c.client);
        EXPECT_FLOAT_EQ(view.zoom, c.expected.zoom);
        EXPECT_FLOAT_EQ(view.offset_x, c.expected.offset_x);
        EXPECT_FLOAT_EQ(view.offset_y, c.expected.offset_y);
    }
}

}  // namespace
}  // namespace brivanta::viewer
