/*
 * Tests how a selection inside a captured desktop area becomes the rectangle and pixels of a pin.
 * capture_pin_visible_rect offsets the selection by the capture origin, widens it by the frame's
 * margin and returns the clamped style with it. capture_pin_content reports layout errors first,
 * then compares the raw buffer with the selection. Failures are matched by their Chinese message
 * text, so rewording a message breaks these cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pin/content/capture_pin_content.hpp"

namespace brivanta::pin {
namespace {

// Held in 64 bits so that the cases can step outside the 32-bit range, as kI32Min - 1 does,
// without overflowing.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

// Success becomes the word "ok", so one table column can hold both outcomes.
std::string error_text(const auto& result) { return result ? "ok" : result.error().message().zh; }

// The byte count is independent of the sides, which lets a case build a buffer that does not fit
// its image.
image::BgraImage raw_image(std::uint32_t width, std::uint32_t height, std::size_t bytes) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(bytes, 0x5A);
    return image;
}

// Shadow 5 wide outside a 2-pixel outside border: a margin of ceil(5 + 2) = 7 on every side;
// corners on at radius 0 clamp to 12.
settings::SelectionFinishStyle framed_style() {
    settings::SelectionFinishStyle style;
    style.corner = 1;
    style.corner_radius = 0;
    style.shadow = 1;
    style.shadow_blur = 5;
    style.border = 1;
    style.border_thickness = 2;
    return style;
}

TEST(CapturePinVisibleRect, TheFramedSelectionOnTheDesktopWithTheClampedStyle) {
    const CaptureDesktopRect capture{.x = -1920, .y = 40, .width = 200, .height = 100};
    const image::PixelRect selection{10, 20, 30, 40};
    auto visible = capture_pin_visible_rect(capture, selection, framed_style());
    ASSERT_TRUE(visible) << error_text(visible);
    constexpr std::int32_t kMargin = 7;
    // With a margin of 7 this is -1917, 53, 44 x 54.
    EXPECT_EQ(visible->rect, (GlobalPhysicalRect{-1920 + 10 - kMargin, 40 + 20 - kMargin, 30 + 2 * kMargin,
                                                 40 + 2 * kMargin}));
    EXPECT_EQ(visible->style.corner_radius, 12.0f);
    EXPECT_EQ(visible->style.shadow_blur, 5.0f);

    // Without a visible frame the window is the selection itself.
    settings::SelectionFinishStyle plain;
    // NaN equals nothing, so the later comparison with 0 shows that the value was replaced.
    plain.shadow_blur = std::nanf("");
    auto bare = capture_pin_visible_rect(capture, selection, plain);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->rect, (GlobalPhysicalRect{-1910, 60, 30, 40}));
    EXPECT_EQ(bare->style.shadow_blur, 0.0f);
}

TEST(CapturePinVisibleRect, TheFirstFailingCheckWins) {
    constexpr std::string_view kOutside = "截图贴图选区为空或超出来源";
    const struct {
        const char* name;
        CaptureDesktopRect capture;
        image::PixelRect selection;
        std::string_view want;
    } cases[] = {
        {"empty selection", {0, 0, 100, 100}, {0, 0, 0, 10}, kOutside},
        {"selection past the right edge", {0, 0, 100, 100}, {71, 0, 30, 10}, kOutside},
        {"selection past the bottom", {0, 0, 100, 100}, {0, 91, 10, 10}, kOutside},
        {"selection ending on the edges", {0, 0, 100, 100}, {70, 90, 30, 10}, "ok"},
        {"capture left of 32 bits", {kI32Min - 1, 0, 100, 100}, {0, 0, 10, 10}, "截图贴图左边界溢出"},
        {"capture reaching past 32 bits", {kI32Max - 50, 0, 100, 100}, {0, 0, 10, 10}, "截图贴图右边界溢出"},
        // The selection itself fits; its frame reaches 7 pixels further left.
        {"frame left of 32 bits", {kI32Min, 0, 100, 100}, {3, 0, 10, 10}, "截图贴图左边界溢出"},
        {"frame above 32 bits", {0, kI32Min, 100, 100}, {0, 7, 10, 10}, "ok"},
        {"framed output over 32 million pixels", {0, 0, 6000, 6000}, {0, 0, 5700, 5600},
         "放大导出超过 3200 万像素 / 65535 单边限制，请降低贴图缩放比例"},
    };
    // The capture must fit as a whole: at kI32Max - 50 a width of 100 overflows, although the
    // framed selection would end in range. In the last case 5700 x 5600 is 31,920,000 pixels, and
    // only the margin, giving 5714 x 5614 = 32,078,396, passes the limit.
    for (const auto& c : cases) {
        EXPECT_EQ(error_text(capture_pin_visible_rect(c.capture, c.selection, framed_style())), c.want) << c.name;
    }
}

TEST(CapturePinContent, LayoutFirstThenThePixelsOfTheSelection) {
    const CaptureDesktopRect capture{.x = 0, .y = 0, .width = 50, .height = 50};
    constexpr std::string_view kMismatch = "截图贴图 raw 像素与选区尺寸不一致";
    EXPECT_EQ(error_text(capture_pin_content(capture, {4, 4, 1, 1}, raw_image(1, 1, 4), framed_style())), "ok");
    EXPECT_EQ(error_text(capture_pin_content(capture, {4, 4, 1, 1}, raw_image(1, 1, 5), framed_style())), kMismatch);
    // 2 x 3 has the same 24 bytes as 3 x 2, so the sides must be compared too.
    EXPECT_EQ(error_text(capture_pin_content(capture, {0, 0, 3, 2}, raw_image(2, 3, 24), framed_style())), kMismatch);
    // Wrong pixels and a selection outside the capture: the layout speaks.
    EXPECT_EQ(error_text(capture_pin_content(capture, {45, 0, 10, 2}, raw_image(1, 1, 5), framed_style())),
              "截图贴图选区为空或超出来源");

    image::BgraImage raw = raw_image(3, 2, 24);
    // Taken before the move, because raw gives up its buffer there.
    const auto* bytes = raw.pixels.data();
    auto content = capture_pin_content(capture, {5, 6, 3, 2}, std::move(raw), framed_style());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->raw.pixels.data(), bytes);  // moved, not copied
    // 5 - 7 = -2 and 6 - 7 = -1: the frame may reach outside the capture.
    EXPECT_EQ(content->visible, (GlobalPhysicalRect{-2, -1, 17, 16}));
    EXPECT_EQ(content->style.corner_radius, 12.0f);
}

}  // namespace
}  // namespace brivanta::pin
