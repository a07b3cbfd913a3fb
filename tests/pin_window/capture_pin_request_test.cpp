// The capture's hand-over as a pin request: the editable drawing brings the area's own pixels, any
// other pin the rendered picture; with a finish frame the picture stays unframed, the pin takes
// the style and stands at the frame's top-left corner so that the pixels stay where they were.
#include <gtest/gtest.h>

#include "pin_window/pin_process.hpp"

namespace brivanta::pin_window {
namespace {

image::BgraImage filled(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t{width} * height * 4, value);
    return image;
}

// The area is 30 × 20 at (-50, 40); its pixels are 1, the rendered picture 2.
capture_view::PinHandoffRequest handoff(bool editable, float shadow_blur) {
    capture_view::PinHandoffRequest request;
    request.content.area = {-50, 40, 30, 20};
    request.content.pixels = filled(30, 20, 1);
    request.content.rendered = filled(30, 20, 2);
    if (editable) request.content.document = pin::WireRasterDocument{};
    if (shadow_blur > 0) {
        request.content.style.shadow = 1;
        request.content.style.shadow_blur = shadow_blur;
    }
    return request;
}

TEST(CapturePinRequest, ThePictureStandsWhereTheAreaWasInsideItsFrame) {
    struct Case {
        const char* what;
        bool editable;
        float shadow_blur;
        std::int32_t x, y;
        std::uint8_t shown;
    };
    const Case cases[] = {
        {"editable drawing", true, 0, -50, 40, 1},
        {"plain picture", false, 0, -50, 40, 2},
        {"picture in a 4-pixel shadow frame", false, 4, -54, 36, 2},
        {"editable drawing in its frame", true, 4.5f, -55, 35, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<capture_view::PinFirstShowReport> report;
        auto request = capture_pin_request(handoff(c.editable, c.shadow_blur), [&report](capture_view::PinFirstShowReport r) {
            report = r;
            return true;
        });
        ASSERT_TRUE(request) << request.error().message().zh;
        ASSERT_TRUE(request->image);
        // The frame is drawn by the pin: the picture keeps the area's size.
        EXPECT_EQ(request->image->width, 30u);
        EXPECT_EQ(request->image->pixels.front(), c.shown);
        EXPECT_EQ(request->x, c.x);
        EXPECT_EQ(request->y, c.y);
        EXPECT_EQ(request->document.has_value(), c.editable);
        EXPECT_EQ(request->finish.has_value(), c.shadow_blur > 0);

        // The pin's answer reaches the capture: a failure with its text, a shown pin without.
        request->presented(core::Error::internal("窗口创建失败"));
        ASSERT_TRUE(report && report->failure);
        EXPECT_EQ(*report->failure, "窗口创建失败");
        EXPECT_TRUE(request->presented(ShownCapturePin{ui::WindowHandle{}, {0x51, 7, 8}, 3}));
        EXPECT_FALSE(report->failure);
        EXPECT_EQ(report->pin_window, (capture_view::CaptureWindowIdentity{0x51, 7, 8}));
        EXPECT_EQ(report->presented_serial, 3u);
    }
}

TEST(CapturePinRequest, APictureOfAnotherSizeOrAnAreaOutsideItsCaptureIsRefused) {
    auto resized = handoff(false, 4);
    resized.content.rendered = filled(31, 20, 2);
    const auto ignore = [](capture_view::PinFirstShowReport) { return true; };
    auto refused = capture_pin_request(resized, ignore);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "截图贴图 raw 像素与选区尺寸不一致");

    auto outside = handoff(false, 0);
    auto source = std::make_shared<pin::PinCaptureSource>();
    source->left = -40;
    source->top = 40;
    source->width = 100;
    source->height = 100;
    outside.content.source = source;
    refused = capture_pin_request(outside, ignore);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "截图贴图选区为空或超出来源");
}

}  // namespace
}  // namespace brivanta::pin_window
