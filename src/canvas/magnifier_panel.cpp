/*
 * Formats the colour and coordinate readout, works out where the magnifier goes, and builds its
 * element tree. The readout is made separately by magnifier_readout and passed back in through
 * MagnifierInput, while magnifier_panel itself derives the height from the hint text and then the
 * origin from that height. The pixel patch is shared with a canvas callback that draws it at paint
 * time. Layout constants here must agree with the sizes written into the tree.
 */
#include "canvas/magnifier_panel.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "canvas/canvas_elements.hpp"
#include "settings/ui_language.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {

namespace {

constexpr float kGap = 22;
// The height with the hint on one line; magnifier_panel_height adds kHintLine for each further
// line.
constexpr float kBaseHeight = 244;
constexpr float kHintLine = 15;
// Equals the content width: kMagnifierWidth 198 less 8 padding and 1 border on both sides is 180.
// A different value would make the wrapped line count disagree with what is drawn.
constexpr float kHintWidth = 180;
// Both counts are odd so that one cell is the exact middle. With 12 px cells the grid is 180 ×
// 132, the size magnifier_panel gives the canvas's parent.
constexpr int kGridColumns = 15;
constexpr int kGridRows = 11;
constexpr float kCell = 12;

// One axis of the placement: after the pointer, or before it where that passes the far edge,
// then kept inside [near, max(near, far − size)].
float place_on_axis(float pointer, float near, float far, float size) {
    // With near 0, far 1000 and size 198, a pointer at 100 gives 122. At 900 the far side would
    // end at 1120, so the panel flips to 900 − 22 − 198 = 680.
    float at = pointer + kGap;
    if (at + size > far) at = pointer - kGap - size;
    // The inner max keeps the upper bound from falling below near when the panel is larger than
    // the screen; std::clamp is undefined for reversed bounds. Such a panel starts at near.
    return std::clamp(at, near, std::max(near, far - size));
}

void paint_grid(const render::MagnifierPatch& patch, const ui::Bounds& bounds, ui::Painter& painter) {
    const auto& image = patch.image;
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            // Integer division gives 7 columns and 5 rows before the sampled pixel, so column 7,
            // row 5 shows it. The 64-bit sum cannot overflow near the ends of the pixel range.
            const std::int64_t x = std::int64_t{patch.pixel_x} + column - kGridColumns / 2;
            const std::int64_t y = std::int64_t{patch.pixel_y} + row - kGridRows / 2;
            // Cells beyond the image stay unpainted and show the background; with the sampled
            // pixel at 0, 0 the first 7 columns and 5 rows are blank. The size check must come
            // before the pixels are indexed.
            if (x < 0 || y < 0 || x >= image.width || y >= image.height || !image.has_consistent_size()) continue;
            const auto* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
            // Bytes are stored blue, green, red, so they are swapped here, and the stored alpha is
            // replaced by 255 to paint an opaque cell.
            painter.paint_quad({{bounds.left() + static_cast<float>(column) * kCell,
                                 bounds.top() + static_cast<float>(row) * kCell},
                                {kCell, kCell}},
                               ui::Rgba{p[2], p[1], p[0], 255});
        }
    }
    // Only inner lines are drawn, hence both loops start at 1. They go on after the cells, which
    // would otherwise cover them.
    ui::Path grid;
    for (int column = 1; column < kGridColumns; ++column) {
        const float x = bounds.left() + static_cast<float>(column) * kCell;
        grid.move_to({x, bounds.top()}).line_to({x, bounds.top() + kGridRows * kCell});
    }
    for (int row = 1; row < kGridRows; ++row) {
        const float y = bounds.top() + static_cast<float>(row) * kCell;
        grid.move_to({bounds.left(), y}).line_to({bounds.left() + kGridColumns * kCell, y});
    }
    painter.stroke_path(grid, ui::rgba(0xFFFFFF26), 1);
    // The halves are integer divisions, giving an offset of 7 × 12 = 84 across and 5 × 12 = 60
    // down, the same cell the loop above fills with the sampled pixel.
    const ui::Bounds centre{{bounds.left() + (kGridColumns / 2) * kCell, bounds.top() + (kGridRows / 2) * kCell},
                            {kCell, kCell}};
    // No fill is passed, so the sampled colour stays visible inside the frame. The white frame and
    // the black one a pixel further out keep the cell distinct on both dark and light pixels.
    painter.paint_quad(centre, std::nullopt, {}, ui::Edges::all(2), ui::rgb(0xFFFFFF));
    painter.paint_quad({{centre.left() - 1, centre.top() - 1}, {kCell + 2, kCell + 2}}, std::nullopt, {},
                       ui::Edges::all(1), ui::rgb(0x000000));
}

}  // namespace

std::optional<Readout> magnifier_readout(const ReadoutInput& in) {
    if (in.pointer_x < 0 || in.pointer_y < 0 || in.pointer_x >= in.canvas_width || in.pointer_y >= in.canvas_height)
        return std::nullopt;
    // Desktop mode adds the canvas origin: origin −1920 and pointer 100 read −1820. Relative mode
    // subtracts the selection's corner: corner 40 and pointer 100 read 60, while pointer 30 reads
    // −10. Without a selection, relative mode gives plain canvas pixels.
    std::int64_t base_x = in.canvas_origin_x, base_y = in.canvas_origin_y;
    if (in.mode == CoordinateMode::relative) {
        base_x = 0;
        base_y = 0;
        if (in.selection) {
            // The selection is checked only in relative mode, as desktop coordinates do not use
            // it.
            if (!core::fits_within(*in.selection, in.canvas_width, in.canvas_height)) return std::nullopt;
            base_x = in.selection->x;
            base_y = in.selection->y;
        }
    }
    const std::int64_t x = in.mode == CoordinateMode::relative ? in.pointer_x - base_x : base_x + in.pointer_x;
    const std::int64_t y = in.mode == CoordinateMode::relative ? in.pointer_y - base_y : base_y + in.pointer_y;
    const unsigned r = (in.colour >> 16) & 0xFF, g = (in.colour >> 8) & 0xFF, b = in.colour & 0xFF;
    Readout out;
    // 0x1498FF becomes "#1498FF" or "rgb(20, 152, 255)"; hex digits are padded to two per channel.
    out.colour = in.format == ColourFormat::hex ? fmt::format("#{:02X}{:02X}{:02X}", r, g, b)
                                                : fmt::format("rgb({}, {}, {})", r, g, b);
    out.coordinates = fmt::format("( {} , {} )", x, y);
    return out;
}

std::string_view magnifier_shortcut_hint() {
    return settings::pick_ui_text("Shift 切换格式 · P 切换坐标", "Shift: format · P: coordinates");
}

float magnifier_panel_height(std::string_view hint) {
    // One line gives 244 and two give 259.
    return (count_wrapped_lines(hint, kHintWidth) - 1) * kHintLine + kBaseHeight;
}

ui::Point magnifier_panel_origin(ui::Point pointer, const ui::Bounds& screen, float panel_height) {
    return {place_on_axis(pointer.x, screen.left(), screen.right(), kMagnifierWidth),
            place_on_axis(pointer.y, screen.top(), screen.bottom(), panel_height)};
}

ui::Element magnifier_zoom_canvas(std::shared_ptr<const render::MagnifierPatch> patch) {
    // The callback owns a share of the patch, keeping the pixels alive until painting is done. A
    // null patch paints nothing.
    return ui::canvas([patch = std::move(patch)](const ui::Bounds& bounds, ui::Painter& painter) {
               if (patch) paint_grid(*patch, bounds, painter);
           })
        .w(ui::Length::full())
        .h(ui::Length::full());
}

ui::Element magnifier_panel(const MagnifierInput& in) {
    const std::string_view hint = magnifier_shortcut_hint();
    const float height = magnifier_panel_height(hint);
    const ui::Point origin = magnifier_panel_origin(in.pointer, in.screen, height);
    // The narrowing casts keep the low eight bits, so the alpha byte falls away: 0xFF1498FF
    // shifted by 16 is 0xFF14 and leaves 0x14. Without a patch the swatch is black.
    const ui::Rgba swatch{static_cast<std::uint8_t>(in.patch ? in.patch->colour >> 16 : 0),
                          static_cast<std::uint8_t>(in.patch ? in.patch->colour >> 8 : 0),
                          static_cast<std::uint8_t>(in.patch ? in.patch->colour : 0), 255};
    const std::string target_line =
        in.hover_label ? *in.hover_label + std::string(settings::pick_ui_text(" · 滚轮切换父子范围", " · wheel: parent/child"))
                       : std::string(settings::pick_ui_text("拖动框选 · 滚轮切换控件层级", "Drag to select · wheel: layer"));
    // Text outside the hint must not wrap, because the height calculation allows for extra lines
    // in the hint alone; a long hover label is cut off instead.
    const auto single_line = [](std::string text) { return ui::text(std::move(text)).no_wrap(true); };
    return ui::div()
        .absolute()
        .left(origin.x)
        .top(origin.y)
        .w(ui::Length::px(kMagnifierWidth))
        .p(8)
        .flex_col()
        .gap(6)
        .overflow_hidden()
        .bg(in.palette.background)
        .border(ui::Edges::all(1))
        .border_color(in.palette.border)
        .rounded(ui::Corners::all(10))
        .text_color(in.palette.text)
        .child(ui::div().size(180, 132).rounded(ui::Corners::all(4)).overflow_hidden().child(magnifier_zoom_canvas(in.patch)))
        .child(ui::div()
                   .h(ui::Length::px(20))
                   .flex_row()
                   .items(ui::Align::center)
                   .gap(8)
                   .child(ui::div()
                              .size(16, 16)
                              .shrink(0)
                              .rounded(ui::Corners::all(3))
                              .border(ui::Edges::all(1))
                              .border_color(in.palette.border)
                              .bg(swatch))
                   .child(single_line(in.readout.colour)
                              .grow(1)
                              .shrink(1)
                              .basis(ui::Length::px(0))
                              .font_family("Consolas")
                              .font_size(13)
                              .overflow_hidden()))
        .child(ui::div()
                   .h(ui::Length::px(16))
                   .flex_row()
                   .items(ui::Align::center)
                   .justify(ui::Justify::space_between)
                   .font_size(12)
                   .text_color(in.palette.muted_text)
                   .child(single_line(in.readout.coordinates).font_family("Consolas").overflow_hidden())
                   .child(ui::text(std::string(settings::pick_ui_text("C 复制", "C copy")))))
        .child(ui::div().h(ui::Length::px(1)).shrink(0).bg(in.palette.border))
        .child(ui::div()
                   .flex_col()
                   .gap(2)
                   .font_size(11)
                   .line_height(15)
                   .text_color(in.palette.muted_text)
                   .child(ui::text(std::string(hint)))
                   .child(single_line(target_line).overflow_hidden()));
}

}  // namespace brivanta::canvas
