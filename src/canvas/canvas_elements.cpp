/*
 * Builds small drawing pieces for the capture window: outline boxes, dots, radius handles and the
 * hint chip beside them, and finds the region under a point. The chip is built in two steps, since
 * radius_hint_row works out a fixed-size row from the handle's place and radius_value_hint fills
 * it. Results depend on the arguments and, for the hint's wording, on the interface language.
 */
#include "canvas/canvas_elements.hpp"

#include <cmath>

#include "settings/ui_language.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {

namespace {

constexpr float kHintRowWidth = 240;
constexpr float kHintHeight = 22;
constexpr float kHintDistance = 14;

ui::Element hint_item(std::string_view text, ui::Rgba colour) {
    return ui::text(std::string(text)).text_color(colour);
}

}  // namespace

// Continuation bytes add nothing, so each UTF-8 character counts once. Two ASCII letters and one
// Chinese character make 6 + 6 + 11 = 23, which at width 10 gives 3 lines.
float count_wrapped_lines(std::string_view utf8_text, float width) {
    float sum = 0;
    for (const char c : utf8_text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) sum += 6;
        else if ((byte & 0xC0) != 0x80) sum += 11;  // a lead byte starts one wider character
    }
    return std::max(1.0f, std::ceil(sum / width));
}

ui::Element rect_outline_box(const core::RectF& image_rect, float ratio, ui::Rgba colour) {
    return ui::div()
        .absolute()
        .left(image_rect.x / ratio)
        .top(image_rect.y / ratio)
        .w(ui::Length::px(std::max(image_rect.width / ratio, 1.0f)))
        .h(ui::Length::px(std::max(image_rect.height / ratio, 1.0f)))
        .border(ui::Edges::all(1))
        .border_color(colour);
}

// Half of the 6 pixel side is taken off to centre the box on the point.
ui::Element node_dot_box(float x, float y, ui::Rgba colour) {
    return ui::div().absolute().left(x - 3).top(y - 3).size(6, 6).bg(colour);
}

// The row starts 14 pixels from the handle along both axes and extends away from the shape. For a
// handle at x = 100 pointing left, px is 86 and the row runs from -154 to 86.
ui::Bounds radius_hint_row(const RadiusHint& hint) {
    const float px = hint.x + kHintDistance * hint.direction_x;
    const float py = hint.y + kHintDistance * hint.direction_y;
    return {{hint.direction_x < 0 ? px - kHintRowWidth : px, hint.direction_y < 0 ? py - kHintHeight : py},
            {kHintRowWidth, kHintHeight}};
}

ui::Element radius_value_hint(const RadiusHint& hint, const CanvasPalette& palette) {
    // Negative radii count as 0, and every later test uses the rounded value, so 0.4 is shown as a
    // square corner.
    const long r = std::lround(std::max(hint.radius, 0.0f));
    ui::Element chip = ui::div()
                           .flex_row()
                           .grow(0)
                           .shrink(0)
                           .h(ui::Length::px(kHintHeight))
                           .padding(ui::Edges{0, 8, 0, 8})
                           .items(ui::Align::center)
                           .gap(6)
                           .rounded(ui::Corners::all(6))
                           .bg(palette.background)
                           .border(ui::Edges::all(1))
                           .border_color(palette.border)
                           .shadow({ui::rgba(0x0000001A), {0, 4}, 6, -1})
                           .shadow({ui::rgba(0x0000001A), {0, 2}, 4, -2})
                           .font_size(12)
                           .no_wrap(false)
                           .text_color(palette.text);
    if (r <= 0) {
        chip.children.push_back(hint_item(settings::pick_ui_text("直角", "Square"), palette.text));
    } else {
        const std::string value = std::to_string(r);
        chip.children.push_back(
            hint_item(std::string(settings::pick_ui_text("圆角 ", "Radius ")) + value, palette.text));
        // Both sides are rounded, so a radius of 11.6 with a maximum of 12 already shows as the
        // maximum.
        if (r >= std::lround(hint.maximum))
            chip.children.push_back(hint_item(settings::pick_ui_text("最大", "Max"), palette.accent));
    }
    if (hint.dragging)
        chip.children.push_back(hint_item(settings::pick_ui_text("拖动调整", "Drag"), palette.muted_text));
    else if (hint.zero_text && r <= 0)
        chip.children.push_back(hint_item(*hint.zero_text, palette.muted_text));

    // The chip is as wide as its words, but the row is not. Justifying to the end on the left side
    // keeps the chip next to the handle instead of at the row's far edge.
    const ui::Bounds row = radius_hint_row(hint);
    return ui::div()
        .absolute()
        .left(row.left())
        .top(row.top())
        .size(row.size.width, row.size.height)
        .flex_row()
        .items(ui::Align::center)
        .justify(hint.direction_x < 0 ? ui::Justify::end : ui::Justify::start)
        .child(std::move(chip));
}

// The number given to painted_inside packs the state and the colour, which is all the drawing
// depends on besides its bounds. Anything new that changes the drawing belongs in that number too.
ui::Element handle_state_canvas(std::uint32_t state, ui::Rgba colour) {
    return ui::canvas([state, colour](const ui::Bounds& bounds, ui::Painter& painter) {
               // A diamond inside the element; hovered and active handles grow and fill.
               const float grow = state == 0 ? 0.0f : 1.0f;
               const ui::Point c = bounds.center();
               // In a 16 by 16 element the diamond reaches 6 pixels from the centre, or 7 when
               // hovered or active, which leaves room for the stroke.
               const float half = std::min(bounds.size.width, bounds.size.height) / 2 - 2 + grow;
               ui::Path diamond;
               diamond.move_to({c.x, c.y - half}).line_to({c.x + half, c.y}).line_to({c.x, c.y + half});
               diamond.line_to({c.x - half, c.y}).close();
               // A hovered handle keeps the white fill and differs by size and stroke; only state
               // 2 is filled with the colour.
               painter.fill_path(diamond, state == 2 ? colour : ui::rgb(0xFFFFFF));
               painter.stroke_path(diamond, colour, state == 0 ? 1.5f : 2.0f);
           })
        .painted_inside(std::uint64_t{state} << 32 | std::uint64_t{colour.r} << 24 | std::uint64_t{colour.g} << 16 |
                        std::uint64_t{colour.b} << 8 | colour.a)
        .w(ui::Length::full())
        .h(ui::Length::full());
}

std::optional<std::size_t> region_at_point(std::span<const core::RectF> regions, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    // Going backwards lets the later of two overlapping rectangles win, also on an edge they
    // share. The test comes before the decrement, so the unsigned index ends properly and an empty
    // list runs no step.
    for (std::size_t i = regions.size(); i-- > 0;) {
        const auto& r = regions[i];
        if (r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height) return i;
    }
    return std::nullopt;
}

ui::Element full_size_layer() {
    return ui::div().over_parent();
}

}  // namespace brivanta::canvas
