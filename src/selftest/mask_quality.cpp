/*
 * Draws one small document over a checkerboard and saves it in stages: without the eraser, with
 * it, and cut out by a lasso. The sheet built for the second picture is painted again for the
 * cut-out, so both show the same objects. Pixels are not compared; the final line says that every
 * step and save succeeded, and the pictures themselves are for the eye.
 */
#include "selftest/mask_quality.hpp"

#include <cmath>
#include <filesystem>
#include <vector>

#include "core/geometry.hpp"
#include "core/json/line.hpp"
#include "image/png/save.hpp"
#include "image/save_by_extension.hpp"
#include "render/crop_mask.hpp"
#include "selftest/quality_sheet.hpp"

namespace brivanta::selftest {

namespace {

using annotation::AnnotationObject;
using annotation::AnnotationStyle;
using annotation::Point;
using annotation::Tool;

constexpr std::uint32_t kWidth = 900;
constexpr std::uint32_t kHeight = 650;
constexpr std::uint32_t kSquare = 28;

AnnotationStyle stroke_style(std::uint32_t colour, float width) {
    AnnotationStyle style;
    style.color = colour;
    style.width = width;
    return style;
}

// The start is the formula at t = 0. The wave runs right to about (778, 379), with y between 235
// and 385, and crosses the arrow near x = 517, so the saved picture shows how the two interact.
std::vector<Point> eraser_points() {
    std::vector<Point> points{{90, 310}};
    for (int i = 1; i <= 320; ++i) {
        const float t = static_cast<float>(i);
        points.push_back({2.15f * t + 90.0f, 75.0f * std::sin(t / 22.0f) + 310.0f});
    }
    return points;
}

} // namespace

void checkerboard_pixels(std::uint32_t width, std::uint64_t first, std::uint64_t end,
                         std::vector<std::uint8_t>& out) {
    // Needs first <= end, as the unsigned difference would otherwise wrap to a huge reservation,
    // and a non-zero width.
    out.reserve(out.size() + (end - first) * 4);
    for (std::uint64_t i = first; i < end; ++i) {
        // Squares follow from the absolute index, so a picture can be appended in pieces without a
        // seam. At width 900, index 28 is column 1, row 0 and gives 208; index 25228 is column 1,
        // row 1 and gives 240.
        const std::uint64_t column = (i % width) / kSquare;
        const std::uint64_t row = (i / width) / kSquare;
        const std::uint8_t grey = (column + row) % 2 == 0 ? 240 : 208;
        out.insert(out.end(), {grey, grey, grey, 255});
    }
}

core::Result<void> run_mask_quality_check(core::json::LineSink sink) {
    const std::filesystem::path folder = "target/qa/mask";
    BRIVANTA_TRY_VOID(create_output_folder(folder));

    image::BgraImage canvas;
    canvas.width = kWidth;
    canvas.height = kHeight;
    checkerboard_pixels(kWidth, 0, std::uint64_t{kWidth} * kHeight, canvas.pixels);

    const Point rectangle_corners[] = {{60, 50}, {830, 600}};
    const Point arrow_ends[] = {{220, 160}, {700, 450}};
    AnnotationStyle rectangle_style = stroke_style(0xE15B67, 4);
    rectangle_style.filled = true;
    AnnotationStyle arrow_style = stroke_style(0x008E73, 12);
    arrow_style.arrow_head = annotation::ArrowHead::Triangle;
    const AnnotationObject rectangle =
        drawn_object(Tool::Rectangle, rectangle_corners, rectangle_style);
    const AnnotationObject eraser =
        drawn_object(Tool::PixelEraser, eraser_points(), stroke_style(0xFF4B5C, 48));
    const AnnotationObject arrow =
        drawn_object(Tool::Arrow, arrow_ends, arrow_style);

    const AnnotationObject before[] = {rectangle, arrow};
    BRIVANTA_TRY(auto before_image,
                 paint_objects(before, canvas)); // a copy: the after sheet keeps it
    BRIVANTA_TRY_VOID(
        image::save_owned_image_to_path(std::move(before_image), folder / "before-restore.png"));
    // Order is the point here: the eraser follows the filled rectangle and precedes the arrow, so
    // it affects the first and leaves the second whole.
    const AnnotationObject after[] = {rectangle, eraser, arrow};
    BRIVANTA_TRY(const auto after_sheet, build_sheet(after, std::move(canvas)));
    BRIVANTA_TRY(auto after_image,
                 paint_sheet(after_sheet, after_sheet.source.canvas));
    BRIVANTA_TRY_VOID(
        image::save_owned_image_to_path(std::move(after_image), folder / "after-restore.png"));

    const Point lasso[] = {{110, 100}, {780, 140}, {720, 550}, {150, 510}};
    const auto mask = annotation::build_lasso_mask(lasso);
    if (!mask) return core::Error::internal("合成套索无效");
    const auto bounds = image::pixel_rect_in_canvas(mask->bounds, after_sheet.source.canvas);
    if (!bounds) return core::Error::internal("合成套索无边界");
    // Only the mask's bounds are painted, so the cut-out has its own origin; the same bounds go to
    // apply_crop_mask along with the mask, which is in canvas coordinates.
    BRIVANTA_TRY(auto cut_out, paint_sheet(after_sheet, *bounds));
    render::apply_crop_mask(*mask, cut_out, *bounds);
    // Passed without a move because the JPEG save below still needs the pixels.
    BRIVANTA_TRY_VOID(image::save_owned_image_to_path(cut_out, folder / "lasso-alpha.png"));
    BRIVANTA_TRY_VOID(image::save_image_by_extension(std::move(cut_out), folder / "lasso-white.jpg"));

    sink(core::json::JsonLine{}
             .text("test", "mask_restoration_and_transparent_png_white_jpeg")
             .integer("width", bounds->width)
             .integer("height", bounds->height)
             .boolean("ok", true)
             .str());
    return core::ok();
}

} // namespace brivanta::selftest
