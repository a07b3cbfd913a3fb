/*
 * Builds the element tree of the pin menu window from the PinMenu model and feeds input back into
 * it. render_pin_menu refreshes the model's context, then adds the root panel and, while a submenu
 * is open, its panel, row by row. The handlers keep no state of their own: they turn moves, clicks
 * and wheel turns into calls on the menu. Moves bubble from row to submenu panel to window, and
 * the innermost handler stops them, so each move reports one target. The tree holds references to
 * the menu, which must outlive it.
 */
#include "pin_window/chrome/pin_menu_view.hpp"

#include <fmt/format.h>

#include "ui/input.hpp"

namespace brivanta::pin_window {
namespace {

using ui::Element;

constexpr const char* kFontFamily = "Microsoft YaHei UI";

// The time is read when the handler runs, so each position reaches the model with its own time
// stamp.
PinMenuPointer pointer_at(ui::Point p) { return {p.x, p.y, PinMenuClock::now()}; }

ui::Rgba colour_of(std::uint32_t rgb) { return ui::rgb(rgb); }

// Records the element's centre for the self-tests each time it is painted.
ui::PaintHook centre_recorder(PinMenu& menu, std::string id) {
    // The hook owns its id because painting happens after the builder has returned; the menu is
    // only referenced.
    return [&menu, id = std::move(id)](const ui::Bounds& bounds, ui::Window&) {
        menu.record_element_centre(id, {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height});
    };
}

// Builders chained on a named element would move it into itself: listeners are added in place.
void on_move(Element& element, std::function<void(const ui::InputEvent&, ui::EventContext&)> handler) {
    // The listener is bound to mouse_move, which is why handlers passed here can use
    // std::get<ui::MouseMoveEvent>; on another event type std::get would throw.
    element.listeners.push_back({ui::EventType::mouse_move, ui::DispatchPhase::bubble, std::move(handler)});
}

Element row_box(std::string id) {
    Element row = ui::div().flex_row().id_as(std::move(id)).items(ui::Align::center).gap(6).h(
        ui::Length::px(kPinMenuRowHeight));
    row.style.padding = {0, 8, 0, 4};
    row.style.radii = ui::Corners::all(4);
    // The layout counts exactly 26 for a row, so a row may neither stretch nor be squeezed in a
    // list taller than its panel. Otherwise the drawn rows would drift from the computed heights
    // and submenu positions.
    row.style.grow = 0;
    row.style.shrink = 0;
    return row;
}

// Item and group rows both start with this column, filled or not, so their labels line up.
Element check_column() { return ui::div().w(ui::Length::px(16)).items(ui::Align::center).justify(ui::Justify::center); }

// `index` is the place in the finished list, separators included, and serves focus, moves and
// clicks. row.item_index goes into the element id instead: Grayscale on the image page has index 5
// and the id pin-menu-item-104.
Element item_row(PinMenu& menu, PinMenuPage page, std::uint64_t index, const PinMenuRow& row,
                 const PinMenuPalette& palette) {
    const PinMenuItem& item = row.item;
    // The factor 100 keeps the ids of different pages apart as long as a page has no more than 100
    // items; item 16 of the recognize page gives 316.
    Element element = row_box(fmt::format("pin-menu-item-{}", static_cast<std::uint64_t>(page) * 100 + row.item_index));
    const PinMenuFocus& focus = menu.focus();
    if (focus.active && focus.page == page && focus.row == index) element.style.background = palette.focus;
    // A disabled row loses the hand cursor and the hover colour but keeps its handlers, so moves
    // and clicks on it still reach the menu.
    if (item.enabled) {
        element.style.cursor = ui::CursorKind::pointing_hand;
        element.hover_background = palette.hover;
    } else {
        element.style.opacity = 0.45f;
    }
    Element check = check_column().text_color(palette.check);
    // Colour entries have no check mark, so the column is free for a sample. The radius is far
    // above half the 10 px size, which makes a circle, and the black border at alpha 0x2E (46/255,
    // about 18%) outlines it faintly.
    if (item.action.code() == PinCode::SetMarkColor) {
        Element dot = ui::div().size(10, 10).rounded(ui::Corners::all(9999)).bg(colour_of(item.action.colour()));
        dot.style.border_widths = ui::Edges::all(1);
        dot.style.border_color = {0, 0, 0, 0x2E};
        check.children.push_back(std::move(dot));
    } else if (item.checked) {
        check.children.push_back(ui::text("✓"));
    }
    // Basis 0 with grow 1 gives the label all the width that the check column and the shortcut
    // leave. That pushes the shortcut to the far edge, and a long label gives way while the
    // shortcut keeps its size.
    Element label = ui::text(item.label).grow(1).shrink(1).basis(ui::Length::px(0));
    Element shortcut = ui::text(item.shortcut).font_size(11).text_color(palette.secondary).grow(0).shrink(0);
    if (!item.shortcut.empty()) shortcut.style.margin = {0, 0, 0, 8};
    element.children.push_back(std::move(check));
    element.children.push_back(std::move(label));
    element.children.push_back(std::move(shortcut));
    if (!item.tooltip.empty()) std::move(element).tooltip_text(item.tooltip);
    element.paint_hooks.push_back(centre_recorder(menu, pin_menu_row_element_id(row)));
    // Page and index are captured by value instead of the row, because the row vector is local to
    // render_panel and gone by the time events arrive.
    on_move(element, [&menu, page, index](const ui::InputEvent& event, ui::EventContext& context) {
        menu.pointer_moved(pointer_at(std::get<ui::MouseMoveEvent>(event).position),
                           {PinMenuHoverTarget::Kind::item_row, page, index});
        // Without this the move would go on to the outer handlers, which would replace this row
        // with a broader target.
        context.stop_propagation();
    });
    element.click = [&menu, page, index](const ui::MouseUpEvent&, ui::EventContext&) { menu.click_row(page, index); };
    return element;
}

// Group rows occur in the root list only, so the root page is fixed for focus, hover and click.
Element group_row(PinMenu& menu, std::uint64_t index, const PinMenuRow& row, const PinMenuPalette& palette) {
    Element element = row_box(fmt::format("pin-menu-group-{}", static_cast<int>(row.group)));
    const PinMenuFocus& focus = menu.focus();
    const bool focused = focus.active && focus.page == PinMenuPage::root && focus.row == index;
    // The group whose submenu is open stays highlighted even when the focus is on another row. An
    // open page of root matches no group, so nothing is lit without a submenu.
    if (menu.open_page() == row.group || focused) element.style.background = palette.focus;
    element.style.cursor = ui::CursorKind::pointing_hand;
    element.hover_background = palette.hover;
    element.children.push_back(check_column());
    element.children.push_back(ui::text(pin_menu_group_label(row.group)).grow(1).shrink(1).basis(ui::Length::px(0)));
    // The arrow points to the side on which the submenu column lies.
    element.children.push_back(ui::text(menu.layout().flipped ? "‹" : "›").text_color(palette.secondary));
    element.paint_hooks.push_back(centre_recorder(menu, pin_menu_row_element_id(row)));
    on_move(element, [&menu, index](const ui::InputEvent& event, ui::EventContext& context) {
        menu.pointer_moved(pointer_at(std::get<ui::MouseMoveEvent>(event).position),
                           {PinMenuHoverTarget::Kind::group_row, PinMenuPage::root, index});
        context.stop_propagation();
    });
    element.click = [&menu, index](const ui::MouseUpEvent&, ui::EventContext&) {
        menu.click_row(PinMenuPage::root, index);
    };
    return element;
}

// It has no listeners, so a move over it bubbles up: the panel answers in a submenu, the window in
// the root list. The 1 px line is centred in the 9 px that the layout counts for it.
Element separator(const PinMenuPalette& palette) {
    Element line = ui::div().w(ui::Length::full()).h(ui::Length::px(1)).bg(palette.border);
    Element element = ui::div().flex_col().justify(ui::Justify::center).h(ui::Length::px(kPinMenuSeparatorHeight));
    element.style.padding = ui::Edges::xy(8, 0);
    element.style.grow = 0;
    element.style.shrink = 0;
    return std::move(element).child(std::move(line));
}

// One panel; the list inside moves by the menu's own scroll offset, so the menu's model stays
// the one place that knows it.
Element render_panel(PinMenu& menu, PinMenuPage page, const core::RectF& rect, const PinMenuPalette& palette) {
    Element list = ui::div().flex_col();
    // The scroll offset acts as the top margin: -52 lifts the list by two rows of 26, and the
    // panel's overflow_hidden cuts off what leaves it.
    list.style.margin = {page == PinMenuPage::root ? menu.root_scroll() : menu.submenu_scroll(), 0, 0, 0};
    const std::vector<PinMenuRow> rows = menu.rows(page);
    for (std::uint64_t k = 0; k < rows.size(); ++k) {
        const PinMenuRow& row = rows[k];
        if (row.is_item()) {
            list.children.push_back(item_row(menu, page, k, row, palette));
        } else if (row.is_group()) {
            list.children.push_back(group_row(menu, k, row, palette));
        } else {
            list.children.push_back(separator(palette));
        }
    }
    // The 1 px border and 3 px padding on both sides add up to the 8 of kPinMenuPanelChrome, so
    // they can only change together with it.
    Element panel = ui::div()
                        .id_as(fmt::format("pin-menu-panel-{}", static_cast<int>(page)))
                        .absolute()
                        .flex_col()
                        .left(rect.x)
                        .top(rect.y)
                        .size(rect.width, rect.height)
                        .border(ui::Edges::all(1))
                        .border_color(palette.border)
                        .bg(palette.background)
                        .rounded(ui::Corners::all(8))
                        .p(3)
                        .overflow_hidden();
    // A submenu reports its own padding and separators as submenu_panel. In the root panel such
    // moves fall through to the window handler and its default target.
    if (page != PinMenuPage::root) {
        on_move(panel, [&menu](const ui::InputEvent& event, ui::EventContext& context) {
                                        menu.pointer_moved(pointer_at(std::get<ui::MouseMoveEvent>(event).position),
                                                           {PinMenuHoverTarget::Kind::submenu_panel});
                                        context.stop_propagation();
                                    });
    }
    panel.children.push_back(std::move(list));
    return panel;
}

}  // namespace

// The colours are matched to PinMenuPalette by position, so both themes must list them in the same
// order.
PinMenuPalette pin_menu_palette(bool light) {
    if (light) {
        return {ui::rgb(0xFAFCFE), ui::rgb(0x374351), ui::rgb(0x667482), ui::rgb(0xDCE3E9),
                ui::rgb(0xEAF0F3), ui::rgb(0xDCEFE7), ui::rgb(0x126D4E)};
    }
    return {ui::rgb(0x1D222A), ui::rgb(0xD9E2E9), ui::rgb(0x8997A6), ui::rgb(0x3D4651),
            ui::rgb(0x303A45), ui::rgb(0x28473D), ui::rgb(0x40CE9D)};
}

ui::Element render_pin_menu(PinMenu& menu, bool light_theme) {
    // This comes first so that the rows and rectangles read from the menu below follow the
    // refreshed context.
    menu.refresh_context();
    const PinMenuPalette palette = pin_menu_palette(light_theme);
    const PinMenuLayout& layout = menu.layout();
    // A tiny element without a colour, there for its paint hook, which records a point near the
    // root panel's left edge. With the panel at (0, 0) and a height of 451 its centre is (4,
    // 226.5).
    Element anchor = ui::div()
                         .id_as("pin-menu-background")
                         .absolute()
                         .left(layout.root_x + 3)
                         .top(layout.root_y + layout.root_height / 2)
                         .size(2, 2);
    anchor.paint_hooks.push_back(centre_recorder(menu, "pin-menu-background"));
    Element root = ui::div()
                       .id_as("pin-menu")
                       .w(ui::Length::full())
                       .h(ui::Length::full())
                       .bg(palette.background)
                       .text_color(palette.text)
                       .font_family(kFontFamily)
                       .font_size(12);
    root.children.push_back(std::move(anchor));
    root.children.push_back(render_panel(menu, PinMenuPage::root, pin_menu_root_rect(layout), palette));
    // The rectangle is absent when there is no submenu to show; otherwise its panel is added after
    // the root panel.
    if (const std::optional<core::RectF> submenu = menu.open_submenu_rect()) {
        root.children.push_back(render_panel(menu, menu.open_page(), *submenu, palette));
    }
    // Gets only the moves that no row or submenu panel has stopped, and reports them with a
    // default target.
    on_move(root, [&menu](const ui::InputEvent& event, ui::EventContext&) {
        menu.pointer_moved(pointer_at(std::get<ui::MouseMoveEvent>(event).position), {});
    });
    root.listeners.push_back({ui::EventType::scroll_wheel, ui::DispatchPhase::bubble,
                              [&menu](const ui::InputEvent& event, ui::EventContext& context) {
                                  const auto& wheel = std::get<ui::ScrollWheelEvent>(event);
                                  // Pixel deltas are divided down to lines here; other wheel
                                  // events already count in lines, so the menu gets one unit for
                                  // both.
                                  const float lines =
                                      wheel.in_pixels ? wheel.delta.y / kPinMenuWheelLine : wheel.delta.y;
                                  // The event is used up only when the menu returns true;
                                  // otherwise it keeps bubbling.
                                  if (menu.scroll({wheel.position.x, wheel.position.y}, lines, true)) {
                                      context.stop_propagation();
                                  }
                              }});
    // Leaving the window produces no further move inside it, so the menu is told separately;
    // entering needs no call because moves follow.
    root.hover = [&menu](bool hovered, ui::Window&) {
        if (!hovered) menu.pointer_left();
    };
    return root;
}

}  // namespace brivanta::pin_window
