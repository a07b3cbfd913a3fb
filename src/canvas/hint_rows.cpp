/*
 * Composes key chips, hint rows and chip-styled buttons from plain flex elements. A row builds its
 * chips through the chip function, which adds a painted dashed overlay for gestures.
 */
#include "canvas/hint_rows.hpp"

#include <algorithm>
#include <cmath>

#include "canvas/canvas_elements.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {

namespace {

constexpr float kRem = 16;
constexpr float kDash = 3;
constexpr float kDashGap = 2;

// Dashes along one edge from `from` to `to` (axis-aligned).
void add_dashes(ui::Path& path, ui::Point from, ui::Point to) {
    const float length = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    // An edge of zero length gets direction 0 instead of a division by zero, and the loop then
    // draws nothing.
    const float ux = length > 0 ? (to.x - from.x) / length : 0, uy = length > 0 ? (to.y - from.y) / length : 0;
    // Each step covers a dash and its gap, and the last dash is cut at the edge's end: length 12
    // gives 0 to 3, 5 to 8 and 10 to 12.
    for (float at = 0; at < length; at += kDash + kDashGap) {
        const float end = std::min(at + kDash, length);
        path.move_to({from.x + ux * at, from.y + uy * at}).line_to({from.x + ux * end, from.y + uy * end});
    }
}

// A 1 px dashed outline just inside the element's edge.
ui::Element dashed_outline(ui::Rgba colour) {
    // The colour is captured by value because the drawing runs later, when the element is painted.
    return full_size_layer().child(ui::canvas([colour](const ui::Bounds& b, ui::Painter& painter) {
                                       // A 1 px stroke is centred on its path, so half a pixel of
                                       // inset makes it cover exactly the outermost pixel rather
                                       // than straddle the edge.
                                       const float l = b.left() + 0.5f, t = b.top() + 0.5f;
                                       const float r = b.right() - 0.5f, btm = b.bottom() - 0.5f;
                                       ui::Path path;
                                       // The edges run clockwise and each restarts the dash
                                       // pattern, so every corner begins with a dash whatever the
                                       // chip's size.
                                       add_dashes(path, {l, t}, {r, t});
                                       add_dashes(path, {r, t}, {r, btm});
                                       add_dashes(path, {r, btm}, {l, btm});
                                       add_dashes(path, {l, btm}, {l, t});
                                       painter.stroke_path(path, colour, 1);
                                   })
                                       // Its pixels follow its colour and bounds alone, so an unchanged
                                       // chip repaints nothing (unkeyed, every frame repainted the
                                       // whole window behind it).
                                       .painted_inside(std::uint64_t{colour.r} << 24 | std::uint64_t{colour.g} << 16 |
                                                       std::uint64_t{colour.b} << 8 | colour.a)
                                       .w(ui::Length::full())
                                       .h(ui::Length::full()));
}

}  // namespace

// Both looks share height, padding and font size, so gesture and key chips line up in a list. A
// chip gets either the outline or the fill, not both.
ui::Element key_chip(std::string label, bool gesture, const KeyChipColours& colours) {
    ui::Element chip = ui::div()
                           .flex_row()
                           .h(ui::Length::px(20))
                           .padding(ui::Edges::xy(kRem * 0.375f, 0))
                           .items(ui::Align::center)
                           .shrink(0)
                           .rounded(ui::Corners::all(4))
                           .font_size(kRem * 0.75f)
                           .child(ui::text(std::move(label)).no_wrap(false));
    // The UI layer's borders are solid: the dashes are painted over the chip's edge.
    if (gesture) return std::move(chip).child(dashed_outline(colours.outline));
    return std::move(chip).bg(colours.fill);
}

ui::Element hint_entry_row(const HintEntry& entry, const KeyChipColours& colours) {
    // The keys do not shrink, so in a narrow card the description has to give way.
    ui::Element keys = ui::div().flex_row().gap(kRem * 0.25f).shrink(0);
    // The gesture flag belongs to the entry, so all its chips share one look. With no keys the
    // empty group stays as the first child, which keeps the description at the right end.
    for (const auto& key : entry.keys) keys.children.push_back(key_chip(key, entry.gesture, colours));
    return ui::div()
        .flex_row()
        .h(ui::Length::px(22))
        .items(ui::Align::center)
        .justify(ui::Justify::space_between)
        .gap(kRem)
        .child(std::move(keys))
        .child(ui::text(entry.description));
}

ui::Element style_recognition_chip(ui::Element element, ui::Rgba border, ui::Rgba hover_background) {
    // Both colours are made opaque whatever alpha the caller passes: a hover colour with alpha 40
    // is drawn with 255. Translucent tints therefore need blending beforehand.
    border.a = 255;
    hover_background.a = 255;
    // The element is taken by value and moved through the chain, so callers must use the returned
    // element rather than the one they handed over.
    return std::move(element)
        .h(ui::Length::px(28))
        .padding(ui::Edges{0, 10, 0, 10})
        .flex_row()
        .items(ui::Align::center)
        .shrink(0)
        .rounded(ui::Corners::all(kRem * 0.375f))
        .border(ui::Edges::all(1))
        .border_color(border)
        .font_size(12.5f)
        .no_wrap(false)
        .hover_bg(hover_background);
}

}  // namespace brivanta::canvas
