#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "canvas/capture_canvas.hpp"
#include "canvas/scene_layer.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::canvas {
namespace {

using ui::testing::UiDisplayTest;
using Pixel = std::array<int, 3>;  // B, G, R

constexpr std::uint32_t kWidth = 80;
constexpr std::uint32_t kHeight = 60;

// A desktop whose every pixel differs along both axes, so a shifted or mirrored layer shows.
Pixel desktop_pixel(std::uint32_t x, std::uint32_t y) {
    return {static_cast<int>(x * 3), static_cast<int>(y * 4), 200};
}

image::BgraImage desktop_image() {
    image::BgraImage image{std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 4), 0, kWidth, kHeight};
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const Pixel p = desktop_pixel(x, y);
            auto* out = &image.pixels[(std::size_t{y} * kWidth + x) * 4];
            out[0] = static_cast<std::uint8_t>(p[0]);
            out[1] = static_cast<std::uint8_t>(p[1]);
            out[2] = static_cast<std::uint8_t>(p[2]);
            out[3] = 255;
        }
    return image;
}

ui::RenderImage painted_desktop() { return ui::RenderImage::from_image(desktop_image()); }

Pixel dimmed(Pixel p) {
    for (int& c : p) c = c * (255 - 0x77) / 255;
    return p;
}

constexpr Pixel kBlue{0xFF, 0x98, 0x14};
constexpr Pixel kWhite{255, 255, 255};

class CaptureCanvasDisplay : public UiDisplayTest {
protected:
    CaptureCanvasInput base_input() {
        CaptureCanvasInput in;
        in.window_size = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
        in.canvas_width = kWidth;
        in.canvas_height = kHeight;
        in.tiles = {{desktop_, {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)}}};
        in.desktop_tiles = true;
        return in;
    }

    ui::ReadbackDone show(const CaptureCanvasInput& input, std::int32_t width = kWidth,
                          std::int32_t height = kHeight) {
        ui::Window& w = open({0, 0, width, height}, [input](ui::Window&) {
            return capture_root(input.mode, input.light_theme).child(render_capture_canvas(input));
        });
        return read_back(w, {0, 0, width, height});
    }

    static Pixel at(const ui::ReadbackDone& frame, std::uint32_t x, std::uint32_t y) {
        const auto* p = &frame.bgra[(std::size_t{y} * frame.width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    static void expect_near(const Pixel& actual, const Pixel& expected, const char* where) {
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 2) << where << " channel " << i;
    }

    ui::RenderImage desktop_ = painted_desktop();
};

TEST_F(CaptureCanvasDisplay, DimsOutsideTheSelectionAndFramesItWithHandles) {
    auto in = base_input();
    in.selection = image::PixelRect{10, 6, 30, 20};
    const auto frame = show(in);
    ASSERT_EQ(frame.width, kWidth);

    struct Probe {
        std::uint32_t x, y;
        Pixel expected;
        const char* where;
    };
    const Probe probes[] = {
        {75, 55, dimmed(desktop_pixel(75, 55)), "outside, bottom right"},
        {60, 10, dimmed(desktop_pixel(60, 10)), "right of the selection"},
        {20, 40, dimmed(desktop_pixel(20, 40)), "below the selection"},
        {25, 16, desktop_pixel(25, 16), "inside, clear"},
        {32, 18, desktop_pixel(32, 18), "inside, between the handles"},
        {20, 4, kBlue, "top band, between handles"},
        {41, 20, kBlue, "right band"},
        {5, 1, kBlue, "top-left handle rim"},
        {12, 8, kWhite, "top-left handle centre"},
        {40, 26, kWhite, "bottom-right handle centre"},
        {25, 26, kWhite, "bottom-middle handle centre"},
    };
    for (const auto& p : probes) expect_near(at(frame, p.x, p.y), p.expected, p.where);
}

TEST_F(CaptureCanvasDisplay, HoverTargetIsFramedWithoutHandlesAndLeftClear) {
    auto in = base_input();
    in.hover = HoverTarget{"屏幕范围", {40, 10, 30, 40}};
    const auto frame = show(in);
    expect_near(at(frame, 55, 30), desktop_pixel(55, 30), "inside the hover target");
    expect_near(at(frame, 20, 30), dimmed(desktop_pixel(20, 30)), "left of the hover target");
    expect_near(at(frame, 38, 30), kBlue, "left band");
    // No handle: the top-left corner just inside stays the desktop.
    expect_near(at(frame, 42, 12), desktop_pixel(42, 12), "where a handle would be");
}

TEST_F(CaptureCanvasDisplay, WithoutSelectionOrHoverTheWholeCanvasIsDimmed) {
    const auto frame = show(base_input());
    for (const auto& [x, y] : {std::pair{0u, 0u}, {79u, 0u}, {40u, 30u}, {0u, 59u}})
        expect_near(at(frame, x, y), dimmed(desktop_pixel(x, y)), "anywhere");
}

TEST_F(CaptureCanvasDisplay, ImageEditorShowsTheCanvasThroughItsTransform) {
    // Shown twice as large, moved 6 device pixels right and 4 down: the frozen image and the
    // selection frame follow the same transform.
    auto in = base_input();
    in.mode = CanvasMode::image_editor;
    in.transform = {.origin_x = 6, .origin_y = 4, .scale = 2};
    in.selection = image::PixelRect{5, 3, 20, 15};
    in.crop_tool = false;
    const auto frame = show(in);
    // Window (31, 21) shows image pixel ((31 − 6) / 2, (21 − 4) / 2) = (12, 8), inside the selection.
    expect_near(at(frame, 31, 21), desktop_pixel(12, 8), "inside, scaled");
    // Window (60, 50): image (27, 23), right of and below the selection: dimmed.
    expect_near(at(frame, 60, 50), dimmed(desktop_pixel(27, 23)), "outside, scaled");
    // The left band lies just outside device x 6 + 2 × 5 = 16.
    expect_near(at(frame, 14, 30), kBlue, "left band, scaled");
    // Left of the image the root's editor background shows.
    expect_near(at(frame, 2, 30), Pixel{0x3A, 0x34, 0x30}, "editor background");
}

// The 24 × 24 desktop pixels round (x, y) as the magnifier samples them.
std::shared_ptr<const render::MagnifierPatch> patch_round(std::uint32_t x, std::uint32_t y) {
    auto patch = std::make_shared<render::MagnifierPatch>();
    patch->image = {std::vector<std::uint8_t>(24 * 24 * 4), 0, 24, 24};
    const std::uint32_t left = x - 12, top = y - 12;
    for (std::uint32_t row = 0; row < 24; ++row)
        for (std::uint32_t column = 0; column < 24; ++column) {
            const Pixel p = desktop_pixel(left + column, top + row);
            auto* out = &patch->image.pixels[(std::size_t{row} * 24 + column) * 4];
            out[0] = static_cast<std::uint8_t>(p[0]);
            out[1] = static_cast<std::uint8_t>(p[1]);
            out[2] = static_cast<std::uint8_t>(p[2]);
            out[3] = 255;
        }
    patch->pixel_x = 12;
    patch->pixel_y = 12;
    const Pixel c = desktop_pixel(x, y);
    patch->colour = static_cast<std::uint32_t>(c[2] << 16 | c[1] << 8 | c[0]);
    return patch;
}

TEST_F(CaptureCanvasDisplay, MagnifierShowsThePixelsRoundThePointerBelowRightOfIt) {
    auto in = base_input();
    in.window_size = {400, 320};
    in.pointer_image = {30.5f, 20.5f};
    in.magnifier = MagnifierState{.patch = patch_round(30, 20), .screen = {0, 0, 400, 320}};
    const auto frame = show(in, 400, 320);
    // Panel at pointer + 22 = (52, 42); its 1 px border and 8 px padding put the zoom view at
    // (61, 51); cell (column, row) covers 12 px from (61 + 12 column, 51 + 12 row), and the
    // pointer's pixel is cell (7, 5).
    const auto cell = [&](int column, int row) {
        return at(frame, static_cast<std::uint32_t>(61 + 12 * column + 6), static_cast<std::uint32_t>(51 + 12 * row + 6));
    };
    expect_near(cell(7, 5), desktop_pixel(30, 20), "pointer pixel");
    expect_near(cell(8, 5), desktop_pixel(31, 20), "right of the pointer");
    expect_near(cell(7, 3), desktop_pixel(30, 18), "two above the pointer");
    expect_near(cell(0, 0), desktop_pixel(23, 15), "top-left cell");
    expect_near(cell(14, 10), desktop_pixel(37, 25), "bottom-right cell");
    // The panel's background, right of the zoom view inside the padding.
    expect_near(at(frame, 52 + 198 - 6, 80), Pixel{0xFE, 0xFC, 0xFA}, "panel background");
}

TEST_F(CaptureCanvasDisplay, LassoCropDarkensTheSelectionOutsideTheMask) {
    auto in = base_input();
    in.selection = image::PixelRect{10, 6, 60, 48};
    in.crop_tool = false;
    in.lasso_path = {{12, 8}, {68, 8}, {12, 52}};  // the top-left half of the selection
    in.lasso_mask = annotation::build_lasso_mask(in.lasso_path);
    ASSERT_TRUE(in.lasso_mask);
    const auto frame = show(in);
    expect_near(at(frame, 20, 16), desktop_pixel(20, 16), "inside the lasso");
    expect_near(at(frame, 60, 45), dimmed(desktop_pixel(60, 45)), "in the selection, outside the lasso");
    expect_near(at(frame, 75, 30), dimmed(desktop_pixel(75, 30)), "outside the selection");
    // While the lasso is drawn nothing is darkened yet.
    in.lasso_drawing = true;
    const auto drawing = show(in);
    expect_near(at(drawing, 60, 45), desktop_pixel(60, 45), "drawing: nothing darkened");
}

TEST_F(CaptureCanvasDisplay, FinishBorderStandsForTheFrame) {
    render::SceneSource source;
    source.images.push_back({std::make_shared<const image::BgraImage>(desktop_image()), {0, 0, kWidth, kHeight}});
    source.canvas = {0, 0, kWidth, kHeight};
    settings::SelectionFinishStyle style;
    style.border = 1;
    style.border_thickness = 4;
    style.border_color = 0xFF20C040;
    auto in = base_input();
    in.selection = image::PixelRect{20, 15, 40, 30};
    in.crop_tool = false;
    in.finish_style = style;
    std::optional<FinishPreview> cache;
    ASSERT_TRUE(refresh_finish_preview(
        cache, {.key = {.style = style, .area = *in.selection},
                .scene = render::build_scene(nullptr, std::vector<annotation::AnnotationObject>{}, source),
                .source = &source}));
    ASSERT_TRUE(cache);
    in.finish_preview = cache;
    const auto frame = show(in);
    // A green border of 4 px outside the selection, where the blue band would have been.
    expect_near(at(frame, 18, 30), Pixel{0x40, 0xC0, 0x20}, "left border");
    expect_near(at(frame, 40, 13), Pixel{0x40, 0xC0, 0x20}, "top border");
    expect_near(at(frame, 30, 30), desktop_pixel(30, 30), "inside");
    expect_near(at(frame, 10, 30), dimmed(desktop_pixel(10, 30)), "outside the border");
}

// Golden frames: whole pictures of the dimming, the frame with its handles, the hover frame and the
// magnifier, kept as small PNGs beside this file. Every channel of every pixel must lie within
// kGoldenTolerance levels of the golden (the window's premultiplied blend may move a level or two).
// LUMETRA_UPDATE_GOLDENS=1 writes the goldens from the frames instead; look at them before keeping.
constexpr int kGoldenTolerance = 2;

struct GoldenCase {
    const char* name;
    platform::PhysicalRect window;
    platform::PhysicalRect compared;  // the part of the window the golden holds
    CaptureCanvasInput (*input)(CaptureCanvasInput);
};

const GoldenCase kGoldens[] = {
    {"selection_handles", {0, 0, 80, 60}, {0, 0, 80, 60},
     [](CaptureCanvasInput in) {
         in.selection = image::PixelRect{10, 6, 30, 20};
         return in;
     }},
    // Twice as large and moved (7, 3) device pixels: the frame follows the transform on whole
    // device pixels while the handles keep their device size.
    {"selection_zoomed", {0, 0, 80, 60}, {0, 0, 80, 60},
     [](CaptureCanvasInput in) {
         in.mode = CanvasMode::image_editor;
         in.transform = {.origin_x = 7, .origin_y = 3, .scale = 2};
         in.selection = image::PixelRect{9, 5, 17, 11};
         return in;
     }},
    {"hover_frame", {0, 0, 80, 60}, {0, 0, 80, 60},
     [](CaptureCanvasInput in) {
         in.hover = HoverTarget{"屏幕范围", {40, 10, 30, 40}};
         return in;
     }},
    // The panel's pixel grid and ring; the read-out texts below it are left out (fonts).
    {"magnifier", {0, 0, 400, 320}, {52, 42, 198, 142},
     [](CaptureCanvasInput in) {
         in.window_size = {400, 320};
         in.pointer_image = {30.5f, 20.5f};
         in.magnifier = MagnifierState{.patch = patch_round(30, 20), .screen = {0, 0, 400, 320}};
         return in;
     }},
};

std::filesystem::path golden_path(const std::string& name) {
    return std::filesystem::path(LUMETRA_CANVAS_GOLDENS) / (name + ".png");
}

TEST_F(CaptureCanvasDisplay, FramesMatchTheirGoldens) {
    const auto part_of = [](const ui::ReadbackDone& frame, const platform::PhysicalRect& part) {
        QImage image(part.width, part.height, QImage::Format_RGB32);
        for (std::int32_t y = 0; y < part.height; ++y)
            for (std::int32_t x = 0; x < part.width; ++x) {
                const Pixel p = at(frame, static_cast<std::uint32_t>(part.x + x), static_cast<std::uint32_t>(part.y + y));
                image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            }
        return image;
    };
    const bool update = std::getenv("LUMETRA_UPDATE_GOLDENS") != nullptr;
    for (const GoldenCase& c : kGoldens) {
        SCOPED_TRACE(c.name);
        const auto frame = show(c.input(base_input()), c.window.width, c.window.height);
        ASSERT_EQ(frame.width, static_cast<std::uint32_t>(c.window.width));
        const QImage shown = part_of(frame, c.compared);
        const auto path = golden_path(c.name);
        if (update) {
            ASSERT_TRUE(shown.save(QString::fromStdString(path.string())));
            continue;
        }
        const QImage golden = QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(golden.size(), shown.size()) << path;
        int worst = 0, x_worst = 0, y_worst = 0;
        for (int y = 0; y < golden.height(); ++y)
            for (int x = 0; x < golden.width(); ++x) {
                const QRgb a = golden.pixel(x, y), b = shown.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                if (d > worst) worst = d, x_worst = x, y_worst = y;
            }
        if (worst > kGoldenTolerance) {
            const auto seen = std::filesystem::temp_directory_path() / (std::string(c.name) + ".seen.png");
            shown.save(QString::fromStdString(seen.string()));
            ADD_FAILURE() << "off by " << worst << " at (" << x_worst << ", " << y_worst << "); frame kept at " << seen;
        }
    }
}

annotation::AnnotationObject object(annotation::Tool tool, std::vector<annotation::Point> points) {
    annotation::AnnotationObject o;
    o.tool = tool;
    o.points = std::move(points);
    o.style.color = 0xE0302A;
    o.style.width = 4;
    return o;
}

TEST_F(CaptureCanvasDisplay, AnnotationsShowAsTheExportPaintsThem) {
    render::SceneSource source;
    source.images.push_back({std::make_shared<const image::BgraImage>(desktop_image()), {0, 0, kWidth, kHeight}});
    source.canvas = {0, 0, kWidth, kHeight};
    const std::vector objects{object(annotation::Tool::Rectangle, {{9, 7}, {47, 31}}),
                              object(annotation::Tool::Mosaic, {{50, 28}, {74, 55}}),
                              object(annotation::Tool::Arrow, {{70, 5}, {20, 50}})};
    const auto scene = render::build_scene(nullptr, objects, source);
    auto exported = render::render_region_direct(*scene, source, source.canvas);
    ASSERT_TRUE(exported);

    SceneLayerPainter painter;
    auto layers = painter.refresh(scene, kWidth, kHeight);
    ASSERT_TRUE(layers) << layers.error().message().zh;
    auto again = painter.refresh(scene, kWidth, kHeight);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->at(0).image.id(), layers->at(0).image.id());  // kept while the scene is the same

    auto in = base_input();
    in.scene = *layers;
    in.selection = image::PixelRect{0, 0, kWidth, kHeight};  // nothing dimmed, the frame off-window
    in.crop_tool = false;
    const auto frame = show(in);
    int worst = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const auto* e = &exported->pixels[(std::size_t{y} * kWidth + x) * 4];
            const Pixel shown = at(frame, x, y);
            for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(shown[c] - e[c]));
        }
    EXPECT_LE(worst, 2);  // anti-aliased edges go through the window's premultiplied blend
}

}  // namespace
}  // namespace brivanta::canvas
