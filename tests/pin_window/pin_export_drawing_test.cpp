#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pin_window/pin_export.hpp"
#include "render/projected_scene.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "render/zoomed_projection.hpp"
#include "selection_finish/rendering.hpp"

// A pin's drawing leaving the pin: drawn again at the export size over the nearest-pixel picture.
namespace brivanta::pin_window {
namespace {

using annotation::AnnotationObject;
using annotation::Tool;

// The canvas colour at (x, y): opaque, never pure red, different along both axes.
std::array<std::uint8_t, 4> canvas_colour(std::uint32_t x, std::uint32_t y) {
    return {static_cast<std::uint8_t>(x * 5 + y * 3), static_cast<std::uint8_t>(250 - x * 3 - y),
            static_cast<std::uint8_t>((x + 2 * y) % 100), 255};
}

std::shared_ptr<const image::BgraImage> canvas_image(const image::PixelRect& rect) {
    image::BgraImage image;
    image.width = rect.width;
    image.height = rect.height;
    image.pixels.resize(std::size_t{rect.width} * rect.height * 4);
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        for (std::uint32_t x = 0; x < rect.width; ++x) {
            const auto colour = canvas_colour(rect.x + x, rect.y + y);
            std::copy(colour.begin(), colour.end(), &image.pixels[(std::size_t{y} * rect.width + x) * 4]);
        }
    }
    return std::make_shared<const image::BgraImage>(std::move(image));
}

AnnotationObject shape(Tool tool, annotation::Point from, annotation::Point to, float width) {
    AnnotationObject object;
    object.tool = tool;
    object.points = {from, to};
    object.style.color = 0xFF0000;
    object.style.width = width;
    return object;
}

// A pin showing `visible` of a canvas of `width` × `height`, drawn on with `objects`.
struct DrawnPin {
    PinExportInput input;

    DrawnPin(std::uint32_t width, std::uint32_t height, const image::PixelRect& visible,
             const std::vector<AnnotationObject>& objects) {
        PinExportDrawing drawing;
        const image::PixelRect canvas{0, 0, width, height};
        drawing.source.images.push_back({canvas_image(canvas), canvas});
        drawing.source.canvas = canvas;
        drawing.visible = visible;
        drawing.scene = render::build_scene(nullptr, objects, drawing.source);
        input.frame = canvas_image(visible);
        input.drawing = std::move(drawing);
    }

    const render::SceneSource& source() const { return input.drawing->source; }
    const render::Scene& scene() const { return *input.drawing->scene; }

    image::BgraImage exported(float zoom) const {
        PinExportInput at = input;
        at.zoom = zoom;
        auto request = build_pin_export_request(at);
        EXPECT_TRUE(request) << request.error().message().zh;
        if (!request) return {};
        auto image = render_pin_export_image(*request);
        EXPECT_TRUE(image) << image.error().message().zh;
        return image ? **image : image::BgraImage{};
    }
};

const std::uint8_t* pixel_at(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    return &image.pixels[(std::size_t{y} * image.width + x) * 4];
}

const std::vector<AnnotationObject> kRectangleAndArrow{shape(Tool::Rectangle, {5, 4}, {28, 15}, 3),
                                                       shape(Tool::Arrow, {36, 21}, {12, 7}, 4)};

// At 1:1 the export is exactly what the pin shows: the shown part with its drawing painted in.
TEST(PinExportDrawing, AtZoomOneTheExportIsWhatThePinShows) {
    const DrawnPin pin(60, 40, {8, 5, 40, 24}, kRectangleAndArrow);
    const auto shown = render::render_region_direct(pin.scene(), pin.source(), {8, 5, 40, 24});
    ASSERT_TRUE(shown);
    for (const float zoom : {1.0f, 0.5f}) {
        const auto image = pin.exported(zoom);
        EXPECT_EQ(image.width, 40u);
        EXPECT_EQ(image.pixels, shown->pixels) << zoom;
    }
}

// Enlarged, the picture is taken by nearest pixel and the drawing rendered through the projection
// at the export size, so its edges are not the blocks of the 1:1 drawing enlarged.
TEST(PinExportDrawing, AnEnlargedDrawingIsRenderedAtTheExportSize) {
    const DrawnPin pin(40, 24, {0, 0, 40, 24}, kRectangleAndArrow);
    const auto image = pin.exported(2.0f);
    const auto projection = render::zoomed_output_projection({0, 0, 40, 24}, 2.0f);
    ASSERT_TRUE(projection);
    auto expected = render::new_output_projection(*projection, pin.source().tile_set());
    ASSERT_TRUE(expected);
    ASSERT_TRUE(render::render_projected_scene(pin.scene(), *expected, pin.source(), *projection));
    ASSERT_EQ(image.width, 80u);
    ASSERT_EQ(image.height, 48u);
    EXPECT_EQ(image.pixels, expected->pixels);

    const auto flat = pin.exported(1.0f);
    std::size_t unlike_blocks = 0;
    for (std::uint32_t j = 0; j < image.height; ++j) {
        for (std::uint32_t i = 0; i < image.width; ++i) {
            const auto* got = pixel_at(image, i, j);
            const auto* block = pixel_at(flat, i / 2, j / 2);
            if (!std::equal(got, got + 4, block)) ++unlike_blocks;
        }
    }
    EXPECT_GT(unlike_blocks, 40u);
}

// A capture pin shows part of a larger canvas: at zoom 3 the rectangle's stroke (centred on its
// outline, 4 canvas pixels wide) lands at 3 × (outline − shown origin) on each axis, and the
// picture around it is the canvas pixel under each output pixel's centre.
TEST(PinExportDrawing, AnOffCentreStrokeLandsWhereTheZoomPutsIt) {
    const image::PixelRect visible{8, 5, 40, 24};
    const DrawnPin pin(60, 40, visible, {shape(Tool::Rectangle, {14, 10}, {38, 22}, 4)});
    const auto image = pin.exported(3.0f);
    ASSERT_EQ(image.width, 120u);
    ASSERT_EQ(image.height, 72u);
    const auto canvas_under = [&](std::uint32_t i, std::uint32_t j) {
        return canvas_colour(visible.x + static_cast<std::uint32_t>((i + 0.5) / 3.0),
                             visible.y + static_cast<std::uint32_t>((j + 0.5) / 3.0));
    };
    struct Probe {
        std::uint32_t i, j;
        bool stroke;
    };
    // Left, right, top and bottom sides: on the outline, then 3 output pixels beyond each side
    // of the stroke.
    const Probe probes[] = {{18, 33, true},  {9, 33, false},  {27, 33, false}, {90, 33, true},
                            {81, 33, false}, {99, 33, false}, {54, 15, true},  {54, 6, false},
                            {54, 24, false}, {54, 51, true},  {54, 42, false}, {54, 60, false}};
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.i << "," << probe.j);
        const auto* got = pixel_at(image, probe.i, probe.j);
        const std::array<std::uint8_t, 4> want =
            probe.stroke ? std::array<std::uint8_t, 4>{0, 0, 255, 255} : canvas_under(probe.i, probe.j);
        EXPECT_TRUE(std::equal(got, got + 4, want.begin()))
            << int{got[0]} << " " << int{got[1]} << " " << int{got[2]} << " " << int{got[3]};
    }
}

// The lasso cuts the export to its pixel bounds and its outline at every zoom: a pixel whose
// centre lies clearly inside the triangle keeps the picture, one clearly outside is cleared.
TEST(PinExportDrawing, TheLassoCutsTheExportAtTheZoom) {
    DrawnPin pin(40, 24, {0, 0, 40, 24}, {});
    const std::vector<core::PointF> corners{{4, 3}, {30, 3}, {4, 20}};
    pin.input.drawing->mask = annotation::build_lasso_mask(corners);
    ASSERT_TRUE(pin.input.drawing->mask);
    const auto inside_by = [](double x, double y) {
        // Distance inside each side (negative outside); the long side has length √(26² + 17²).
        const double hypotenuse = (1.0 - (x - 4) / 26 - (y - 3) / 17) * 26 * 17 / std::hypot(26.0, 17.0);
        return std::min({x - 4, y - 3, hypotenuse});
    };
    for (const float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        const auto image = pin.exported(zoom);
        ASSERT_EQ(image.width, static_cast<std::uint32_t>(26 * zoom));
        ASSERT_EQ(image.height, static_cast<std::uint32_t>(17 * zoom));
        std::size_t kept = 0;
        for (std::uint32_t j = 0; j < image.height; ++j) {
            for (std::uint32_t i = 0; i < image.width; ++i) {
                const double x = 4 + (i + 0.5) / zoom, y = 3 + (j + 0.5) / zoom;
                const double depth = inside_by(x, y);
                const auto* got = pixel_at(image, i, j);
                if (depth > 0.75) {
                    const auto want = canvas_colour(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                    ASSERT_TRUE(std::equal(got, got + 4, want.begin())) << i << "," << j;
                    ++kept;
                } else if (depth < -0.75) {
                    ASSERT_TRUE(std::all_of(got, got + 4, [](std::uint8_t b) { return b == 0; })) << i << "," << j;
                }
            }
        }
        EXPECT_GT(kept, image.width * image.height / 4);
    }

    const std::vector<core::PointF> elsewhere{{50, 30}, {60, 30}, {50, 40}};
    pin.input.drawing->mask = annotation::build_lasso_mask(elsewhere);
    const auto refused = build_pin_export_request(pin.input);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "The lasso doesn't overlap the selection");
}

// A framed pin: at zoom 1 the capture's selection finish of the drawn picture; at zoom 2 the
// content inside the frame is the unframed export at that zoom, drawing re-rendered included.
TEST(PinExportDrawing, AFramedPinDrawsItsDrawingInsideTheFrame) {
    DrawnPin pin(40, 24, {0, 0, 40, 24}, kRectangleAndArrow);
    const auto unframed = pin.exported(2.0f);
    render::SelectionFinishStyle style;
    style.shadow = 1;
    style.shadow_blur = 10;
    style.shadow_opacity = 0.5f;
    style.shadow_color = 0xFF204060;
    pin.input.finish = style;

    const auto shown = render::render_region_direct(pin.scene(), pin.source(), {0, 0, 40, 24});
    ASSERT_TRUE(shown);
    auto finished = selection_finish::apply_selection_finish(style, *shown);
    ASSERT_TRUE(finished);
    EXPECT_EQ(pin.exported(1.0f).pixels, finished->pixels);

    const auto framed = pin.exported(2.0f);
    ASSERT_EQ(framed.width, 2u * (40 + 20));
    ASSERT_EQ(framed.height, 2u * (24 + 20));
    for (std::uint32_t j = 0; j < unframed.height; ++j) {
        for (std::uint32_t i = 0; i < unframed.width; ++i) {
            const auto* got = pixel_at(framed, i + 20, j + 20);
            const auto* want = pixel_at(unframed, i, j);
            for (int c = 0; c < 4; ++c) ASSERT_LE(std::abs(got[c] - want[c]), 1) << i << "," << j;
        }
    }
}

} // namespace
} // namespace brivanta::pin_window
