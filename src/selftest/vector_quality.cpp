/*
 * Renders sample shapes twice from the same annotation objects: as SVG path text taken from their
 * rotated outlines, and as a painted PNG. Each sheet builds its SVG string and its object list
 * side by side, then hands both to write_sheet. The shape sheet ends by running the arrow sheet,
 * so a failure in the first keeps the second from starting. A sheet's JSON line reaches the sink
 * only after both of its files are written.
 */
#include "selftest/vector_quality.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "annotation/outline.hpp"
#include "core/json/line.hpp"
#include "image/png/save.hpp"
#include "selftest/quality_sheet.hpp"
#include "selftest/svg_path_data.hpp"
#include "settings/ui_language.hpp"
#include "vector/arrow_geometry.hpp"

namespace brivanta::selftest {

namespace {

using annotation::AnnotationObject;
using annotation::AnnotationStyle;
using annotation::ArrowHead;
using annotation::Point;
using annotation::Tool;

// Colour and size repeat the literals in svg_label, so change them together or the labels of the
// two outputs will differ.
constexpr std::uint32_t kLabelColour = 0x23364A;
constexpr float kLabelFontSize = 18;

// The labels in the SVG, beside the same Text objects in the PNG.
std::string svg_label(float x, float y, std::string_view text) {
    return fmt::format("<text x=\"{}\" y=\"{}\" font-family=\"Microsoft YaHei UI,sans-serif\" "
                       "font-size=\"18\" fill=\"#23364a\">{}</text>\n",
                       x, y, text);
}

AnnotationObject shape(Tool tool, std::span<const Point> points, const AnnotationStyle& style) {
    // An arrow is drawn from start to end; its bend point is a third point that dragging the
    // shaft's middle adds, never one the pointer pushes while drawing.
    const bool bent_arrow = tool == Tool::Arrow && points.size() == 3;
    auto object =
        drawn_object(tool, points.first(bent_arrow ? 2 : points.size()), style);
    // Appended last, after the arrow has been built from its first two points. For (55, 145),
    // (425, 145), (240, 250) the arrow is drawn level from x 55 to 425, and then gets (240, 250)
    // as its bend.
    if (bent_arrow) object.points.push_back(points[2]);
    return object;
}

// Callers pass the SVG without its closing tag, which is added here. The SVG is written before the
// objects are painted, so a failure in painting or saving leaves the new SVG in the folder without
// its PNG.
core::Result<void> write_sheet(const std::filesystem::path& folder, const char* svg_file,
                               std::string svg, std::span<const AnnotationObject> objects,
                               std::uint32_t width, std::uint32_t height, const char* png_file) {
    svg += "</svg>";
    BRIVANTA_TRY_VOID(write_text_file(folder / svg_file, svg));
    // White, to match the background the callers give to svg_header.
    BRIVANTA_TRY(auto painted, paint_objects(
                                   objects, solid_canvas(width, height, 0xFFFFFF)));
    return image::save_owned_image_to_path(std::move(painted), folder / png_file);
}

// One row of the shape sheet. The defaults let a row stop early, but a row that needs a later
// field must spell out those before it, as the last one does with false for the heads.
struct ShapeCase {
    const char* label;
    Tool tool;
    std::vector<Point> points;
    std::uint32_t colour;
    float width;
    bool heads_at_both_ends = false;
    // Drives both polyline_smooth and filled, so a row cannot ask for one without the other.
    bool smooth_closed_filled = false;
    float opacity = 1.0f;
};

struct ArrowPresetStyle {
    bool head_at_end;
    bool head_at_start;
    ArrowHead head;
};
// The index is the preset code that is also passed to arrow_preset_label, so the rows must stay in
// the order of those labels or an arrow will appear beside the wrong name.
constexpr ArrowPresetStyle kArrowPresets[] = {
    {false, false, ArrowHead::Open},   {true, false, ArrowHead::Open},
    {true, true, ArrowHead::Open},     {true, false, ArrowHead::Triangle},
    {true, true, ArrowHead::Triangle}, {true, false, ArrowHead::Dart},
};

} // namespace

core::Result<void> run_vector_quality_check(core::json::LineSink sink) {
    const std::filesystem::path folder = "target/qa/vector";
    BRIVANTA_TRY_VOID(create_output_folder(folder));
    // The points are sheet coordinates in a grid of two columns and two rows. A row's position in
    // this array picks the cell of its label, so swapping two rows without moving their points
    // puts the labels over the wrong shapes.
    const ShapeCase cases[] = {
        {"曲线箭头：拖中点弯曲", Tool::Arrow, {{55, 145}, {425, 145}, {240, 250}}, 0x079A76, 5},
        {"双向箭头：端点跟随切线",
         Tool::Arrow,
         {{570, 215}, {930, 115}, {780, 240}},
         0x5796FF,
         5,
         true},
        {"折线：顶点保留、节点可编辑",
         Tool::Polyline,
         {{55, 365}, {170, 490}, {270, 365}, {425, 470}},
         0xD56A28,
         5},
        {"平滑曲线：闭合、半透明填充",
         Tool::Polyline,
         {{565, 380}, {700, 450}, {770, 350}, {920, 440}, {760, 500}},
         0x8E67D8,
         4,
         false,
         true,
         0.55f},
    };
    std::string svg = svg_header(1000, 540, "white");
    std::vector<AnnotationObject> objects;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& item = cases[i];
        AnnotationStyle style;
        // The end head and the head shape keep the style's defaults; a row can only switch the
        // start head.
        style.color = item.colour;
        style.width = item.width;
        style.opacity = item.opacity;
        style.arrow_start = item.heads_at_both_ends;
        style.polyline_smooth = item.smooth_closed_filled;
        style.filled = item.smooth_closed_filled;
        auto object = shape(item.tool, item.points, style);
        const std::string colour = css_colour(item.colour);
        // Only the outline's segments go into this path; the arrow sheet also writes the fill
        // polygons. The opacity covers stroke and fill together.
        svg += fmt::format(
            "<path d=\"{}\" stroke=\"{}\" stroke-width=\"{}\" fill=\"{}\" opacity=\"{}\" "
            "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n",
            svg_path_data(annotation::annotation_rotated_path(object)), colour, item.width,
            style.filled ? colour : "none", item.opacity);
        // Moved only now, because the path text above is read from the object.
        objects.push_back(std::move(object));

        // Even indexes take the left column and the first two the upper row, so index 3 lands at
        // (525, 315).
        const float x = i % 2 == 0 ? 25.0f : 525.0f;
        const float y = i < 2 ? 45.0f : 315.0f;
        // SVG places text by its baseline, the text object by a box, hence the box starting 20
        // above y. For y 45 it spans 25 to 57.
        objects.push_back(text_object(item.label, {x, y - 20}, {x + 445, y + 12},
                                                     kLabelColour, kLabelFontSize));
        svg += svg_label(x, y, item.label);
    }
    BRIVANTA_TRY_VOID(write_sheet(folder, "vector-quality.svg", std::move(svg), objects, 1000, 540,
                                  "vector-export-quality.png"));
    sink(core::json::JsonLine{}
             .text("test", "shared_arrow_polyline_vector_export")
             .integer("cases", 4)
             .boolean("ok", true)
             .str());
    return run_arrow_style_check(sink);
}

core::Result<void> run_arrow_style_check(core::json::LineSink sink) {
    const std::filesystem::path folder = "target/qa/arrow";
    BRIVANTA_TRY_VOID(create_output_folder(folder));
    std::string svg = svg_header(1080, 740, "white");
    std::vector<AnnotationObject> objects;
    for (std::uint8_t code = 0; code < std::size(kArrowPresets); ++code) {
        // Code 0 sits at y 100 and code 5 at 640, whose curved arrow bends down to 676, still
        // inside the sheet's height of 740. A seventh preset would need a taller sheet.
        const float y = 100.0f + 108.0f * code;
        // Picked from a language pair, unlike the fixed labels of the shape sheet, so the sheet's
        // text can vary between runs. The one string feeds both the PNG object and the SVG.
        const std::string label =
            settings::pick_ui_text_pair(vector::arrow_preset_label(code));
        objects.push_back(text_object(label, {24, y - 12}, {152, y + 20},
                                                     kLabelColour, kLabelFontSize));
        svg += svg_label(24, y, label);

        AnnotationStyle style;
        style.color = 0x207CBE;
        style.width = 4;
        style.arrow_end = kArrowPresets[code].head_at_end;
        style.arrow_start = kArrowPresets[code].head_at_start;
        style.arrow_head = kArrowPresets[code].head;
        const std::vector<Point> straight = {{180, y}, {460, y}};
        // The third point is the shaft's midpoint, (650 + 930) / 2 = 790, pulled 36 down. Having
        // three points is what makes shape() treat it as a bend.
        const std::vector<Point> curved = {{650, y}, {930, y}, {790, y + 36}};
        for (const auto* points : {&straight, &curved}) {
            auto arrow = shape(Tool::Arrow, *points, style);
            const auto outline = annotation::annotation_rotated_path(arrow);
            svg += fmt::format("<path d=\"{}\" stroke=\"#207cbe\" stroke-width=\"4\" fill=\"none\" "
                               "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n",
                               svg_path_data(outline));
            // svg_path_data leaves the fill polygons out, so each one gets a closed path of its
            // own, filled and without a stroke. An outline with no fills adds nothing here.
            for (const auto& head : outline.fills) {
                svg += "<path d=\"";
                write_svg_path_data(vector::vector_path_from_points(head), svg);
                svg += "Z\" fill=\"#207cbe\" fill-rule=\"evenodd\"/>\n";
            }
            objects.push_back(std::move(arrow));
        }
    }
    BRIVANTA_TRY_VOID(write_sheet(folder, "arrow-styles.svg", std::move(svg), objects, 1080, 740,
                                  "arrow-styles.png"));
    // The count is a literal, six presets times two shapes, and has to follow any change to the
    // table.
    sink(core::json::JsonLine{}
             .text("test", "arrow_six_styles_straight_and_curve_export")
             .integer("cases", 12)
             .boolean("ok", true)
             .str());
    return core::ok();
}

} // namespace brivanta::selftest
