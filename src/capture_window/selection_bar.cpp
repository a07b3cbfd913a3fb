/*
 * Places the bar for the current selection and builds its elements. The layout comes first: it
 * measures the texts, has the capture view's layout code choose a place and a variant, and
 * converts the answer into the toolbar's form, which the rendering then follows. Size, refresh and
 * "more" send toolbar actions through `events.run`, the look buttons talk to the finish rail, and
 * the tune button and the look chip use both. Callbacks hold the rail weakly and do nothing to it
 * once it is gone. They also keep the popup state read at render time, so a changed popup needs a
 * new render.
 */
#include "capture_window/selection_bar.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "capture_view/finish_operations.hpp"
#include "capture_view/selection_bar_layout.hpp"
#include "capture_window/selection_finish.hpp"
#include "save_panel/selection_finish_view.hpp"
#include "selection_finish/rendering.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/property_items.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/ui_kit.hpp"

namespace brivanta::capture_window {

namespace {

using toolbar::PopupKind;

// Indexed by preset number, so the order must match the presets. The array's size also bounds the
// loops over the looks, and each id doubles as the key under which its button is anchored.
constexpr std::array<const char*, 5> kLookIds{"selection-look-raw", "selection-look-round", "selection-look-card",
                                              "selection-look-stroke", "selection-look-window"};
constexpr float kFontSize = 12;
// The size chip's icon, "selection-range".
constexpr toolbar::ToolbarIcon kSizeIcon{2};

// Returns an owned string, so that callers can join the pieces with `+`, which string views do not
// offer.
std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }
std::string look_name(std::uint8_t preset) { return std::string(selection_finish::selection_finish_preset_label(preset)); }

// Converts physical pixels to logical ones: a width of 300 at scale 1.5 becomes 200. The scale
// must not be zero; the caller replaces such a value with 1.
core::RectF logical(const image::PixelRect& r, float scale) {
    return {static_cast<float>(r.x) / scale, static_cast<float>(r.y) / scale, static_cast<float>(r.width) / scale,
            static_cast<float>(r.height) / scale};
}

// A look's small preview: the miniature capture wearing the look's corners, shadow and border.
ui::Element look_swatch(const settings::SelectionFinishStyle& look, bool light) {
    const auto swatch = save_panel::finish_swatch_look(look, false);
    auto image = ui::div().size(15, 10).bg(ui::rgb(0x7AA0C8));
    // Corners, shadow and border are applied only where the look has them, so a look with none of
    // the three leaves the bare blue rectangle.
    if (swatch.corner_radius) std::move(image).rounded(ui::Corners::all(*swatch.corner_radius));
    if (swatch.shadow) std::move(image).shadow(*swatch.shadow);
    // The shifts move the colour's top byte to the bottom, the byte order passed to `ui::rgba`:
    // 0xFF112233 becomes 0x112233FF.
    if (swatch.border_width > 0)
        std::move(image).border(ui::Edges::all(swatch.border_width)).border_color(ui::rgba(
            (swatch.border_color << 8) | (swatch.border_color >> 24)));
    return ui::div()
        .size(24, 18)
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .rounded(ui::Corners::all(4))
        .bg(light ? ui::rgb(0xEEF2F5) : ui::rgb(0x262C35))
        .child(std::move(image));
}

// Shared by the size chip and the compact look chip. `open` means that the chip's own popup is
// showing: the text then takes the accent colour and the background stays on the selected colour,
// while a closed chip gets a background only under the pointer.
ui::Element text_chip(std::string id, std::string text, bool open, const theme::ThemePalette& palette,
                      std::optional<ui::Element> icon = std::nullopt) {
    auto chip = ui::div()
                    .id_as(std::move(id))
                    .flex_row()
                    .items(ui::Align::center)
                    .gap(4)
                    .h(ui::Length::px(28))
                    .padding(ui::Edges::xy(8, 0))
                    .rounded(ui::Corners::all(6))
                    .font_size(kFontSize)
                    .cursor(ui::CursorKind::pointing_hand)
                    .text_color(ui::rgb(open ? palette.accent : palette.text_primary));
    // Children of the row are laid out in the order they are added, so the icon has to come before
    // the text.
    if (icon) std::move(chip).child(std::move(*icon));
    std::move(chip).child(ui::text(std::move(text)).no_wrap());
    if (open)
        std::move(chip).bg(ui::rgb(palette.selected));
    else
        std::move(chip).hover_bg(ui::rgb(palette.control_hover));
    return chip;
}

}  // namespace

std::string selection_size_text(const image::PixelRect& area) { return fmt::format("{} × {}", area.width, area.height); }

std::string selection_size_tooltip(const image::PixelRect& area, core::Point<std::int32_t> desktop_origin) {
    // The sum is formed in 64 bits, so a large coordinate plus the desktop origin cannot overflow.
    // The origin may be negative, as with a screen to the left of the primary one: -1920 and an
    // area at 100 give -1820.
    const auto x = static_cast<std::int64_t>(area.x) + desktop_origin.x;
    const auto y = static_cast<std::int64_t>(area.y) + desktop_origin.y;
    return fmt::format("{} · ({}, {}){}", selection_size_text(area), x, y,
                       pick(" · 点击输入精确位置和尺寸", " · Click to enter exact position and size"));
}

std::string finish_export_suffix(const settings::SelectionFinishStyle& effective, const image::PixelRect& area) {
    const auto exported = save_panel::finish_export_size_text(effective, area.width, area.height);
    // The comparison is between formatted texts, not numbers. It relies on the finish code writing
    // sizes in exactly the form of `selection_size_text`, separator included; another format would
    // make the suffix appear even when the size is unchanged.
    if (exported == selection_size_text(area)) return {};
    return pick(" · 导出 ", " · exports ") + exported;
}

// Works in two pixel spaces: the selection, the screen and the centre go in as physical pixels
// together with the scale, while the obstacles are already logical. The result is empty both
// without a selection and when the layout finds no variant that fits.
std::optional<toolbar::SelectionBarLayout> selection_bar_layout(const capture_view::CaptureView& view,
                                                                const std::vector<core::RectF>& obstacles) {
    const auto area = capture_view::selection_rect(view);
    if (!area) return std::nullopt;
    const float scale = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0f;
    // The centre decides which screen the bar belongs to, so a selection across two screens gets
    // its bar on the one holding its middle. The division drops the fraction: x 100 with width 301
    // gives 250.
    const core::Point<std::int32_t> centre{static_cast<std::int32_t>(area->x + area->width / 2),
                                           static_cast<std::int32_t>(area->y + area->height / 2)};
    // A centre that lies on no screen, for instance in a gap between two, falls back to the frozen
    // capture's own screen index.
    const auto screen = capture_view::screen_index_at(view, centre).value_or(view.frozen.screen_index());
    capture_view::SelectionBarInput input;
    input.selection = *area;
    // The index is checked before use. One past the list, as when the list is empty, makes the
    // whole canvas serve as the screen.
    input.screen = screen < view.frozen.screens().size() ? view.frozen.screens()[screen] : capture_view::canvas_rect(view);
    input.scale = scale;
    input.obstacles = obstacles;
    input.size_text_width = toolbar::measure_text_width(selection_size_text(*area));
    // The widest label over all the looks is passed on, not the current one's, so this input does
    // not change when another look is chosen.
    for (std::uint8_t preset = 0; preset < kLookIds.size(); ++preset)
        input.widest_look_label = std::max(input.widest_look_label, toolbar::measure_text_width(look_name(preset)));
    const auto placed = capture_view::layout_selection_bar(input);
    // This return has to come before the form is chosen below, where every variant other than
    // InlineLooks counts as compact.
    if (placed.variant == capture_view::SelectionBarVariant::None) return std::nullopt;
    toolbar::SelectionBarLayout layout;
    layout.bar = placed.bar;
    layout.bounds = placed.screen;
    // A width of zero means that the layout supplied no selection rectangle; the area is then
    // converted here instead.
    layout.selection = placed.selection.width > 0 ? placed.selection : logical(*area, scale);
    layout.form = placed.variant == capture_view::SelectionBarVariant::InlineLooks ? toolbar::SelectionBarForm::Full
                                                                                  : toolbar::SelectionBarForm::Compact;
    // Follows the measured size text, so it grows with the digits: a text 80 wide gives 125.
    layout.finish_offset = input.size_text_width + 45;
    return layout;
}

// Builds the bar from left to right: size chip, looks, refresh, "more". The position, the size and
// the form come from `layout`; the texts, the colours and the open states are read from the view,
// so both should describe the same selection.
ui::Element render_selection_bar(const capture_view::CaptureView& view, const toolbar::SelectionBarLayout& layout,
                                 const SelectionBarEvents& events) {
    const auto& palette = theme::palette_for(view.switches.light_appearance());
    // Without a selection a default rectangle stands in, so the texts below need no further test.
    const auto area = capture_view::selection_rect(view).value_or(image::PixelRect{});
    const auto open = view.popup.kind();
    // The callbacks take a copy of the function, because `events` is a reference that need not
    // outlive this call.
    const auto run = events.run;
    const auto toggle = [run](PopupKind kind) { return toolbar::click_runs([run, kind] { run(toolbar::toggle_popup_action(kind)); }); };
    std::weak_ptr<CaptureFinishRail> rail = events.rail;
    // The scroll is stopped even if the rail has gone, so turning the wheel over a look does not
    // also act on handlers further out. Taking the scroll event from the variant without a test is
    // sound because this handler is registered for scroll_wheel alone.
    const auto wheel = [rail](const ui::InputEvent& event, ui::EventContext& context) {
        if (auto host = rail.lock()) host->step_finish_preset_by_wheel(std::get<ui::ScrollWheelEvent>(event));
        context.stop_propagation();
    };

    // The flag is used for the icon and the chip alike, so both change colour together.
    const bool size_open = open == PopupKind::SelectionSize;
    auto size_icon = toolbar::toolbar_icon(kSizeIcon, size_open ? palette.accent : palette.text_muted, events.icons, 12);
    auto size_chip = text_chip("selection-size-menu", selection_size_text(area), size_open, palette, std::move(size_icon))
                         .tooltip_text(selection_size_tooltip(area, view.frozen.desktop_origin()))
                         .on_click(toggle(PopupKind::SelectionSize));
    auto bar = ui::div()
                   .id_as("selection-bar")
                   .absolute()
                   .left(layout.bar.x)
                   .top(layout.bar.y)
                   .size(layout.bar.width, layout.bar.height)
                   .flex_row()
                   .items(ui::Align::center)
                   .gap(2)
                   .padding(ui::Edges::xy(3, 0))
                   .rounded(ui::Corners::all(8))
                   .bg(ui::rgb(palette.surface))
                   .border(ui::Edges::all(1))
                   .border_color(ui::rgb(palette.border))
                   .shadow({ui::rgba(0x0000001A), {0, 4}, 6, -1})
                   .child(toolbar::anchored(std::move(size_chip), "selection-size-menu", events.registry));

    const auto effective = effective_selection_finish_style(view.output.finish_style(), FinishContext::Capture);
    const auto suffix = finish_export_suffix(effective, area);
    const bool editable = capture_view::selection_finish_editable(view);
    const auto current = view.output.finish_preset();
    const bool finish_open = open == PopupKind::Finish;
    const auto shared_rail = rail.lock();
    // A missing rail counts as not showing the parameters.
    const bool parameters_shown = shared_rail && shared_rail->finish_parameters_shown();
    // The look chip and the tune button open the Finish popup in their own form, switch an open
    // popup to it, and close the popup that already shows it.
    const auto finish_click = [run, rail, finish_open, parameters_shown](bool with_parameters) {
        return toolbar::click_runs([=] {
            auto host = rail.lock();
            if (!host) return;
            // Both flags date from the render. With the popup open on the looks, a click on the
            // tune button finds `parameters_shown` false and `with_parameters` true, so it goes on
            // to switch the form; a click on the look chip finds them equal and closes the popup.
            if (finish_open && parameters_shown == with_parameters) {
                run(toolbar::toggle_popup_action(PopupKind::None));
                return;
            }
            // The form is set before the popup is opened, so that it opens on the wanted page.
            host->show_finish_parameters(with_parameters);
            // An open popup is left alone here: toggling the kind that is already showing would
            // close it instead of switching its form.
            if (!finish_open) run(toolbar::toggle_popup_action(PopupKind::Finish));
        });
    };
    if (layout.form == toolbar::SelectionBarForm::Full) {
        auto group = ui::div().id_as("selection-style-group").flex_row().items(ui::Align::center).gap(2);
        // The preset number picks the id, the name and the look, so `finish_looks()` must have an
        // entry for each of the five.
        for (std::uint8_t preset = 0; preset < kLookIds.size(); ++preset) {
            const bool is_current = preset == current;
            // The export suffix is computed from the view's present style, so it fits the current
            // look and no other; the remaining looks show a hint on how to use them.
            const auto tip = is_current ? look_name(preset) + pick("（当前）", " (current)") + suffix
                                        : look_name(preset) + pick(" · 单击应用，悬停预览", " · click to apply, hover to preview");
            auto button = ui::div()
                              .id_as(kLookIds[preset])
                              .size(30, 28)
                              .items(ui::Align::center)
                              .justify(ui::Justify::center)
                              .rounded(ui::Corners::all(6))
                              .child(look_swatch(view.output.finish_looks()[preset], view.switches.light_appearance()))
                              .tooltip_text(tip)
                              .on_hover([rail, preset](bool hovered, ui::Window&) {
                                  // Entering and leaving are both passed on with the preset's
                                  // number, so the rail learns when a preview ends and which look
                                  // it belonged to.
                                  if (auto host = rail.lock()) host->set_finish_hover_preset(preset, hovered);
                              })
                              .on_click([rail, preset](const ui::MouseUpEvent&, ui::EventContext&) {
                                  // Editability is asked again at the click, as the `editable`
                                  // read for this render may be out of date by then.
                                  if (auto host = rail.lock(); host && host->finish_editable()) host->select_finish_preset(preset);
                              })
                              .on(ui::EventType::scroll_wheel, wheel);
            if (is_current)
                std::move(button).bg(ui::rgb(palette.selected)).border(ui::Edges::all(1)).border_color(ui::rgb(palette.accent));
            // Looks that cannot be edited are dimmed and get neither the hand cursor nor the hover
            // colour. Where editing is possible, the current look keeps its highlight and leaves
            // those two cues to the others.
            if (!editable)
                std::move(button).opacity(0.4f);
            else if (!is_current)
                std::move(button).cursor(ui::CursorKind::pointing_hand).hover_bg(ui::rgb(palette.control_hover));
            std::move(group).child(toolbar::anchored(std::move(button), kLookIds[preset], events.registry));
        }
        // Marked open only while the popup shows the parameters; with the popup on its looks page
        // the button stays unlit.
        auto tune = toolbar::toolbar_icon_button("selection-style-tune", toolbar::icon::kSliders,
                                                 finish_open && parameters_shown ? toolbar::button_flag::kOpen : 0,
                                                 palette, events.icons)
                        .tooltip_text(pick("调整“", "Adjust ") + look_name(current) + pick("”", ""))
                        .on_click(finish_click(true));
        std::move(bar).child(std::move(group)).child(toolbar::anchored(std::move(tune), "selection-style-tune", events.registry));
    } else {
        // The compact form folds the looks into one chip. It lights up for the looks page but not
        // for the parameters, and the wheel steps through the presets without opening the popup.
        auto menu = text_chip("selection-style-menu", look_name(current), finish_open && !parameters_shown, palette)
                        .tooltip_text(pick("外观：", "Style: ") + look_name(current) + suffix +
                                      pick(" · 单击选择样式，滚轮切换", " · click to choose, wheel to switch"))
                        .on_click(finish_click(false))
                        .on(ui::EventType::scroll_wheel, wheel);
        std::move(bar).child(toolbar::anchored(std::move(menu), "selection-style-menu", events.registry));
    }

    // A refresh while a job runs is refused by the view's dispatcher.
    auto refresh = toolbar::toolbar_icon_button("selection-bar-refresh", toolbar::icon::kRefresh, 0, palette, events.icons)
                       .tooltip_text(pick("刷新截图 · F5 · 保留选区和标注", "Refresh · F5 · keep selection and annotations"))
                       .on_click(toolbar::click_runs([run] { run(toolbar::capture_action(toolbar::CaptureCommand::Refresh)); }));
    // Tools and Actions are treated as two tabs of one popup, so either of them lights the button.
    const bool more_open = open == PopupKind::Tools || open == PopupKind::Actions;
    // Either tab open: the same kind again closes it; else the more popup opens on its actions tab.
    auto more = toolbar::toolbar_icon_button("selection-bar-more", toolbar::icon::kMore,
                                             more_open ? toolbar::button_flag::kOpen : 0, palette, events.icons)
                    .tooltip_text(pick("全部工具与更多操作", "All tools and more actions"))
                    .on_click(toolbar::click_runs([run, open, more_open] {
                        // Passing on the kind that is open matters for the tools tab: with Tools
                        // open the action toggles Tools, whereas naming Actions would ask for the
                        // other tab. With SelectionSize open, or nothing, it asks for Actions.
                        run(toolbar::toggle_popup_action(more_open ? open : PopupKind::Actions));
                    }));
    std::move(bar)
        .child(toolbar::anchored(std::move(refresh), "selection-bar-refresh", events.registry))
        .child(toolbar::anchored(std::move(more), "selection-bar-more", events.registry));
    return bar;
}

}  // namespace brivanta::capture_window
