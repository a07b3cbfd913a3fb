/*
 * Builds the menu element from its input alone and keeps no state of its own. Pointer activity
 * goes back to the caller through the callbacks, as an entry's index or as a press outside, and
 * the caller shows a new highlight by building the menu again.
 */
#include "canvas/hidden_toolbar_menu.hpp"

#include <array>

#include "settings/ui_language.hpp"
#include "ui/window.hpp"

namespace brivanta::canvas {

namespace {

constexpr float kRem = 16;

struct Entry {
    const char* id;
    const char* zh;
    const char* en;
};

// An entry's position here is the index passed to the hover and choose callbacks and compared with
// the highlighted one, so reordering entries changes what callers receive.
constexpr std::array<Entry, 3> kEntries{{
    {"screenshot-menu-show", "显示工具栏 · Space", "Show toolbar · Space"},
    {"screenshot-menu-reselect", "重新选择", "Reselect"},
    {"screenshot-menu-cancel", "取消截图 · Esc", "Cancel capture · Esc"},
}};

bool is_press(const ui::InputEvent& event) { return std::holds_alternative<ui::MouseDownEvent>(event); }

}  // namespace

ui::Element hidden_toolbar_menu(const HiddenToolbarMenuInput& in) {
    const CanvasPalette palette = canvas_palette(in.light_theme);
    ui::Rgba highlight = palette.accent;
    // The accent at alpha 46 of 255, about 18 %, lets the menu's background show through.
    highlight.a = 0x2E;
    // The menu takes the given rectangle rather than measuring its entries, so content that does
    // not fit is clipped.
    ui::Element menu = ui::div()
                           .id_as("screenshot-hidden-toolbar-menu")
                           .absolute()
                           .left(in.rect.left())
                           .top(in.rect.top())
                           .size(in.rect.size.width, in.rect.size.height)
                           .flex_col()
                           .p(kRem * 0.25f)
                           .gap(kRem * 0.25f)
                           .overflow_hidden()
                           .rounded(ui::Corners::all(kRem * 0.5f))
                           .border(ui::Edges::all(1))
                           .border_color(palette.border)
                           .bg(palette.background)
                           .text_color(palette.text)
                           // Presses of any button end at the menu: they never reach the canvas.
                           .on(ui::EventType::mouse_down,
                               [](const ui::InputEvent&, ui::EventContext& context) { context.stop_propagation(); })
                           .on_paint([outside = in.on_press_outside](const ui::Bounds& bounds, ui::Window& window) {
                               // Without a handler, no window-wide listener is registered.
                               if (!outside) return;
                               // Registered while painting, when the final bounds are known. The
                               // closure holds copies of the handler and bounds because it runs
                               // later, after the paint call's references have ended.
                               window.on_pointer_event([outside, bounds](const ui::InputEvent& event, ui::EventContext&) {
                                   const auto at = ui::event_position(event);
                                   // Presses inside are left to the menu's own handler, and events
                                   // without a position are ignored. The listener does not stop
                                   // the event, so the same press can still act on what lies
                                   // outside.
                                   if (is_press(event) && at && !bounds.contains(*at)) outside();
                               });
                           });
    // The closures below copy their callback and the index, since they fire after this function
    // has returned.
    for (std::uint32_t i = 0; i < kEntries.size(); ++i) {
        const Entry& entry = kEntries[i];
        ui::Element item = ui::div()
                               .id_as(entry.id)
                               .w(ui::Length::full())
                               .flex_row()
                               .items(ui::Align::center)
                               .padding(ui::Edges::xy(kRem * 0.5f, kRem * 0.375f))
                               .rounded(ui::Corners::all(kRem * 0.375f))
                               .cursor(ui::CursorKind::pointing_hand)
                               .child(ui::text(std::string(settings::pick_ui_text(entry.zh, entry.en))).no_wrap())
                               .on_hover([hover = in.on_hover, i](bool hovered, ui::Window&) {
                                   // Only entering is reported. When the pointer leaves the menu,
                                   // the caller hears nothing and its last highlight stays.
                                   if (hovered && hover) hover(i);
                               })
                               .on_click([choose = in.on_choose, i](const ui::MouseUpEvent&, ui::EventContext&) {
                                   if (choose) choose(i);
                               });
        // The highlight follows the input, not the pointer directly; an index of 3 or more marks
        // no entry.
        if (i == in.highlighted) item.style.background = highlight;
        menu.children.push_back(std::move(item));
    }
    return menu;
}

}  // namespace brivanta::canvas
