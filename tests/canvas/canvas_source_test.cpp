/*
 * Checks how images, solid colours, frozen screens and captures become canvas sources, and how
 * pixels are read back from them. Creating a source yields a pair: the source itself and the
 * preview images to show. Later calls take the source, and for layers the previews too, which must
 * match it in number. Previews may be flattened, tiled or scaled down, while crops must still
 * return the exact pixels, so many tests compare the two.
 */
#include "canvas/source/canvas_source.hpp"

#include <gtest/gtest.h>

namespace brivanta::canvas {
namespace {

// Every colour byte is 90 and only alpha varies, so a test can make single pixels transparent by
// writing one byte.
BgraImage filled(std::uint32_t width, std::uint32_t height, std::uint8_t alpha = 255) {
    BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 90);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = alpha;
    return image;
}

TEST(CanvasSource, SizeLimits) {
    // The limits are inclusive: 8,000 × 4,000 is exactly 32,000,000 pixels and passes, one more
    // row does not. 65,535 × 488 is 31,980,120, so that row tests the longest side; 65,536 × 1
    // fails on its side alone.
    struct Case { std::uint32_t w, h; bool ok; };
    for (const Case c : {Case{65'535, 488, true}, Case{65'536, 1, false}, Case{0, 10, false}, Case{8'000, 4'000, true},
                         Case{8'000, 4'001, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const auto solid = new_solid_canvas_source(0xFF112233, c.w, c.h);
        EXPECT_EQ(solid.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(solid.error().message().en, "Invalid solid canvas size, or over 32 megapixels / 65535 px per side");
        }
    }
    // The buffer must hold exactly width × height × 4 bytes, here 400; one byte fewer or more is
    // refused.
    BgraImage short_buffer = filled(10, 10);
    short_buffer.pixels.pop_back();
    EXPECT_EQ(new_canvas_source(short_buffer).error().message().zh, "图片尺寸无效或超过 3200 万像素 / 65535 单边限制");
    BgraImage long_buffer = filled(10, 10);
    long_buffer.pixels.push_back(0);
    EXPECT_FALSE(new_canvas_source(long_buffer).has_value());
}

TEST(CanvasSource, OpaqueImagesShareOneRenderImage) {
    const auto opaque = new_canvas_source(filled(20, 10));
    ASSERT_TRUE(opaque.has_value());
    const auto& exact = std::get<ImageVariant>(opaque->first.variant).exact;
    // With nothing to flatten, preview and exact image are the same object, which saves a second
    // copy of the pixels.
    EXPECT_EQ(opaque->second.at(0), exact);
    BgraImage almost = filled(20, 10);
    // Byte 3 is the first pixel's alpha; a single pixel just below opaque is enough to need a
    // separate preview.
    almost.pixels[3] = 254;
    const auto translucent = new_canvas_source(almost);
    ASSERT_TRUE(translucent.has_value());
    const RenderImage& preview = translucent->second.at(0);
    EXPECT_NE(preview, std::get<ImageVariant>(translucent->first.variant).exact);
    // The preview is flattened, so its alpha is full even where the source's is not.
    EXPECT_EQ(preview.frame(0)->pixels[3], 255);
}

TEST(CanvasSource, WideImagesBecomeTiles) {
    BgraImage wide = filled(16'385, 100);
    wide.pixels[(4096 + 5) * 4 + 3] = 0;  // the second tile alone has transparency
    const auto tiled = new_canvas_source(std::move(wide));
    ASSERT_TRUE(tiled.has_value());
    const auto& tiles = std::get<TilesVariant>(tiled->first.variant).tiles;
    // Tiles are 4,096 px wide: four full ones cover 16,384 px and the fifth holds the last column.
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[4].rect, (PixelRect{16'384, 0, 1, 100}));
    // Each tile decides for itself whether it needs a flattened preview, so one transparent pixel
    // does not cost the whole image a second copy.
    EXPECT_EQ(tiles[0].preview, tiles[0].exact);
    EXPECT_NE(tiles[1].preview, tiles[1].exact);
    // The pattern continues from the left neighbour: image x = 4101 is in cell 256 (dark? 4101/16 = 256, even → light).
    EXPECT_EQ(tiles[1].preview.frame(0)->pixels[5 * 4], checkerboard_grey(4101, 0));
    // Crops across the seam read both tiles; the exact image behind a preview is its tile.
    const auto crop = crop_canvas_source(tiled->first, {4090, 0, 12, 1});
    ASSERT_TRUE(crop.has_value());
    EXPECT_EQ(crop->pixels[(11 - 0) * 4 + 3], 0);  // x = 4101 is the transparent pixel
    EXPECT_EQ(canvas_source_preview_image(tiled->first, tiles[1].preview), tiles[1].exact);
}

TEST(CanvasSource, CropsAndSolidColours) {
    const auto source = new_canvas_source(filled(30, 20));
    // An empty crop is refused like one that is too wide; below, 25 + 6 = 31 passes the right edge
    // at 30.
    EXPECT_EQ(crop_canvas_source(source->first, {0, 0, 0, 5}).error().message().zh, "裁剪范围超出原图");
    EXPECT_FALSE(crop_canvas_source(source->first, {25, 0, 6, 5}).has_value());
    auto solid = new_solid_canvas_source(0xFF102030, 8, 8);
    ASSERT_TRUE(solid.has_value());
    EXPECT_TRUE(solid->second.empty());
    const auto crop = crop_canvas_source(solid->first, {2, 2, 2, 2});
    // The colour is given as alpha, red, green, blue from the highest byte down, while pixels are
    // stored blue first.
    EXPECT_EQ(std::vector<std::uint8_t>(crop->pixels.begin(), crop->pixels.begin() + 4),
              (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0xFF}));
    // The result says whether anything changed: the same colour gives false, and so does a source
    // that is not a solid colour.
    EXPECT_FALSE(set_canvas_source_solid_colour(solid->first, 0xFF102030));
    EXPECT_TRUE(set_canvas_source_solid_colour(solid->first, 0xFF000000));
    auto image = new_canvas_source(filled(4, 4));
    EXPECT_FALSE(set_canvas_source_solid_colour(image->first, 0xFF000000));
}

TEST(CanvasSource, EditorShowsHugeImagesThroughARaster) {
    const auto editor = new_editor_canvas_source(filled(20'000, 1'000));
    ASSERT_TRUE(editor.has_value());
    const auto& scaled = std::get<ScaledImageVariant>(editor->first.variant);
    // The long side is reduced to 1,024; the short one becomes 1,000 × 1,024 / 20,000 = 51.2 and
    // is rounded up to 52.
    EXPECT_EQ(scaled.plan.raster, (PixelRange{0, 0, 1'024, 52}));
    EXPECT_EQ(editor->second.at(0).frame(0)->width, 1'024u);
    const auto crop = crop_canvas_source(editor->first, {19'990, 990, 10, 10});
    ASSERT_TRUE(crop.has_value());  // full-resolution pixels, not raster ones
    EXPECT_EQ(crop->width, 10u);
    // A copy, because refreshing changes the source in place and the original is const.
    auto source = editor->first;
    const auto refreshed = refresh_raster_preview(source, {0, 0, 2'000, 1'000}, 0.5f);
    // Two layers of result: the outer one tells failure from success, the inner one is empty when
    // no new image had to be made. At scale 0.5 the 2,000 visible pixels give a raster 1,000 wide.
    ASSERT_TRUE(refreshed.has_value() && refreshed->has_value());
    EXPECT_EQ((*refreshed)->frame(0)->width, 1'000u);
    // The same plan again only moves the visible range.
    EXPECT_FALSE(refresh_raster_preview(source, {1, 0, 1'999, 1'000}, 0.5f).value().has_value());
    EXPECT_EQ(std::get<ScaledImageVariant>(source.variant).visible, (PixelRange{1, 0, 1'999, 1'000}));
    auto plain = new_canvas_source(filled(4, 4));
    EXPECT_FALSE(refresh_raster_preview(plain->first, {0, 0, 4, 4}, 1.0f).value().has_value());
}

TEST(CanvasSource, LayersMustMatchThePreviews) {
    auto solid = new_solid_canvas_source(0, 4, 4);
    // A solid colour has no screens, so no previews is the matching number and one preview is
    // already too many.
    EXPECT_TRUE(canvas_source_layers(solid->first, {})->empty());
    const auto one = render_image_from_bgra(1, 1, {0, 0, 0, 255});
    EXPECT_EQ(canvas_source_layers(solid->first, {one}).error().message().zh, "截图 CPU 平面与原始屏幕数量不匹配");
    const auto screen = [](std::int32_t x) {
        return grab::FrozenDesktop::create({x, 0, 1920, 1080}, std::vector<std::uint8_t>(1920 * 1080 * 4, 255)).value();
    };
    std::vector<grab::FrozenDesktop> screens;
    screens.push_back(screen(-1920));
    screens.push_back(screen(0));
    const auto frozen = canvas_source_from_frozen_screens(grab::build_frozen_screens(std::move(screens), 0, 0, 0).value());
    EXPECT_FALSE(canvas_source_layers(frozen.first, {one}).has_value());
    const auto layers = canvas_source_layers(frozen.first, frozen.second);
    ASSERT_TRUE(layers.has_value());
    // Layer rectangles are relative to the desktop's left edge: the screen at x 0 lies 0 −
    // (−1,920) = 1,920 from it.
    EXPECT_EQ((*layers)[1].rect, (PixelRect{1920, 0, 1920, 1080}));
}

}  // namespace
}  // namespace brivanta::canvas

namespace brivanta::canvas {
namespace {

TEST(CanvasSource, DesktopFramesServeAsTheirOwnExactImages) {
    grab::DesktopFrames frames;
    frames.bounds = {-1280, 0, 3200, 1080};
    // The frames carry no pixel data here; the render images passed beside them stand for the
    // pixels.
    frames.frames = {{{-1280, 56, 1280, 1024}, nullptr}, {{0, 0, 1920, 1080}, nullptr}};
    frames.cursor_screen = 1;
    const auto left = render_image_from_bgra(1, 1, {0, 0, 0, 255});
    const auto right = render_image_from_bgra(1, 1, {1, 1, 1, 255});
    const auto source = canvas_source_from_desktop_frames(frames, {left, right});
    EXPECT_EQ(source.first.bounds, (core::DesktopRect{-1280, 0, 3200, 1080}));
    EXPECT_EQ(source.first.pointer_screen, 1u);
    const auto layers = canvas_source_layers(source.first, source.second);
    ASSERT_TRUE(layers.has_value());
    EXPECT_EQ((*layers)[0].exact, left);
    // The left screen sits 56 px lower than the desktop's top, and that offset must survive the
    // change to canvas coordinates.
    EXPECT_EQ((*layers)[0].rect, (PixelRect{0, 56, 1280, 1024}));
    EXPECT_EQ((*layers)[1].rect, (PixelRect{1280, 0, 1920, 1080}));
    BgraImage half;
    half.width = 1;
    half.height = 1;
    half.pixels = {200, 100, 50, 128};
    // Half-transparent pixels are shown over black: 200 × 128 / 255 is about 100, and alpha
    // becomes 255.
    EXPECT_EQ(canvas_source_display_pixels(source.first, half, {0, 0}), (std::vector<std::uint8_t>{100, 50, 25, 255}));
}

}  // namespace
}  // namespace brivanta::canvas

namespace brivanta::canvas {
namespace {

// A fill of 7, 7, 7 with one 4 × 4 plane at (2, 2). The plane's pixels carry their own index 0 to
// 15 in the blue byte and alpha 128, so a test can tell which pixel it got and whether alpha was
// kept.
std::shared_ptr<const pin::PinCaptureSource> capture_source(std::uint32_t width, std::uint32_t height) {
    BgraImage plane;
    plane.width = 4;
    plane.height = 4;
    for (std::uint8_t i = 0; i < 16; ++i) {
        for (const std::uint8_t v : {i, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{128}}) plane.pixels.push_back(v);
    }
    auto built = pin::build_pin_capture_source(-100, 50, width, height, image::BgraColour{7, 7, 7, 255},
                                               {{RenderImage::from_image(std::move(plane)), {2, 2, 4, 4}}});
    return built.value();
}

TEST(CanvasSource, CompositeRendersFromTheCaptureSource) {
    const auto made = new_composite_canvas_source(capture_source(10, 10), {1, 1, 5, 5});
    ASSERT_TRUE(made.has_value());
    const auto& [source, previews] = *made;
    EXPECT_EQ(source.bounds, (core::DesktopRect{-100, 50, 10, 10}));
    ASSERT_EQ(previews.size(), 1u);
    const BgraImage& preview = *previews[0].frame(0);
    EXPECT_EQ(preview.width, 5u);
    // (0, 0) of the range is fill; (1, 1) is the plane's first pixel, kept with its own alpha.
    EXPECT_EQ(std::vector<std::uint8_t>(preview.pixels.begin(), preview.pixels.begin() + 4), (std::vector<std::uint8_t>{7, 7, 7, 255}));
    // Byte 24 is pixel (1, 1) of a row 5 wide: (1 × 5 + 1) × 4. It shows source pixel (2, 2),
    // since the range starts at (1, 1).
    EXPECT_EQ(std::vector<std::uint8_t>(preview.pixels.begin() + 24, preview.pixels.begin() + 28), (std::vector<std::uint8_t>{0, 0, 0, 128}));
    EXPECT_EQ(capture_screen_rect(source, 0), (PixelRect{1, 1, 5, 5}));
    EXPECT_EQ(canvas_source_preview_image(source, previews[0]), previews[0]);

    const auto crop = crop_canvas_source(source, {5, 5, 2, 1});
    ASSERT_TRUE(crop.has_value());
    // Source pixel (5, 5) is the plane's last one, index 15; (6, 5) lies past the plane and shows
    // the fill.
    EXPECT_EQ(crop->pixels, (std::vector<std::uint8_t>{15, 0, 0, 128, 7, 7, 7, 255}));
    // Unlike the desktop source above, a composite keeps the alpha of its pixels for display.
    EXPECT_EQ(canvas_source_display_pixels(source, *crop, {5, 5}), crop->pixels);
    EXPECT_FALSE(canvas_source_layers(source, previews).has_value());

    // 6 + 5 = 11 goes past the source's width of 10.
    const auto outside = new_composite_canvas_source(capture_source(10, 10), {6, 0, 5, 5});
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ(outside.error().message().zh, "截图贴图可见范围超出来源或输出预算");
}

// At 4,000 × 2,001 = 8,004,000 pixels the source is still accepted, but its preview is a single
// transparent pixel instead of a rendered range.
TEST(CanvasSource, LargeCompositeRangesShowATransparentPixel) {
    const auto made = new_composite_canvas_source(capture_source(4'000, 2'001), {0, 0, 4'000, 2'001});
    ASSERT_TRUE(made.has_value());
    const BgraImage& preview = *made->second.at(0).frame(0);
    EXPECT_EQ(preview.width, 1u);
    EXPECT_EQ(preview.pixels, (std::vector<std::uint8_t>{0, 0, 0, 0}));

    // Past 32,000,000 pixels the range is refused whatever the source holds.
    const auto over = new_composite_canvas_source(capture_source(8'000, 4'001), {0, 0, 8'000, 4'001});
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message().zh, "截图贴图可见范围超出来源或输出预算");
}

}  // namespace
}  // namespace brivanta::canvas
