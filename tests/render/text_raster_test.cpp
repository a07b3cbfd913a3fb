#include "render/text_raster.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "annotation/text/format.hpp"
#include "render/projected_text.hpp"
#include "render/output_projection.hpp"
#include "render/projected_scene.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "support/offscreen_qt.hpp"
#include "text/lock.hpp"

namespace brivanta::render {
namespace {

using annotation::AnnotationObject;
using annotation::Tool;

// Text shaping needs a GUI application for its font database; tests run without a display.
class TextRasterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::start_offscreen_qt();
    }
};

AnnotationObject text_object(Tool tool, std::string text, float rotation = 0.0f) {
    AnnotationObject object;
    object.tool = tool;
    object.points = {{20, 20}, {180, 70}};
    object.text = std::move(text);
    object.style.color = 0x000000;
    object.style.font_size = 24;
    object.style.width = 0;
    object.rotation = rotation;
    return object;
}

double total_alpha(const BgraImage& image) {
    double sum = 0;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) sum += image.pixels[i];
    return sum;
}

std::size_t inked(const BgraImage& image) {
    std::size_t count = 0;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) count += image.pixels[i] > 128 ? 1u : 0u;
    return count;
}

constexpr PixelRect kCanvas{0, 0, 400, 300};

TEST_F(TextRasterTest, TextDrawsInkInsideItsBounds) {
    const auto drawn = rasterize_rotated_text(text_object(Tool::Text, "Hello 你好"), kCanvas);
    ASSERT_TRUE(drawn.has_value()) << drawn.error().message().zh;
    ASSERT_TRUE(drawn->has_value());
    EXPECT_GT(inked((*drawn)->second), 50u);
    const auto empty = rasterize_rotated_text(text_object(Tool::Text, ""), kCanvas);
    ASSERT_TRUE(empty.has_value());
    if (*empty) {
        EXPECT_EQ(inked((*empty)->second), 0u);
    }
}

// The ink of the object turned by `rotation`, relative to its ink unturned, and where it lies.
std::pair<double, PixelRect> turned_ink(AnnotationObject object, float rotation) {
    const auto flat = rasterize_rotated_text(object, kCanvas);
    object.rotation = rotation;
    const auto turned = rasterize_rotated_text(object, kCanvas);
    EXPECT_TRUE(flat.has_value() && turned.has_value()) << (turned ? "" : turned.error().message().zh);
    if (!flat || !turned || !*flat || !*turned) return {0.0, {}};
    return {total_alpha((*turned)->second) / total_alpha((*flat)->second), (*turned)->first};
}

TEST_F(TextRasterTest, QuarterTurnCoversTheTurnedPixels) {
    AnnotationObject object = text_object(Tool::Text, "ROTATE");
    object.points = {{100, 100}, {260, 150}};  // turned, it still lies inside the canvas
    // Bilinear resampling softens edges but keeps the amount of ink roughly.
    const auto [ratio, rect] = turned_ink(object, 90);
    EXPECT_GT(ratio, 0.9);
    EXPECT_LT(ratio, 1.1);
    EXPECT_GT(rect.height, rect.width);  // the box stands upright now
    EXPECT_TRUE(rasterize_rotated_text(text_object(Tool::Text, "x", 0.0001f), kCanvas).has_value());
    // A stroke width that is not a number counts as 0 in the local surface's margin.
    AnnotationObject no_width = object;
    no_width.style.width = NAN;
    EXPECT_NEAR(turned_ink(no_width, 90).first, ratio, 0.01);
}

// The alpha-weighted centre of the ink, in canvas pixels.
std::pair<double, double> ink_centre(const PixelRect& rect, const BgraImage& image) {
    double sx = 0, sy = 0, sum = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const double a = image.pixels[(std::size_t{y} * image.width + x) * 4 + 3];
            sx += a * (rect.x + x + 0.5);
            sy += a * (rect.y + y + 0.5);
            sum += a;
        }
    return {sx / sum, sy / sum};
}

// Oblong text laid out from its box's top-left corner, so its ink sits off the box's centre:
// turned by 30°, the ink's centre is the unturned one turned about the box's centre, worked out
// here with plain trigonometry (a positive angle turns clockwise on the y-down canvas). A turn
// the wrong way or about another point lands tens of pixels away.
TEST_F(TextRasterTest, TurnedTextLiesWhereTrigonometryPutsIt) {
    AnnotationObject object = text_object(Tool::Text, "ROTATE");
    object.points = {{100, 100}, {260, 150}};
    const auto flat = rasterize_rotated_text(object, kCanvas);
    object.rotation = 30;
    const auto turned = rasterize_rotated_text(object, kCanvas);
    ASSERT_TRUE(flat.has_value() && *flat && turned.has_value() && *turned);
    const auto [fx, fy] = ink_centre((*flat)->first, (*flat)->second);
    const double cx = 180, cy = 125, radians = 30 * std::numbers::pi / 180;
    ASSERT_GT(std::hypot(fx - cx, fy - cy), 20.0);  // the case only tells turns apart off the centre
    const double want_x = (fx - cx) * std::cos(radians) - (fy - cy) * std::sin(radians) + cx;
    const double want_y = (fx - cx) * std::sin(radians) + (fy - cy) * std::cos(radians) + cy;
    const auto [x, y] = ink_centre((*turned)->first, (*turned)->second);
    EXPECT_NEAR(x, want_x, 0.5);
    EXPECT_NEAR(y, want_y, 0.5);
}

// A watermark tiles its text over its pixel bounds: rows every step y from half a step down until
// a step past the bottom, copies every step x from the left edge, each line turned 30°
// counter-clockwise about its top-left corner. The steps are worked out by hand from the font size
// and the number of characters (code points, not bytes: the Chinese row has 12 bytes).
struct WatermarkCase {
    const char* name;
    float font_size;
    const char* text;
    int step_x;
    int step_y;
};
constexpr WatermarkCase kWatermarkCases[] = {
    {"font 10, four characters", 10, "MMMM", 160, 120},
    {"font 40, six characters", 40, "WWWWWW", 400, 200},
    {"font 20, four Chinese characters", 20, "水印水印", 160, 120},
};

TEST_F(TextRasterTest, WatermarkTilesTurnedCopiesAtItsSteps) {
    constexpr PixelRect kWide{0, 0, 1300, 700};
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    for (const auto& w : kWatermarkCases) {
        SCOPED_TRACE(w.name);
        AnnotationObject mark = text_object(Tool::Watermark, w.text);
        mark.points = {{0, 0}, {static_cast<float>(kWide.width), static_cast<float>(kWide.height)}};
        mark.style.font_size = w.font_size;
        const auto drawn = rasterize_rotated_text(mark, kWide);
        ASSERT_TRUE(drawn.has_value() && *drawn) << (drawn ? "" : drawn.error().message().zh);
        const auto& [rect, image] = **drawn;
        ASSERT_EQ(rect, kWide);
        float advance = 0, line = 0;
        {
            const auto hold = text::lock_text();
            const auto font = annotation::create_text_font(mark.style);
            ASSERT_TRUE(font.has_value());
            advance = font->advance(w.text);
            line = font->ascent() + font->descent();
        }
        std::vector<std::pair<double, double>> origins;
        for (int y = w.step_y / 2; y < static_cast<int>(kWide.height) + w.step_y; y += w.step_y)
            for (int x = 0; x < static_cast<int>(kWide.width); x += w.step_x) origins.push_back({x, y});
        // Where a point lies along (u) and across (v) the turned line that starts at `o`.
        const auto in_line = [&](std::pair<double, double> o, double px, double py, double slack) {
            const double dx = px - o.first, dy = py - o.second;
            const double u = dx * c - dy * s, v = dx * s + dy * c;
            return u >= -slack && u <= advance + slack && v >= -slack && v <= line + slack;
        };
        std::vector<std::size_t> ink_per_copy(origins.size());
        std::size_t stray = 0;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) {
                if (image.pixels[(std::size_t{y} * image.width + x) * 4 + 3] < 128) continue;
                bool placed = false;
                for (std::size_t k = 0; k < origins.size(); ++k) {
                    if (!in_line(origins[k], x + 0.5, y + 0.5, 2.0)) continue;
                    ++ink_per_copy[k];
                    placed = true;
                }
                stray += placed ? 0u : 1u;
            }
        EXPECT_EQ(stray, 0u);
        // Every copy whose turned line box lies wholly inside the image shows ink.
        std::size_t whole = 0;
        for (std::size_t k = 0; k < origins.size(); ++k) {
            const auto [ox, oy] = origins[k];
            bool inside = true;
            for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{double(advance), 0.0}, std::pair{0.0, double(line)},
                                       std::pair{double(advance), double(line)}}) {
                const double px = ox + u * c + v * s, py = oy - u * s + v * c;
                inside = inside && px >= 0 && py >= 0 && px <= kWide.width && py <= kWide.height;
            }
            if (!inside) continue;
            ++whole;
            EXPECT_GT(ink_per_copy[k], 10u) << "copy at " << ox << ", " << oy;
        }
        EXPECT_GE(whole, 4u);
    }
}

// Turned as a whole, a watermark keeps its pattern: the same copies, resampled into place.
TEST_F(TextRasterTest, TurnedWatermarkKeepsItsInk) {
    AnnotationObject mark = text_object(Tool::Watermark, "DRAFT");
    mark.points = {{100, 80}, {300, 220}};
    mark.style.font_size = 16;
    const double ratio = turned_ink(mark, 20).first;
    EXPECT_GT(ratio, 0.9);
    EXPECT_LT(ratio, 1.1);
}

TEST_F(TextRasterTest, SerialIsWhiteOnItsDisc) {
    AnnotationObject serial = text_object(Tool::Serial, "7");
    serial.points = {{50, 50}, {90, 90}};
    serial.style.color = 0xFF0000;
    const auto drawn = rasterize_rotated_text(serial, kCanvas);
    ASSERT_TRUE(drawn.has_value() && *drawn);
    const auto& [rect, image] = **drawn;
    bool white = false, red = false;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        white |= image.pixels[i] > 240 && image.pixels[i + 2] > 240 && image.pixels[i + 3] == 255;
        red |= image.pixels[i] < 10 && image.pixels[i + 2] == 255 && image.pixels[i + 3] == 255;
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(red);
}

// The white of a serial number's digit weighs each pixel; its centre is where the digit sits.
std::pair<double, double> white_centre(const BgraImage& image) {
    double sx = 0, sy = 0, sum = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            const double white = p[2] * (p[3] / 255.0);
            sx += white * x;
            sy += white * y;
            sum += white;
        }
    return {sx / sum, sy / sum};
}

// The digit is centred in the disc's box with whole-pixel edges, where the projected renderer
// puts it too: at font size 24 the box's edges fall at 2.8 and 41.2 pixels into the layer.
TEST_F(TextRasterTest, SerialDigitSitsWhereTheProjectedRendererPutsIt) {
    for (const float size : {24.0f, 31.0f}) {
        SCOPED_TRACE(size);
        AnnotationObject serial = text_object(Tool::Serial, "8");
        serial.points = {{320, 40}};
        serial.style.font_size = size;
        const auto drawn = rasterize_rotated_text(serial, kCanvas);
        ASSERT_TRUE(drawn.has_value() && *drawn);
        const auto& [rect, image] = **drawn;
        BgraImage expected = render::new_bgra_image(rect);
        ASSERT_TRUE(render::render_projected_text(serial, expected, render::OutputProjection::identity(rect)));
        const auto [x, y] = white_centre(image);
        const auto [want_x, want_y] = white_centre(expected);
        EXPECT_NEAR(x, want_x, 0.1);
        EXPECT_NEAR(y, want_y, 0.1);
    }
}

render::SceneSource white_source() {
    BgraImage white = render::new_bgra_image(kCanvas);
    std::fill(white.pixels.begin(), white.pixels.end(), 255);
    render::SceneSource source;
    source.canvas = kCanvas;
    source.images.push_back({std::make_shared<const BgraImage>(std::move(white)), kCanvas});
    return source;
}

TEST_F(TextRasterTest, ScenesPaintTextAndWatermarksAtOneAndTwoTimes) {
    const render::SceneSource source = white_source();
    AnnotationObject mark = text_object(Tool::Watermark, "DRAFT");
    mark.points = {{0, 0}, {400, 300}};
    mark.style.opacity = 0.5f;
    mark.style.text.outline = true;
    mark.style.text.outline_width = 2;
    const auto built = render::build_scene(nullptr, std::vector{text_object(Tool::Text, "Hello"), mark}, source);
    ASSERT_TRUE(built->failures.empty()) << built->failures[0].second;
    EXPECT_EQ(render::layer_kind(built->layers[0]), render::LayerKind::Image);
    EXPECT_EQ(render::layer_kind(built->layers[1]), render::LayerKind::WatermarkText);
    const auto one = render::render_region_direct(*built, source, kCanvas);
    ASSERT_TRUE(one.has_value());
    std::size_t dark = 0;
    for (std::size_t i = 0; i < one->pixels.size(); i += 4) dark += one->pixels[i] < 200 ? 1u : 0u;
    EXPECT_GT(dark, 200u);
    // A tile of the canvas sees exactly the pixels of the whole, outline included.
    const auto tile = render::render_region_direct(*built, source, {128, 128, 128, 128});
    ASSERT_TRUE(tile.has_value());
    std::size_t differing = 0;
    for (std::uint32_t y = 0; y < 128; ++y)
        for (std::uint32_t x = 0; x < 128 * 4; ++x)
            differing += tile->pixels[y * 128 * 4 + x] != one->pixels[((128 + y) * 400 + 128) * 4 + x] ? 1u : 0u;
    EXPECT_EQ(differing, 0u);
    const render::OutputProjection doubled{kCanvas, 0, 0, 800, 600, 2, 2};
    auto two = render::new_output_projection(doubled, source.tile_set());
    ASSERT_TRUE(two.has_value());
    EXPECT_TRUE(render::render_projected_scene(*built, *two, source, doubled).has_value());
}

// At 1× a scene draws its watermarks through the projected text renderer at an identity
// projection, turned or not, for the whole canvas and for any rectangle of it.
TEST_F(TextRasterTest, OneTimesScenesDrawWatermarksLikeTheProjectedRenderer) {
    const render::SceneSource source = white_source();
    for (const float rotation : {0.0f, 25.0f}) {
        AnnotationObject mark = text_object(Tool::Watermark, "DRAFT 草稿", rotation);
        mark.points = {{10, 30}, {390, 280}};
        mark.style.opacity = 0.7f;
        mark.style.text.outline = true;
        mark.style.text.outline_width = 2;
        mark.style.text.outline_color = 0x20C040;
        const auto built = render::build_scene(nullptr, std::vector{mark}, source);
        ASSERT_TRUE(built->failures.empty()) << built->failures[0].second;
        for (const PixelRect rect : {kCanvas, PixelRect{90, 70, 150, 100}}) {
            const auto painted = render::render_region_direct(*built, source, rect);
            ASSERT_TRUE(painted.has_value()) << painted.error().message().zh;
            BgraImage expected = render::new_bgra_image(rect);
            std::fill(expected.pixels.begin(), expected.pixels.end(), 255);
            ASSERT_TRUE(render::render_projected_text(mark, expected, render::OutputProjection::identity(rect)));
            EXPECT_EQ(painted->pixels, expected.pixels) << "rotation " << rotation << ", rectangle at " << rect.x;
            EXPECT_NE(std::count(painted->pixels.begin(), painted->pixels.end(), std::uint8_t{255}),
                      static_cast<std::ptrdiff_t>(painted->pixels.size()));
        }
    }
}

// Zoomed scenes draw text, serial numbers and watermarks again at the output size: the result is
// exactly the projected text renderer's at 2×, not the 1× picture enlarged.
TEST_F(TextRasterTest, ZoomedScenesDrawTextAtTheOutputSize) {
    const render::SceneSource source = white_source();
    AnnotationObject turned = text_object(Tool::Text, "Turned 文字", 20.0f);
    turned.points = {{40, 120}, {260, 170}};
    turned.style.text.outline = true;
    turned.style.text.outline_width = 1.5f;
    AnnotationObject serial = text_object(Tool::Serial, "3");
    serial.points = {{320, 40}};
    serial.style.color = 0x2040C0;
    AnnotationObject mark = text_object(Tool::Watermark, "DRAFT");
    mark.points = {{0, 180}, {400, 300}};
    mark.style.opacity = 0.4f;
    const std::vector objects{text_object(Tool::Text, "Hello 你好"), turned, serial, mark};
    const auto built = render::build_scene(nullptr, objects, source);
    ASSERT_TRUE(built->failures.empty()) << built->failures[0].second;

    const render::OutputProjection doubled{kCanvas, 0, 0, 800, 600, 2, 2};
    auto zoomed = render::new_output_projection(doubled, source.tile_set());
    ASSERT_TRUE(zoomed.has_value());
    ASSERT_TRUE(render::render_projected_scene(*built, *zoomed, source, doubled).has_value());
    auto direct = render::new_output_projection(doubled, source.tile_set());
    for (const auto& object : objects) ASSERT_TRUE(render::render_projected_text(object, *direct, doubled).has_value());
    EXPECT_EQ(zoomed->pixels, direct->pixels);

    // Enlarging the 1× picture gives visibly different (blockier) glyph edges.
    const auto one = render::render_region_direct(*built, source, kCanvas);
    ASSERT_TRUE(one.has_value());
    render::TileSet painted;
    painted.tiles.push_back({one->pixels, kCanvas});
    const auto enlarged = render::new_output_projection(doubled, painted);
    ASSERT_TRUE(enlarged.has_value());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < enlarged->pixels.size(); i += 4) differing += enlarged->pixels[i] != zoomed->pixels[i] ? 1u : 0u;
    EXPECT_GT(differing, 1000u);
}

// Rotated text whose local surface would break the budget is drawn turned straight into place.
TEST_F(TextRasterTest, RotatedTextBeyondTheBudgetIsDrawnInPlace) {
    AnnotationObject object = text_object(Tool::Text, "Large text");
    object.points = {{20, 20}, {2320, 2320}};  // a 2300 × 2300 box: about 74 MB through a local surface
    object.style.font_size = 40;
    const double ratio = turned_ink(object, 0.0001f).first;
    EXPECT_GT(ratio, 0.9);
    EXPECT_LT(ratio, 1.1);
}

}  // namespace
}  // namespace brivanta::render
