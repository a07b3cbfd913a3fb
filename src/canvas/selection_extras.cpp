/*
 * Builds the extras drawn with a selection: a size label, the lasso outline with its dimmed
 * surroundings, and the smart mosaic outlines. Each is made afresh from its input and nothing is
 * kept between calls. Lasso and mosaic coordinates are divided by a ratio to get logical units,
 * while the label uses snapped frame edges divided by the scale factor.
 */
#include "canvas/selection_extras.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "canvas/canvas_elements.hpp"
#include "canvas/selection_frame.hpp"
#include "selection_finish/rendering.hpp"
#include "settings/ui_language.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {

namespace {

constexpr float kLabelHeight = 24;
constexpr float kLabelMaxWidth = 300;
// The multiples used below come to 8 and 4 for padding and 6 for corner radii.
constexpr float kRem = 16;
constexpr ui::Rgba kApplied = ui::rgb(0x35B77C);
constexpr ui::Rgba kUnderPointer = ui::rgb(0xFFC35C);
constexpr ui::Rgba kCandidate = ui::rgb(0x69A9FF);
constexpr ui::Rgba kDragFill = ui::rgba(0x69A9FF18);
constexpr ui::Rgba kLassoStroke = ui::rgb(0x1498FF);

// At a ratio of 1.5 an x of 300 becomes 200, then moves by the piece's own left edge.
ui::Point at(core::PointF p, float ratio, const ui::Bounds& piece) {
    return {p.x / ratio + piece.left(), p.y / ratio + piece.top()};
}

}  // namespace

std::string selection_label_text(const image::PixelRect& selection, std::int32_t desktop_x, std::int32_t desktop_y,
                                 const std::optional<settings::SelectionFinishStyle>& style) {
    // Added in 64 bits so that a desktop origin near the 32-bit limits cannot overflow. An origin
    // of -1920 and a selection at 100 show as -1820.
    std::string text = fmt::format("{} × {} · ({}, {})", selection.width, selection.height,
                                   std::int64_t{desktop_x} + selection.x, std::int64_t{desktop_y} + selection.y);
    if (style) {
        auto copy = *style;
        const auto plan = selection_finish::plan_selection_finish_output(copy, selection.width, selection.height);
        // The second size appears only when planning succeeds and the finish changes the
        // dimensions.
        if (plan && (plan->output_width != selection.width || plan->output_height != selection.height))
            text += fmt::format("{}{} × {}", settings::pick_ui_text(" · 输出 ", " · Output "), plan->output_width,
                                plan->output_height);
    }
    return text;
}

std::optional<ui::Bounds> selection_label_bounds(const SelectionLabelInput& in) {
    // A zero, negative or NaN scale falls back to 1, which keeps the divisions below valid.
    const float s = in.scale_factor > 0 ? in.scale_factor : 1.0f;
    const auto g = selection_frame_geometry(in.selection, in.transform);
    const float left = static_cast<float>(g.snapped_left) / s;
    const float top = static_cast<float>(g.snapped_top) / s;
    const float bottom = static_cast<float>(g.snapped_bottom) / s;
    // The gap is 8 device pixels while the label height is logical. At scale 2 a selection top of
    // 50 gives 50 - 24 - 4 = 22; a top of 20 gives -8, so the label moves under the selection, and
    // is dropped if it would pass the window's bottom there.
    float label_top = top - kLabelHeight - 8 / s;
    if (label_top < 0) {
        label_top = bottom + 8 / s;
        if (label_top + kLabelHeight > in.window.height) return std::nullopt;
    }
    const float width = std::min(in.window.width, kLabelMaxWidth);
    // Clamped with the full allowed width, since the text is not measured: in a window 1000 wide,
    // a selection starting at 900 puts the label at 700.
    const float label_left = std::min(std::max(in.window.width - width, 0.0f), std::max(left, 0.0f));
    // Moves the result from window coordinates into the layer's own.
    return ui::Bounds{{label_left - in.layer_origin.x, label_top - in.layer_origin.y}, {width, kLabelHeight}};
}

std::optional<ui::Element> selection_label(const SelectionLabelInput& in) {
    const auto bounds = selection_label_bounds(in);
    if (!bounds) return std::nullopt;
    return ui::div()
        .absolute()
        .left(bounds->left())
        .top(bounds->top())
        .max_w(ui::Length::px(bounds->size.width))
        .h(ui::Length::px(kLabelHeight))
        .padding(ui::Edges::xy(kRem * 0.5f, 0))
        .flex_row()
        .items(ui::Align::center)
        .rounded(ui::Corners::all(kRem * 0.375f))
        .overflow_hidden()
        .no_wrap()
        .bg(in.palette.background)
        .child(ui::text(in.text));
}

ui::Element lasso_crop_layer(const LassoLayerInput& in) {
    // The input is captured by value because painting happens after this function has returned.
    return ui::canvas([in](const ui::Bounds& piece, ui::Painter& painter) {
               // A single point makes no line.
               if (in.path.size() < 2) return;
               ui::Path outline;
               outline.move_to(at(in.path.front(), in.ratio, piece));
               for (std::size_t i = 1; i < in.path.size(); ++i) outline.line_to(at(in.path[i], in.ratio, piece));
               // While the lasso is still being drawn, the path stays open and nothing is dimmed.
               if (in.mask && !in.drawing) {
                   outline.close();
                   // The selection with the lasso cut out, even-odd: what the crop leaves out.
                   const float x = static_cast<float>(in.selection.x), y = static_cast<float>(in.selection.y);
                   const float r = x + static_cast<float>(in.selection.width);
                   const float b = y + static_cast<float>(in.selection.height);
                   // A copy takes the selection rectangle, so the stroke at the end follows the
                   // lasso alone.
                   ui::Path outside = outline;
                   outside.move_to(at({x, y}, in.ratio, piece))
                       .line_to(at({r, y}, in.ratio, piece))
                       .line_to(at({r, b}, in.ratio, piece))
                       .line_to(at({x, b}, in.ratio, piece))
                       .close();
                   // The clip matters where the lasso leaves the selection: there a point is
                   // inside the lasso but outside the rectangle, which even-odd would fill too.
                   painter.with_clip(ui::Bounds{at({x, y}, in.ratio, piece),
                                                {(r - x) / in.ratio, (b - y) / in.ratio}},
                                     {}, [&] { painter.fill_path(outside, kDimColour, ui::FillRule::even_odd); });
               }
               // Stroked after the fill so that the dimming does not cover the line.
               painter.stroke_path(outline, kLassoStroke, 1.5f);
           })
        .over_parent();
}

// The index must be below the number of regions. An applied region keeps its colour even under the
// pointer.
ui::Rgba smart_mosaic_region_colour(const SmartMosaicInput& in, std::size_t index) {
    const core::RectF& region = in.regions[index];
    // Redactions are matched to regions by rectangle within the tolerance, as no link between the
    // two is stored here.
    const bool applied = std::any_of(in.redactions.begin(), in.redactions.end(), [&](const core::RectF& r) {
        return core::nearly_equal(r, region, in.tolerance);
    });
    if (applied) return kApplied;
    // The lookup yields one index, so where regions overlap only one of them is highlighted.
    if (region_at_point(in.regions, in.pointer.x, in.pointer.y) == index) return kUnderPointer;
    return kCandidate;
}

ui::Element smart_mosaic_candidates(const SmartMosaicInput& in) {
    ui::Element layer = full_size_layer();
    for (std::size_t i = 0; i < in.regions.size(); ++i)
        layer.children.push_back(rect_outline_box(in.regions[i], in.ratio, smart_mosaic_region_colour(in, i)));
    // Added after the regions so that the dragged rectangle lies over their outlines.
    if (in.drag) layer.children.push_back(rect_outline_box(*in.drag, in.ratio, kCandidate).bg(kDragFill));
    if (in.detecting && in.selection) {
        // Placed 8 logical units inside the selection's top-left corner: an x of 300 at ratio 1.5
        // gives 208. Without a selection there is no anchor, so the hint is left out.
        layer.children.push_back(
            ui::div()
                .absolute()
                .left(static_cast<float>(in.selection->x) / in.ratio + 8)
                .top(static_cast<float>(in.selection->y) / in.ratio + 8)
                .padding(ui::Edges::xy(kRem * 0.5f, kRem * 0.25f))
                .rounded(ui::Corners::all(kRem * 0.375f))
                .bg(in.palette.background)
                .text_color(in.palette.text)
                .font_size(12)
                .child(ui::text(std::string(settings::pick_ui_text("正在识别文字区域…", "Detecting text regions…")))));
    }
    return layer;
}

}  // namespace brivanta::canvas
