// The capture's hand-over as a pin request: the editable drawing brings the area's own pixels at
// the area's place; a rendered picture larger than the area (a finish frame) is centred over it.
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

TEST(CapturePinRequest, EditableDrawingsBringThePlainPixelsElseTheRenderedPictureCentred) {
    struct Case {
        const char* what;
        bool editable;
        std::uint32_t rendered_width, rendered_height;
        std::int32_t x, y;
        std::uint8_t shown;
    };
    // The area is 30 × 20 at (-50, 40); its pixels are 1, the rendered picture 2.
    const Case cases[] = {
        {"editable drawing", true, 30, 20, -50, 40, 1},
        {"plain picture", false, 30, 20, -50, 40, 2},
        {"framed picture, 8 wider and 6 taller", false, 38, 26, -54, 37, 2},
    };
    for (const auto& c : cases) {
        capture_view::PinHandoffRequest handoff;
        handoff.content.area = {-50, 40, 30, 20};
        handoff.content.pixels = filled(30, 20, 1);
        handoff.content.rendered = filled(c.rendered_width, c.rendered_height, 2);
        if (c.editable) handoff.content.document = pin::WireRasterDocument{};
        std::optional<capture_view::PinFirstShowReport> report;
        auto request = capture_pin_request(handoff, [&report](capture_view::PinFirstShowReport r) {
            report = r;
            return true;
        });
        ASSERT_TRUE(request.image) << c.what;
        EXPECT_EQ(request.image->pixels.front(), c.shown) << c.what;
        EXPECT_EQ(request.x, c.x) << c.what;
        EXPECT_EQ(request.y, c.y) << c.what;
        EXPECT_EQ(request.document.has_value(), c.editable) << c.what;

        // The pin's answer reaches the capture: a failure with its text, a shown pin without.
        request.presented(core::Error::internal("窗口创建失败"));
        ASSERT_TRUE(report && report->failure) << c.what;
        EXPECT_EQ(*report->failure, "窗口创建失败");
        EXPECT_TRUE(request.presented(ShownCapturePin{ui::WindowHandle{}, {0x51, 7, 8}, 3}));
        EXPECT_FALSE(report->failure) << c.what;
        EXPECT_EQ(report->pin_window, (capture_view::CaptureWindowIdentity{0x51, 7, 8})) << c.what;
        EXPECT_EQ(report->presented_serial, 3u) << c.what;
    }
}

}  // namespace
}  // namespace brivanta::pin_window
