/*
 * Turns one input value into a finished element tree and keeps nothing between calls, so a new
 * zoom, name or theme shows once the bar is built again. The title comes first and takes the spare
 * width, the buttons follow in table order and the zoom text closes the row. A click only hands
 * the button's action to the caller's run_action; the zoom is not changed here. Labels are picked
 * for the interface language while the bar is built.
 */
#include "canvas/image_view_toolbar.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::canvas {

namespace {

using settings::pick_ui_text;

constexpr float kRem = 16;

struct Button {
    const char* id;
    const char* zh;
    const char* en;
    ImageViewAction action;
};

// Table order is display order. The two zoom steps share code 54 and differ only in factor; the
// factors are reciprocal, so multiplying 100 % by 1.1 gives 110 % and the other step leads back to
// 100 %, up to float rounding.
constexpr std::array<Button, 6> kButtons{{
    {"image-open", "打开图片", "Open image", {51, 1}},
    {"image-fit", "适应窗口", "Fit window", {52, 1}},
    {"image-actual", "100%", "100%", {53, 1}},
    {"image-zoom-out", "\u2212", "\u2212", {54, 1 / 1.1f}},
    {"image-zoom-in", "+", "+", {54, 1.1f}},
    {"image-full", "完整图片", "Whole image", {10, 1}},
}};

struct BarColours {
    ui::Rgba background, text, muted, hover;
};

BarColours bar_colours(bool light) {
    if (light) return {ui::rgb(0xFAFCFE), ui::rgb(0x374351), ui::rgb(0x667482), ui::rgb(0xEAF0F3)};
    return {ui::rgb(0x1D222A), ui::rgb(0xD9E2E9), ui::rgb(0x8997A6), ui::rgb(0x303A45)};
}

void stop(const ui::InputEvent&, ui::EventContext& context) { context.stop_propagation(); }

}  // namespace

std::string image_view_title(const std::optional<std::filesystem::path>& file, std::uint32_t width,
                             std::uint32_t height) {
    // A path without a last component, such as one ending in a separator, has an empty filename
    // and gets the generic word, as does no path at all.
    const std::string name =
        file && !file->filename().empty() ? file->filename().string() : std::string(pick_ui_text("图片", "Image"));
    return fmt::format("{} · {} × {}", name, width, height);
}

std::string image_view_zoom_text(float zoom) {
    // Rounds to a whole percent, so 0.333 reads 33%. The percent sign is part of the translated
    // text.
    return fmt::format("{:.0f}{}", static_cast<double>(zoom) * 100,
                       pick_ui_text("% · 中键拖动 · Alt+滚轮缩放", "% · middle-drag pans · Alt+wheel zooms"));
}

ui::Element image_view_toolbar(const ImageViewToolbarInput& in) {
    const BarColours colours = bar_colours(in.light_theme);
    ui::Element bar = ui::div()
                          .absolute()
                          .top(8)
                          .left(12)
                          .right(12)
                          .flex_row()
                          .flex_wrap()
                          .items(ui::Align::center)
                          .gap(kRem * 0.5f)
                          .p(kRem * 0.5f)
                          .rounded(ui::Corners::all(kRem * 0.5f))
                          .bg(colours.background)
                          .text_color(colours.text)
                          // Presses and the wheel end at the bar: they never reach the canvas.
                          .on(ui::EventType::mouse_down, stop)
                          .on(ui::EventType::scroll_wheel, stop)
                          .child(ui::text(image_view_title(in.file, in.canvas_width, in.canvas_height))
                                     .grow(1)
                                     .shrink(1)
                                     .basis(ui::Length::px(0))
                                     .overflow_hidden());
    for (const Button& b : kButtons) {
        // The click handler copies run_action and the action, because `in` is only a reference and
        // the click comes after this function has returned.
        ui::Element button = ui::div()
                                 .id_as(b.id)
                                 .padding(ui::Edges::xy(kRem * 0.5f, kRem * 0.25f))
                                 .rounded(ui::Corners::all(kRem * 0.375f))
                                 .cursor(ui::CursorKind::pointing_hand)
                                 .hover_bg(colours.hover)
                                 .child(ui::text(std::string(pick_ui_text(b.zh, b.en))))
                                 .on_click([run = in.run_action, action = b.action](const ui::MouseUpEvent&,
                                                                                     ui::EventContext&) {
                                     // Calling an empty std::function would throw, so a bar
                                     // without run_action ignores clicks.
                                     if (run) run(action);
                                 });
        if (in.control_centres) {
            // The captured id points at a string literal and so outlives the element; the callback
            // shares ownership of the map.
            button = std::move(button).on_paint([centres = in.control_centres, id = b.id](const ui::Bounds& bounds,
                                                                                            ui::Window&) {
                (*centres)[id] = bounds.center();
            });
        }
        bar.children.push_back(std::move(button));
    }
    bar.children.push_back(ui::text(image_view_zoom_text(in.zoom)).text_color(colours.muted));
    return bar;
}

}  // namespace brivanta::canvas
