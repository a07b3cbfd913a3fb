/*
 * Builds the element tree of the Pins page from the state held by the view: a heading, a scaled
 * map of the screens with the live pins on it, and a list with a row for each entry. Nothing is
 * stored here; the tree is made afresh from the view's pins on every call. Clicks travel the other
 * way, through handlers that call back into the view with a pin id, either to send a command or to
 * reopen a recorded pin.
 */
#include "main_window/pins_page.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "main_window/main_window_view.hpp"
#include "main_window/pins_screen_map.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::main_window {
namespace {

constexpr float kMapWidth = 560;
// Marks what stands out from the normal state: the border of an active toggle and the "Not open"
// label.
constexpr std::uint32_t kAmber = 0xE6B450;

// Draws screens and pins with one shared transform, so their relative positions on the map match
// those on the desktop.
ui::Element screen_map(const PinsPageState& pins, const theme::ThemePalette& palette) {
    auto map = ui::div().id_as("pins-map").w(ui::Length::px(kMapWidth)).h(ui::Length::px(kScreenMapHeight))
                   .rounded(ui::Corners::all(8)).bg(ui::rgb(palette.control));
    // The bounds come from the screens alone, so a pin lying outside them lands beyond the fitted
    // area. With no screens there is nothing to scale by, and the empty box is returned.
    const auto bounds = union_rect(pins.screens());
    if (!bounds) return map;
    const auto t = fit_rect_into(*bounds, kMapWidth, kScreenMapHeight, kScreenMapPadding);
    // Maps a desktop rectangle to the map and sets its position and size on the element. The
    // minimum side keeps tiny rectangles visible: at scale 0.1 a 40×200 pin becomes 4×20, and with
    // a minimum of 6 it is drawn 6×20. The top left corner stays put, so the growth goes right and
    // down.
    const auto place = [&](ui::Element e, const platform::PhysicalRect& r, float min_side) {
        return std::move(e).absolute()
            .left(static_cast<float>(r.x) * t.scale + t.offset_x)
            .top(static_cast<float>(r.y) * t.scale + t.offset_y)
            .w(ui::Length::px(std::max(static_cast<float>(r.width) * t.scale, min_side)))
            .h(ui::Length::px(std::max(static_cast<float>(r.height) * t.scale, min_side)));
    };
    for (std::size_t n = 0; n < pins.screens().size(); ++n) {
        const auto& screen = pins.screens()[n];
        // The label counts screens from 1 and shows the real size, not the scaled one.
        map = std::move(map).child(place(ui::div().border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                                             .font_size(11).text_color(ui::rgb(palette.text_muted)).p(4)
                                             .child(ui::text(fmt::format("{} · {}×{}", n + 1, screen.width, screen.height))),
                                         screen, 1));
    }
    for (const auto& entry : pins.entries()) {
        // A pin that is not live gets no rectangle here, but it still has its row in the list.
        if (!entry.live) continue;
        const auto& p = entry.record.placement;
        const platform::PhysicalRect rect{p.x, p.y, static_cast<std::int32_t>(p.width), static_cast<std::int32_t>(p.height)};
        // A live but hidden pin stays on the map, faded, so it can be told from a visible one.
        map = std::move(map).child(place(ui::div().id_as("pins-map-" + entry.record.id).border(ui::Edges::all(2))
                                             .border_color(ui::rgb(palette.accent)).bg(ui::rgba(0x4C8DFF40))
                                             .opacity(entry.record.hidden ? 0.35f : 1.0f)
                                             .tooltip_text(pin::pin_display_title(entry.record.title)),
                                         rect, 6));
    }
    return map;
}

// One command button. The caller chooses both the command and the label from the pin's current
// state; active changes only the border colour.
ui::Element command(MainWindowView& view, const std::string& id, const std::string& pin_id, PinCommand what,
                    const core::BilingualText& label, bool active, const theme::ThemePalette& palette) {
    return ui::div()
        .id_as(id)
        .padding(ui::Edges::xy(8, 4))
        .rounded(ui::Corners::all(6))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(active ? kAmber : palette.border))
        .font_size(12)
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(palette.hover))
        .child(ui::text(settings::pick_ui_text_pair(label)))
        .on_click([weak = view.weak_from_this(), pin_id, what](const ui::MouseUpEvent&, ui::EventContext& cx) {
            // The handler holds a weak pointer, so the element does not keep the view alive and a
            // click after the view is gone does nothing. The pin id is captured by value because
            // the entry it came from may have been replaced by then.
            if (auto v = weak.lock()) v->control_pin(pin_id, what, cx.window());
        });
}

ui::Element pin_row(MainWindowView& view, const PinsPageEntry& entry, std::size_t index, const theme::ThemePalette& palette) {
    const auto& record = entry.record;
    // Ids of the row and its command buttons follow the position in the list, while the handlers
    // carry the record id, so what a click acts on does not depend on the order.
    const auto row_id = std::to_string(index);
    auto row = ui::div().id_as("pins-row-" + row_id).flex_row().items(ui::Align::center).gap(8).p(8)
                   .rounded(ui::Corners::all(8)).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                   .child(ui::div().w(ui::Length::px(220)).font_size(13).font_weight(ui::FontWeight::semibold).no_wrap()
                              .child(ui::text(pin::pin_display_title(record.title))))
                   .child(ui::div().font_size(12).text_color(ui::rgb(palette.text_muted))
                              .child(ui::text(fmt::format("{} × {}", record.placement.width, record.placement.height))));
    // An entry that is not live returns early with a single Open button, since the commands below
    // are meant for an open pin.
    if (!entry.live) {
        return std::move(row)
            .child(ui::div().font_size(11).text_color(ui::rgb(kAmber)).child(ui::text(settings::pick_ui_text_pair({"未打开", "Not open"}))))
            .child(ui::div()
                       .id_as("pins-open-" + record.id)
                       .padding(ui::Edges::xy(8, 3))
                       .rounded(ui::Corners::all(6))
                       .border(ui::Edges::all(1))
                       .border_color(ui::rgb(palette.border))
                       .font_size(12)
                       .cursor(ui::CursorKind::pointing_hand)
                       .hover_bg(ui::rgb(palette.hover))
                       .child(ui::text(settings::pick_ui_text_pair({"打开", "Open"})))
                       .on_click([weak = view.weak_from_this(), pin_id = record.id](const ui::MouseUpEvent&, ui::EventContext& cx) {
                           if (auto v = weak.lock()) v->restore_pin_record(pin_id, cx.window());
                       }));
    }
    if (record.hidden) row = std::move(row).child(ui::div().font_size(11).child(ui::text(settings::pick_ui_text_pair({"已隐藏", "Hidden"}))));
    // Pending is looked up by record id and adds only the "…" mark; the buttons below are built
    // either way.
    const bool pending = view.pins().is_pending(record.id);
    if (pending) row = std::move(row).child(ui::div().font_size(11).text_color(ui::rgb(palette.text_muted)).child(ui::text("…")));
    // Each toggle sends the opposite of the present state: a locked entry gets the unlock command,
    // the "click to unlock" label and the amber border, an unlocked one gets lock and the plain
    // border.
    return std::move(row)
        .child(command(view, "pins-hide-" + row_id, record.id, record.hidden ? PinCommand::show : PinCommand::hide,
                       record.hidden ? core::BilingualText{"显示", "Show"} : core::BilingualText{"隐藏", "Hide"}, false, palette))
        .child(command(view, "pins-lock-" + row_id, record.id, entry.locked ? PinCommand::unlock : PinCommand::lock,
                       entry.locked ? core::BilingualText{"已锁定：不能拖动、缩放和编辑，单击解锁", "Locked: click to unlock"}
                                    : core::BilingualText{"锁定", "Lock"},
                       entry.locked, palette))
        .child(command(view, "pins-through-" + row_id, record.id,
                       entry.click_through ? PinCommand::click_through_off : PinCommand::click_through_on,
                       entry.click_through ? core::BilingualText{"鼠标穿透中，单击恢复交互", "Click-through on: click to turn off"}
                                           : core::BilingualText{"鼠标穿透", "Click-through"},
                       entry.click_through, palette))
        .child(command(view, "pins-close-" + row_id, record.id, PinCommand::close, {"关闭（可恢复）", "Close (restorable)"}, false,
                       palette));
}

}  // namespace

ui::Element render_pins_page(MainWindowView& view, ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    auto list = ui::div().id_as("pins-list").flex_col().gap(6);
    // The hint takes the place of the rows only; the heading and the map are shown even without
    // pins.
    if (view.pins().entries().empty()) {
        list = std::move(list).child(ui::div().font_size(13).text_color(ui::rgb(palette.text_muted)).child(ui::text(settings::pick_ui_text_pair(
            {"这个分组没有贴图。截图后按中键贴出，或把其它分组的贴图拖到页签上。",
             "No pins in this group. Middle-click a capture to pin it, or drag pins onto a tab."}))));
    }
    // The index passed on becomes part of the element ids, which keeps them distinct within the
    // list.
    for (std::size_t i = 0; i < view.pins().entries().size(); ++i)
        list = std::move(list).child(pin_row(view, view.pins().entries()[i], i, palette));
    return ui::div()
        .id_as("pins-page")
        .flex_col()
        .gap(12)
        .padding(ui::Edges::xy(16, 12))
        .grow(1)
        .overflow_y_scroll()
        .child(ui::div().font_size(18).font_weight(ui::FontWeight::semibold).child(ui::text(settings::pick_ui_text_pair({"贴图", "Pins"}))))
        .child(screen_map(view.pins(), palette))
        .child(std::move(list));
}

}  // namespace brivanta::main_window
