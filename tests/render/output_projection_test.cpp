/*
 * Pins down the arithmetic from document coordinates to output pixels: subtract the source origin,
 * multiply by the scale, subtract the offset, then clip to the output size. Projections built on
 * it are checked for where a rectangle lands, which source pixel an output pixel samples, and
 * whether a text object can be redrawn under them.
 */
#include "render/output_projection.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace brivanta::render {
namespace {

TEST(ProjectRectToOutput, ClampsToTheOutput) {
    const OutputProjection doubled{{100, 100, 50, 40}, 0, 0, 100, 80, 2, 2};
    EXPECT_EQ(project_rect_to_output(doubled, {100, 100, 50, 40}, 0), (PixelRect{0, 0, 100, 80}));
    // x runs from (0 - 100) × 2 = -200 to -100, wholly left of the output, so the answer is no
    // rectangle rather than an empty one.
    EXPECT_EQ(project_rect_to_output(doubled, {0, 100, 50, 40}, 0), std::nullopt);
    // Edges round outwards: x spans 20.5 to 22.5 and becomes 20 to 23, a width of 3, while y
    // already falls on whole pixels, 40 to 42.
    EXPECT_EQ(project_rect_to_output(doubled, {110.25f, 120, 1, 1}, 0), (PixelRect{20, 40, 3, 2}));
    // The margin is in output pixels and is added after scaling: 20 to 22 grows to 18.5 to 23.5,
    // then rounds out to 18 to 24.
    EXPECT_EQ(project_rect_to_output(doubled, {110, 120, 1, 1}, 1.5f), (PixelRect{18, 38, 6, 6}));
    const OutputProjection shifted{{0, 0, 10, 10}, 5, 0, 10, 10, 1, 1};
    EXPECT_EQ(project_rect_to_output(shifted, {0, 0, 4, 4}, 0), std::nullopt);
}

TEST(NewOutputProjection, RepeatsSourcePixelsAtScaleTwo) {
    BgraImage source = render::new_bgra_image({0, 0, 100, 50});
    for (std::size_t i = 0; i < source.pixels.size(); ++i) source.pixels[i] = static_cast<std::uint8_t>(i * 7);
    render::TileSet set;
    set.tiles.push_back({source.pixels, {0, 0, 100, 50}});
    const auto out = new_output_projection({{0, 0, 100, 50}, 0, 0, 200, 100, 2, 2}, set);
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->width, 200u);
    // Integer division picks the source pixel: output columns 0 and 1 both read source column 0.
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 200; ++x)
            for (std::size_t c = 0; c < 4; ++c)
                ASSERT_EQ(out->pixels[(y * 200 + x) * 4 + c], source.pixels[((y / 2) * 100 + x / 2) * 4 + c]);
}

TEST(NewOutputProjection, BaseWinsAndUncoveredIsBackground) {
    const std::vector<std::uint8_t> red{0, 0, 255, 255};
    const std::vector<std::uint8_t> blue{255, 0, 0, 255};
    render::TileSet set;
    set.tiles.push_back({red, {0, 0, 1, 1}});
    // Bytes run blue, green, red, alpha. Base and tile cover the same pixel, so blue at x = 0
    // shows the base taking precedence; x = 1 has neither and becomes opaque black.
    set.base = render::Tile{blue, {0, 0, 1, 1}};
    const auto out = new_output_projection({{0, 0, 2, 1}, 0, 0, 2, 1, 1, 1}, set);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 0, 255}));
    const auto offset = new_output_projection({{0, 0, 1, 1}, -3, 0, 1, 1, 1, 1}, set);  // samples x = -2.5
    EXPECT_EQ(offset->pixels, (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace brivanta::render

namespace brivanta::render {
namespace {

TEST(ValidateTargetText, ToolsStylesAndSizes) {
    annotation::AnnotationObject text;
    text.tool = annotation::Tool::Text;
    text.points = {{10, 10}, {100, 40}};
    const auto identity = OutputProjection::identity({0, 0, 200, 100});
    EXPECT_TRUE(validate_target_text(text, identity).has_value());
    annotation::AnnotationObject rectangle = text;
    rectangle.tool = annotation::Tool::Rectangle;
    EXPECT_EQ(validate_target_text(rectangle, identity).error().message().zh, "目标文字重绘仅支持文字、水印和序号");
    OutputProjection flat = identity;
    flat.scale_y = 0;
    EXPECT_EQ(validate_target_text(text, flat).error().message().zh, "目标文字样式或尺寸无效");
    annotation::AnnotationObject empty = text;
    // Zero width is not an error: both points share x = 10 and the object still passes.
    empty.points = {{10, 10}, {10, 40}};
    EXPECT_TRUE(validate_target_text(empty, identity).has_value());
    annotation::AnnotationObject far = text;
    far.points = {{-INFINITY, 10}, {100, 40}};
    EXPECT_EQ(validate_target_text(far, identity).error().message().zh, "目标文字坐标不是有限数值");
    // An outline so wide that even 512-column tiles of the text renderer would exceed 64 MiB.
    annotation::AnnotationObject outlined = text;
    outlined.style.text.outline = true;
    outlined.style.text.outline_width = 3000;
    EXPECT_EQ(validate_target_text(outlined, identity).error().message().zh, "目标文字描边超过 64 MiB 临时缓冲预算");
}

}  // namespace
}  // namespace brivanta::render
