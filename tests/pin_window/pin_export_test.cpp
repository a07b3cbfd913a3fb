#include <gtest/gtest.h>

#include <cmath>

#include "pin_window/pin_export.hpp"
#include "selection_finish/rendering.hpp"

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
        EXPECT_EQ(rendered({frame, zoom, 255, false, std::nullopt, {}}), frame);
    }
}

// Each output pixel is the nearest picture pixel to its centre: checked against that mapping
// computed here, on a picture whose every pixel differs.
TEST(PinExport, AnEnlargedPinExportsAtItsZoomPixelByNearestPixel) {
    const auto frame = asymmetric_frame();
    const float zoom = 1.5f;
    const auto image = rendered({frame, zoom, 255, false, std::nullopt, {}});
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
    const auto image = rendered({frame, 1.0f, 128, false, std::nullopt, {}});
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
    expect_refused({asymmetric_frame(), 1.0f, 255, true, std::nullopt, {}}, "贴图图像正在处理，请稍后再试");
    expect_refused({std::make_shared<const image::BgraImage>(), 1.0f, 255, false, std::nullopt, {}}, "导出底图没有像素");
    image::BgraImage wide;
    wide.width = 20000;
    wide.height = 1;
    wide.pixels.assign(20000 * 4, 0);
    expect_refused({std::make_shared<const image::BgraImage>(std::move(wide)), 4.0f, 255, false, std::nullopt, {}},
                   "放大导出超过 3200 万像素 / 65535 单边限制，请降低贴图缩放比例");
}

// A 7 × 3 picture in a frame with rounded corners and a 10-pixel shadow.
render::SelectionFinishStyle shadowed_corners() {
    render::SelectionFinishStyle style;
    style.corner = 1;
    style.corner_radius = 1;
    style.shadow = 1;
    style.shadow_blur = 10;
    style.shadow_opacity = 0.5f;
    style.shadow_color = 0xFF204060;
    return style;
}

// At zoom 1 (and below) the framed export is the selection finish of the picture, as a capture's
// output of the same area with the same finish is.
TEST(PinExport, AFramedPinAtZoomOneExportsTheSelectionFinish) {
    const auto frame = asymmetric_frame();
    auto style = shadowed_corners();
    auto finished = selection_finish::apply_selection_finish(style, *frame);
    ASSERT_TRUE(finished);
    for (const float zoom : {1.0f, 0.5f}) {
        const auto image = rendered({frame, zoom, 255, false, shadowed_corners(), {}});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 27u);
        EXPECT_EQ(image->pixels, finished->pixels) << zoom;
    }
}

// At zoom 2 the output is rint(2 × (7 + 20)) wide: the margin is 20 output pixels, each content
// pixel the picture pixel nearest its centre, and the band around holds only shadow colour.
TEST(PinExport, AnEnlargedFramedPinKeepsItsMarginAtTheZoom) {
    const auto frame = asymmetric_frame();
    const auto image = rendered({frame, 2.0f, 255, false, shadowed_corners(), {}});
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 54u);
    ASSERT_EQ(image->height, 46u);
    for (std::uint32_t j = 0; j < image->height; ++j) {
        for (std::uint32_t i = 0; i < image->width; ++i) {
            const auto* got = &image->pixels[(j * image->width + i) * 4];
            const bool content = i >= 20 && i < 34 && j >= 20 && j < 26;
            const bool corner = (i < 22 || i >= 32) && (j < 22 || j >= 24);
            if (content && !corner) {
                const auto* want = &frame->pixels[(((j - 20) / 2) * 7 + (i - 20) / 2) * 4];
                ASSERT_TRUE(std::equal(got, got + 4, want)) << i << "," << j;
            } else if (!content && got[3] != 0) {
                ASSERT_EQ(got[2], 0x20) << i << "," << j;
                ASSERT_EQ(got[1], 0x40) << i << "," << j;
                ASSERT_EQ(got[0], 0x60) << i << "," << j;
            }
        }
    }
}

} // namespace
} // namespace brivanta::pin_window
