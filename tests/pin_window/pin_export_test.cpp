#include <gtest/gtest.h>

#include <cmath>

#include "pin_window/pin_export.hpp"

namespace brivanta::pin_window {
namespace {

// 7 × 3 pixels, every one different, half of them translucent.
std::shared_ptr<const image::BgraImage> asymmetric_frame() {
    image::BgraImage image;
    image.width = 7;
    image.height = 3;
    image.pixels.resize(7 * 3 * 4);
    for (std::size_t i = 0; i < 21; ++i) {
        image.pixels[i * 4 + 0] = static_cast<std::uint8_t>(i * 11);
        image.pixels[i * 4 + 1] = static_cast<std::uint8_t>(250 - i * 5);
        image.pixels[i * 4 + 2] = static_cast<std::uint8_t>(i * 3 + 7);
        image.pixels[i * 4 + 3] = i % 2 ? 255 : 128;
    }
    return std::make_shared<const image::BgraImage>(std::move(image));
}

std::shared_ptr<const image::BgraImage> rendered(const PinExportInput& input) {
    auto request = build_pin_export_request(input);
    EXPECT_TRUE(request) << request.error().message().zh;
    if (!request) return nullptr;
    auto image = render_pin_export_image(*request);
    EXPECT_TRUE(image) << image.error().message().zh;
    return image ? *image : nullptr;
}

TEST(PinExport, AZoomBelowOneExportsThePictureItself) {
    const auto frame = asymmetric_frame();
    for (const float zoom : {1.0f, 0.5f, 0.0001f}) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(rendered({frame, zoom, 255, false}), frame);
    }
}

// Each output pixel is the nearest picture pixel to its centre: checked against that mapping
// computed here, on a picture whose every pixel differs.
TEST(PinExport, AnEnlargedPinExportsAtItsZoomPixelByNearestPixel) {
    const auto frame = asymmetric_frame();
    const float zoom = 1.5f;
    const auto image = rendered({frame, zoom, 255, false});
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, static_cast<std::uint32_t>(std::rint(7 * 1.5)));   // 10 (half to even)
    ASSERT_EQ(image->height, static_cast<std::uint32_t>(std::rint(3 * 1.5)));  // 4 (half to even)
    for (std::uint32_t j = 0; j < image->height; ++j) {
        for (std::uint32_t i = 0; i < image->width; ++i) {
            const auto sx = static_cast<std::uint32_t>((i + 0.5) * 7.0 / image->width);
            const auto sy = static_cast<std::uint32_t>((j + 0.5) * 3.0 / image->height);
            const auto* got = &image->pixels[(j * image->width + i) * 4];
            const auto* want = &frame->pixels[(sy * 7 + sx) * 4];
            ASSERT_TRUE(std::equal(got, got + 4, want)) << i << "," << j;
        }
    }
}

TEST(PinExport, TheOpacityScalesEveryAlpha) {
    const auto frame = asymmetric_frame();
    const auto image = rendered({frame, 1.0f, 128, false});
    ASSERT_TRUE(image);
    ASSERT_NE(image, frame);
    EXPECT_EQ(image->pixels[3], (128 * 128 + 127) / 255);  // alpha 128
    EXPECT_EQ(image->pixels[7], 128);                      // alpha 255
    EXPECT_EQ(image->pixels[4], frame->pixels[4]);         // colour kept
}

TEST(PinExport, RefusesWhileProcessingAnEmptyPictureAndAnOversizeZoom) {
    const auto expect_refused = [](const PinExportInput& input, std::string_view zh) {
        auto request = build_pin_export_request(input);
        ASSERT_FALSE(request);
        EXPECT_EQ(request.error().message().zh, zh);
    };
    expect_refused({asymmetric_frame(), 1.0f, 255, true}, "贴图图像正在处理，请稍后再试");
    expect_refused({std::make_shared<const image::BgraImage>(), 1.0f, 255, false}, "导出底图没有像素");
    image::BgraImage wide;
    wide.width = 20000;
    wide.height = 1;
    wide.pixels.assign(20000 * 4, 0);
    expect_refused({std::make_shared<const image::BgraImage>(std::move(wide)), 4.0f, 255, false},
                   "放大导出超过 3200 万像素 / 65535 单边限制，请降低贴图缩放比例");
}

} // namespace
} // namespace brivanta::pin_window
