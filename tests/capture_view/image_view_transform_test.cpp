/*
 * Checks the arithmetic that places an image in the viewport: mapping between image and device
 * pixels, the default frame, fitting, zooming and refitting on resize. A transform is an origin
 * plus one scale, and the session keeps it together with a fit mode that decides whether a resize
 * may replace it. The last test covers the separate rule for discarding unsaved changes, which
 * depends on the state last warned about.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "capture_view/image_view_transform.hpp"

namespace brivanta::capture_view {
namespace {

TEST(ImageViewTransform, MapsBothWaysWithAnAsymmetricTransform) {
    const ImageViewTransform t{13, -7, 2.5f};
    // Independently: device = origin + image × scale, each axis on its own.
    const auto device = image_to_device(t, {4, 9});
    EXPECT_FLOAT_EQ(device.x, 13 + 4 * 2.5f);
    EXPECT_FLOAT_EQ(device.y, -7 + 9 * 2.5f);
    // The inverse subtracts the origin before dividing: (23 - 13) / 2.5 = 4 and (15.5 + 7) / 2.5 =
    // 9.
    const auto image = device_to_image(t, {23, 15.5f});
    EXPECT_FLOAT_EQ(image.x, 4);
    EXPECT_FLOAT_EQ(image.y, 9);
}

TEST(ImageViewTransform, PointsBecomeSaturatedDevicePixels) {
    // Rounds to nearest: 10.2 × 1.5 = 15.3 gives 15, 10.4 × 1.5 = 15.6 gives 16. Negative and NaN
    // input gives 0, and 6e9 stops at the largest 32-bit value.
    EXPECT_EQ(points_to_device_pixels(10.2f, 1.5f), 15u);
    EXPECT_EQ(points_to_device_pixels(10.4f, 1.5f), 16u);
    EXPECT_EQ(points_to_device_pixels(-3, 2), 0u);
    EXPECT_EQ(points_to_device_pixels(std::nanf(""), 2), 0u);
    EXPECT_EQ(points_to_device_pixels(3e9f, 2), 4294967295u);
}

TEST(ImageViewTransform, DefaultFrameBands) {
    // 760 points and wider: the 196-point bottom band; narrower: 260.
    EXPECT_EQ(default_image_frame(1520, 1000, 2), (image::PixelRect{48, 184, 1424, 1000 - 184 - 392}));
    // 1518 pixels at scale 2 are 759 points, just under the limit, so the bottom band takes 260 ×
    // 2 = 520 pixels.
    EXPECT_EQ(default_image_frame(1518, 1000, 2), (image::PixelRect{48, 184, 1422, 1000 - 184 - 520}));
    // Bands wider than the viewport: x from a quarter of the width, sizes at least 1.
    EXPECT_EQ(default_image_frame(40, 90, 1), (image::PixelRect{10, 30, 1, 1}));
}

TEST(ImageViewTransform, FitNeverEnlargesAndCentres) {
    const image::PixelRect frame{24, 92, 1600, 900};
    // The tighter axis wins: 1600 / 4000 = 0.4 but 900 / 3000 = 0.3. The image is then 1200 wide,
    // and half of the 400 left over goes on each side.
    const auto big = fit_image_transform(frame, 4000, 3000);
    EXPECT_FLOAT_EQ(big.scale, 0.3f);
    EXPECT_FLOAT_EQ(big.origin_x, 24 + (1600 - 1200) * 0.5f);
    EXPECT_FLOAT_EQ(big.origin_y, 92);
    const auto small = fit_image_transform(frame, 100, 100);
    EXPECT_FLOAT_EQ(small.scale, 1);
    EXPECT_FLOAT_EQ(small.origin_x, 24 + 750);
    EXPECT_FLOAT_EQ(small.origin_y, 92 + 400);
}

TEST(ImageViewTransform, ZoomKeepsThePointUnderThePointer) {
    const ImageViewTransform t{13, -7, 2.5f};
    const float x = 301, y = 77;
    const auto before = device_to_image(t, {x, y});
    // The image point at x is (301 - 13) / 2.5 = 115.2, so at scale 4 the origin must move to 301
    // - 460.8 = -159.8.
    const auto zoomed = zoom_about(t, 4, x, y);
    EXPECT_FLOAT_EQ(zoomed.scale, 4);
    const auto after = device_to_image(zoomed, {x, y});
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    // Scales above 8 are clamped, while zero, negative and non-finite ones leave the transform
    // untouched.
    EXPECT_FLOAT_EQ(zoom_about(t, 20, x, y).scale, 8);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) EXPECT_EQ(zoom_about(t, bad, x, y), t);
}

TEST(ImageViewTransform, ResizesRefitOnlyInFitMode) {
    ImageSession session;
    // This viewport leaves a 1600 by 900 frame after the margins and bands, hence the scale of 0.3
    // below.
    EXPECT_TRUE(update_image_viewport(session, 1648, 1188, 1, 4000, 3000));
    EXPECT_FLOAT_EQ(session.transform.scale, 0.3f);
    EXPECT_FALSE(update_image_viewport(session, 1648, 1188, 1, 4000, 3000));
    session.transform = zoom_about(session.transform, 0.5f, 100, 100);
    session.fit_mode = false;
    const auto zoomed = session.transform;
    // True reports the changed viewport, not a refit: the transform stays as zoomed.
    EXPECT_TRUE(update_image_viewport(session, 1000, 800, 1, 4000, 3000));
    EXPECT_EQ(session.transform, zoomed);
}

TEST(ImageViewTransform, UnsavedChangesWarnOnceThenDiscard) {
    // Carries the warned state from one call to the next, so the same edit passes the second time
    // while a different one warns again.
    std::optional<SavedState> warned;
    std::string status;
    const SavedState saved{3, image::PixelRect{1, 2, 3, 4}};
    EXPECT_TRUE(confirm_discard_unsaved_changes(std::nullopt, warned, {9, std::nullopt}, status));
    EXPECT_TRUE(confirm_discard_unsaved_changes(saved, warned, saved, status));
    const SavedState edited{4, image::PixelRect{1, 2, 3, 4}};
    EXPECT_FALSE(confirm_discard_unsaved_changes(saved, warned, edited, status));
    EXPECT_EQ(status, "有未保存的修改：再按一次 Esc 或再次关闭即放弃；Ctrl+C 复制，Ctrl+S 保存。");
    EXPECT_TRUE(confirm_discard_unsaved_changes(saved, warned, edited, status));
    EXPECT_FALSE(confirm_discard_unsaved_changes(saved, warned, {5, std::nullopt}, status));
}

}  // namespace
}  // namespace brivanta::capture_view
