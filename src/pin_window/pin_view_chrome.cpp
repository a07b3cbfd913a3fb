/*
 * Builds the elements a pin draws over its picture and works out the hover flags and cursor that
 * go with them. The frame path updates the status timing, schedules the next wake-up, refreshes
 * the hover flags and only then picks what to draw. Deadlines, the wake-up generation and the
 * hover flags last between frames in the view's PinStatus, so the helpers keep no state. Timers
 * draw nothing themselves: they ask the window to refresh, and the next render schedules what
 * follows. Callbacks hold a weak reference or a window handle, since they may run after the pin is
 * gone.
 */
#include "pin_window/pin_view_chrome.hpp"

#include <algorithm>
#include <chrono>

#include "pin_window/pin_action_runner.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_hover_chrome.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::pin_window {

namespace {

// The ARGB word of an opaque palette colour with its alpha.
ui::Rgba with_alpha(std::uint32_t rgb, std::uint8_t alpha) { return ui::rgba(rgb << 8 | alpha); }

// While the pin is dragged or edited the bubble waits, so it does not flicker under the pointer.
bool status_busy(const PinView& view) {
    return view.mode().gesture() || pin_annotation_edit_in_progress(view) || view.ocr().text().drag_anchor().has_value();
}

struct BarButton {
    const char* id;
    toolbar::ToolbarIcon icon;
    std::optional<PinCode> action;  // none: opens the pin menu
};

// The array order is the order in the row, from left to right.
constexpr BarButton kBarButtons[] = {
    {"pin-copy", toolbar::icon::kCopy, PinCode::Copy},
    {"pin-edit", toolbar::icon::kEdit, PinCode::Chrome},
    {"pin-save", toolbar::icon::kSave, PinCode::Save},
    {"pin-close", toolbar::icon::kClose, PinCode::Close},
    {"pin-more", toolbar::icon::kMore, std::nullopt},
};

ui::Element button_bar(PinView& view, const theme::ThemePalette& palette) {
    auto bar = ui::div()
                   .absolute()
                   .top(4)
                   .right(4)
                   .flex_row()
                   .items(ui::Align::center)
                   .gap(4)
                   .p(4)
                   .rounded(ui::Corners::all(6))
                   .bg(with_alpha(palette.surface, 0xED))
                   // Presses and the wheel on the bar stay off the pin (no move, no zoom).
                   .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); })
                   .on(ui::EventType::scroll_wheel, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); });
    // Each pass moves the bar into a new element with one more child, so `bar` has to be assigned
    // back every time.
    for (const BarButton& spec : kBarButtons) {
        auto button = ui::div()
                          .id_as(spec.id)
                          .size(26, 26)
                          .items(ui::Align::center)
                          .justify(ui::Justify::center)
                          .cursor(ui::CursorKind::pointing_hand)
                          .child(toolbar::toolbar_icon(spec.icon, palette.text_primary, toolbar::embedded_icons()));
        // Only buttons that run an action get the hover background; the menu button stays plain.
        if (spec.action) button = ui::Element(std::move(button).rounded(ui::Corners::all(4)).hover_bg(ui::rgb(palette.hover)));
        // The handler copies the action and holds the view weakly, so an element that outlives its
        // pin does nothing. Once locked, `live` keeps the view alive until the handler returns,
        // even if the action closes the pin.
        button.click = [weak = view.weak_from_this(), action = spec.action](const ui::MouseUpEvent& up, ui::EventContext& cx) {
            auto live = weak.lock();
            if (!live) return;
            cx.stop_propagation();
            if (action) {
                run_pin_action(*live, PinAction::of(*action), cx.window());
            } else if (live->chrome()) {
                // A menu that fails to open reports its error as the pin's status. Without a
                // chrome the click is swallowed and nothing opens.
                if (auto shown = live->chrome()->show_menu(up.position); !shown) live->show_status(shown.error().message());
            }
        };
        bar = ui::Element(std::move(bar).child(std::move(button)));
    }
    return bar;
}

ui::Element zoom_label(const PinView& view, const theme::ThemePalette& palette) {
    return ui::div()
        .absolute()
        .left(4)
        .bottom(4)
        .padding(ui::Edges::xy(8, 4))
        .rounded(ui::Corners::all(4))
        .bg(with_alpha(palette.surface, 0xDA))
        .text_color(ui::rgb(palette.text_primary))
        .font_size(11)
        .child(ui::text(pin_zoom_label(view.zoom(), view.flags().locked(),
                                       view.jobs().background() || view.jobs().image_processing())));
}

// Stretches between the side margins, 30 above the bottom edge, so the corner where the zoom label
// sits stays below it. Text beyond 80 in height is cut off.
ui::Element detail_popup(const std::string& message, const theme::ThemePalette& palette) {
    return ui::div()
        .absolute()
        .left(4)
        .right(4)
        .bottom(30)
        .max_h(ui::Length::px(80))
        .overflow_hidden()
        .p(8)
        .rounded(ui::Corners::all(6))
        .bg(with_alpha(palette.surface, 0xED))
        .text_color(ui::rgb(palette.text_primary))
        .font_size(12)
        .child(ui::text(message));
}

ui::Element status_bubble(const PinBubbleText& shown, bool at_bottom, float viewport_width,
                          const theme::ThemePalette& palette) {
    // The maximum width leaves a margin of 6 on both sides: a viewport 200 wide gives 188. The
    // floor of 1 keeps the limit positive when the viewport is 12 wide or less.
    auto bubble = ui::div()
                      .absolute()
                      .left(6)
                      .max_w(ui::Length::px(std::max(viewport_width - 12.0f, 1.0f)))
                      .max_h(ui::Length::px(80))
                      .overflow_hidden()
                      .padding(ui::Edges::xy(8, 4))
                      .rounded(ui::Corners::all(6))
                      .border(ui::Edges::all(1))
                      .border_color(ui::rgba(palette.overlay_border))
                      .bg(ui::rgba(palette.overlay_background))
                      .text_color(ui::rgba(palette.overlay_text))
                      .font_size(12)
                      .opacity(shown.opacity)
                      .child(ui::text(shown.text));
    return at_bottom ? ui::Element(std::move(bubble).bottom(6)) : ui::Element(std::move(bubble).top(6));
}

// Schedules the status wake-up when the next change of what shows comes earlier than the one
// scheduled; a newer wake-up replaces the older, whose generation is then no longer current.
void schedule_status_wakeup(PinView& view, PinStatusInstant now) {
    PinStatusBubble& bubble = view.status().bubble();
    const auto wake = next_pin_status_wakeup(bubble, now);
    // With a wake-up pending at 900 ms, a change due at 1200 ms is left alone, because the earlier
    // refresh renders again and schedules it then. A change due at 500 ms replaces the pending
    // one.
    if (!wake || (bubble.wakeup && *bubble.wakeup <= *wake)) return;
    bubble.wakeup = *wake;
    const std::uint64_t generation = ++bubble.generation;
    // Rounded up, so 0.4 ms left becomes 1 ms. Rounding down could fire before the deadline, and
    // the checks in the callback would then find nothing to clear.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
    auto expire = [weak = view.weak_from_this(), generation] {
        auto live = weak.lock();
        if (!live || live->status().bubble().generation != generation) return;
        PinStatusBubble& b = live->status().bubble();
        // Must be cleared before the refresh: a past time left here would count as earlier than
        // every later change, and the next render would schedule nothing.
        b.wakeup.reset();
        const auto at = PinStatusClock::now();
        // The message and the notice expire separately, so a wake-up for one leaves the other's
        // deadline standing.
        if (b.message_until && *b.message_until <= at) b.message_until.reset();
        if (b.notice_until && *b.notice_until <= at) b.notice_until.reset();
        if (auto* w = live->window()) w->refresh();
    };
    // A change already due gives a negative delay, which is raised to 0 so the timer fires as soon
    // as it can.
    view.status().set_wakeup(ui::timer_once(static_cast<int>(std::max<long>(delay, 0)), std::move(expire)));
}

}  // namespace

bool pin_chrome_suppressed(const PinView& view) {
    // Of the jobs, only output holds the chrome back. Background work and image processing leave
    // it up and are passed to the zoom label's text instead.
    return view.annotations().toolbar_shown() || view.ocr().text().on() || view.mode().picking() ||
           view.jobs().output() || view.mode().gesture() || view.ocr().text().drag_anchor().has_value() ||
           pin_annotation_takes_input(view);
}

bool refresh_pin_hover_flags(PinView& view, const ui::Window& window, std::optional<ui::Point> at) {
    const ui::Size size = window.viewport_size();
    // Both are needed: a known position alone may be the last one before the pointer left. Without
    // a position, -1 stands in for both coordinates, which lies outside the window.
    const bool inside = view.status().pointer_inside() && at.has_value();
    const double x = at ? at->x : -1;
    const double y = at ? at->y : -1;
    const PinHoverZones zones = pin_chrome_hover_zones(x, y, size.width, size.height, inside, pin_chrome_suppressed(view));
    // The detail zone depends on status_busy, not on the suppression above, so the status can
    // still be read while, for instance, colour picking hides the buttons.
    const bool detail = inside && !status_busy(view) && pin_status_detail_zone(x, y, size.width, size.height);
    return view.status().set_hover(zones, detail);
}

// Collects plain facts and leaves the choice to pin_cursor, so the precedence between modes is
// decided there. A pointer not yet seen counts as -1, -1.
ui::CursorKind pin_view_cursor(const PinView& view, const ui::Window& window) {
    const ui::Size size = window.viewport_size();
    const ui::Point at = view.status().pointer_at().value_or(ui::Point{-1, -1});
    const ui::Modifiers held = window.modifiers();
    PinCursorFacts facts;
    facts.x = at.x;
    facts.y = at.y;
    facts.width = size.width;
    facts.height = size.height;
    const PinOcrState& ocr = view.ocr();
    facts.text_selection_on = ocr.text().on();
    facts.colour_picking_on = view.mode().picking() != nullptr;
    facts.locked = view.flags().locked();
    facts.annotation_toolbar_shown = view.annotations().toolbar_shown();
    facts.output_job_running = view.jobs().output();
    facts.background_job_running = view.jobs().background();
    if (const WindowGesture* gesture = view.mode().gesture()) facts.gesture = gesture->mode;
    // Alt held together with Ctrl doesn't count as Alt here.
    facts.alt_without_ctrl = held.alt && !held.control;
    facts.text_drag = ocr.text().drag_anchor().has_value();
    facts.has_text_layout = ocr.result().installed() && ocr.result().installed()->layer;
    facts.on_glyph = ocr.text().pointer_on_text();
    return pin_cursor(facts);
}

std::vector<ui::Element> render_pin_view_chrome(PinView& view, ui::Window& window) {
    // One instant serves the whole render, so the deadlines, the wake-up and the bubble's opacity
    // agree with each other.
    const auto now = PinStatusClock::now();
    const auto& palette = theme::theme_palette(view.app());
    const ui::Size viewport = window.viewport_size();
    PinStatus& status = view.status();
    PinStatusBubble& bubble = status.bubble();
    // Turning click-through off (here, from the tray or by a control request) ends its notice.
    if (!view.flags().click_through()) {
        // The notice is recognised by its text in the current interface language, so this wording
        // must stay a prefix of the message shown when click-through is turned on.
        const std::string_view on = settings::pick_ui_text("鼠标已穿透", "Click-through on");
        if (settings::pick_ui_text_pair(status.text()).starts_with(on)) status.clear();
    }
    const PinChangeFacts facts{view.flags().locked()};
    // Compares the facts of the previous render with the current ones. They are stored right
    // after, otherwise the same change would be announced again on every frame.
    if (auto notice = format_pin_change_notice(bubble.facts, facts)) {
        show_pin_change_notice(bubble, settings::pick_ui_text_pair(*notice), now);
    }
    bubble.facts = facts;
    // Read after the clearing above, so a click-through message that was just dropped isn't noted
    // again.
    const std::string& message = settings::pick_ui_text_pair(status.text());
    note_pin_status_message(bubble, message, now);
    // Has to follow the notice and the message, whose new deadlines decide when the next wake-up
    // is due.
    schedule_status_wakeup(view, now);
    (void)refresh_pin_hover_flags(view, window, status.pointer_at());

    std::vector<ui::Element> out;
    if (status.hover().top_right) out.push_back(button_bar(view, palette));
    if (status.hover().bottom_left) out.push_back(zoom_label(view, palette));
    const bool busy = status_busy(view);
    const bool detail = !busy && status.detail_hovered() && !message.empty();
    if (detail) out.push_back(detail_popup(message, palette));
    const auto shown = pin_bubble_text(bubble, message, busy, detail, now);
    // Below 48 by 24 the bubble is left out.
    if (shown && viewport.width >= 48 && viewport.height >= 24) {
        const auto& at = status.pointer_at();
        // The position is passed on only while the pointer is inside; a stale one must not decide
        // which edge the bubble takes.
        const bool over = status.pointer_inside() && at;
        const bool at_bottom = pin_bubble_at_bottom(viewport.height, over ? std::optional(at->x) : std::nullopt,
                                                    over ? std::optional(at->y) : std::nullopt);
        out.push_back(status_bubble(*shown, at_bottom, viewport.width, palette));
    }
    if (shown && shown->opacity < 1) {
        // The fade runs on frames of its own until the bubble is fully in or gone.
        status.set_fade_frame(ui::timer_once(16, [handle = window.handle(), &app = view.app()] {
            // Looks the window up by its handle, so a frame that comes after the window closed
            // does nothing. Each refresh renders again and sets the next timer while the opacity
            // is still below 1.
            if (auto* w = app.window(handle)) w->refresh();
        }));
    }
    return out;
}

}  // namespace brivanta::pin_window
