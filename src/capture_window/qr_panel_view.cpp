/*
 * Builds the QR overlay anew on each render: a button centred on each code inside the viewport,
 * and a card for the code whose popup is open. The state lives in the capture view, and the
 * pointer callbacks change it through the panel and the action functions. Delayed work carries a
 * generation number: the scan and the hover close hand back the number they were started with, so
 * that the state can tell an outdated timer from a current one. Presses are stopped at the buttons
 * and the card and don't reach the canvas below.
 */
#include "capture_window/qr_panel_view.hpp"

#include <string>

#include "canvas/result_panel_placement.hpp"
#include "capture_view/qr_panel/qr_panel_actions.hpp"
#include "capture_view/qr_panel/qr_popup_layout.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_window {
namespace {

using capture_view::CaptureHost;
using capture_view::CaptureView;
using capture_view::QrHoverTarget;
using settings::pick_ui_text_pair;

// Presses on the panel are the panel's: none starts a selection gesture on the canvas under it.
void keep_press(const ui::InputEvent&, ui::EventContext& context) { context.stop_propagation(); }

}  // namespace

void QrPanelView::schedule(int delay_ms, std::function<void()> fn) {
    // Finished timers are removed only here, so the list can hold some of them until the next
    // call. The new task is stored so that it lives as long as this object does.
    std::erase_if(timers_, [](const ui::Task& task) { return !task.is_pending(); });
    timers_.push_back(ui::timer_once(delay_ms, std::move(fn)));
}

std::vector<ui::Element> QrPanelView::render(CaptureView& view, CaptureHost& host, ui::Window& window,
                                             const theme::ThemePalette& palette) {
    // Without a generation no scan is due, so a render that finds nothing new starts no timer. The
    // callback keeps a reference to the view, which must therefore outlive the stored timers.
    if (const auto generation = capture_view::follow_qr_selection(view)) {
        schedule(capture_view::kQrScanDelayMs, [&view, generation = *generation] {
            capture_view::decode_qr_selection(view, generation);
        });
    }
    std::vector<ui::Element> layer;
    const auto& panel = view.qr_panel;
    if (panel.items().empty()) return layer;
    // Code positions are divided by the scale to get window points: at a scale of 2, an x of 300
    // becomes 150. A scale of zero or less is replaced by 1, which keeps the division valid.
    const float scale = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0f;
    const auto size = window.viewport_size();
    // Shared by the buttons and the card. It redraws at once for the changed hover and starts the
    // close timer only when the hover call returned a generation. When the timer fires,
    // close_if_idle decides by that number, and a second redraw follows only if it did close. The
    // lambda captures `this`, so this object must outlive the elements as well.
    const auto hover_close = [this, &view, &host](std::optional<std::uint64_t> generation) {
        host.redraw();
        if (!generation) return;
        schedule(capture_view::kQrHoverCloseDelayMs, [&view, &host, generation = *generation] {
            if (view.qr_panel.close_if_idle(generation)) host.redraw();
        });
    };
    const auto half = capture_view::kQrButtonSize / 2;
    for (std::size_t i = 0; i < panel.items().size(); ++i) {
        const auto& item = panel.items()[i];
        const float x = item.x / scale;
        const float y = item.y / scale;
        // A code whose centre is outside the viewport gets no button. The index still counts it,
        // so the ids, hover targets and clicks of the others keep pointing at the right item.
        if (x < 0 || y < 0 || x >= size.width || y >= size.height) continue;
        // With no popup open the optional is empty and equals no index, so all buttons get the
        // closed colours.
        const bool open = panel.open_popup() == i;
        // x and y are the centre of the code, so half the button's size is taken off each to
        // centre the button there.
        layer.push_back(ui::div()
                            .id_as("qr-button-" + std::to_string(i))
                            .absolute()
                            .left(x - half)
                            .top(y - half)
                            .size(capture_view::kQrButtonSize, capture_view::kQrButtonSize)
                            .rounded(ui::Corners::all(8))
                            .bg(ui::rgb(open ? palette.accent : palette.surface))
                            .border(ui::Edges::all(1))
                            .border_color(ui::rgb(palette.border))
                            .items(ui::Align::center)
                            .justify(ui::Justify::center)
                            .font_size(11)
                            .font_weight(ui::FontWeight::semibold)
                            .text_color(ui::rgb(open ? palette.on_accent : palette.text_primary))
                            .child(ui::text("QR").no_wrap())
                            .cursor(ui::CursorKind::pointing_hand)
                            .on(ui::EventType::mouse_down, keep_press)
                            .on_hover([&view, hover_close, i](bool entered, ui::Window&) {
                                hover_close(view.qr_panel.hover({QrHoverTarget::Kind::Button, i}, entered));
                            })
                            .on_click([&view, &host, i](const ui::MouseUpEvent& up, ui::EventContext&) {
                                capture_view::click_qr_button(view, host, i, up.click_count);
                            }));
    }
    const auto* item = panel.open_item();
    // Done ahead of the test below, so on this path the row positions of the last card are cleared
    // whether or not a new card follows.
    registry_->reset();
    if (!item) return layer;
    // Relies on open_popup() being set whenever open_item() returns an item. The index is copied
    // out because the row callbacks need it later.
    const std::size_t index = *panel.open_popup();
    // The content is made first because its height is needed to place the card, together with the
    // code's position and the viewport size, both in points.
    const auto content = capture_view::qr_popup_content(*item, index, panel.copied_marker());
    const auto at = canvas::place_qr_popup(item->x / scale, item->y / scale, content.height, size.width, size.height);
    auto card = ui::div()
                    .id_as("qr-popup")
                    .absolute()
                    .left(at.x)
                    .top(at.y)
                    .w(ui::Length::px(canvas::kQrCardWidth))
                    .p(6)
                    .flex_col()
                    .gap(4)
                    .rounded(ui::Corners::all(8))
                    .bg(ui::rgb(palette.surface))
                    .border(ui::Edges::all(1))
                    .border_color(ui::rgb(palette.border))
                    .shadow({})
                    .text_color(ui::rgb(palette.text_primary))
                    .font_size(12)
                    .child(ui::div()
                               .font_weight(ui::FontWeight::semibold)
                               .text_color(ui::rgb(palette.text_muted))
                               .child(ui::text(pick_ui_text_pair(content.title))))
                    .child(ui::div().max_h(ui::Length::px(72)).overflow_hidden().child(ui::text(content.preview)));
    for (const auto& row : content.rows) {
        // The row's id is copied into the callback, as `content` is local to this call and gone by
        // the time of a click. An id that matches none of the three does nothing.
        auto clicked = [&view, &host, id = row.id, index](const ui::MouseUpEvent&, ui::EventContext&) {
            if (id == "qr-copy") capture_view::copy_qr_text(view, host, index);
            if (id == "qr-open") capture_view::open_qr_link(view, index);
            if (id == "qr-show-text") capture_view::show_qr_text_in_result_panel(view, host, index);
        };
        // Each row is tied to its id and the registry, which is where registry() lets others look
        // up its painted position.
        card = ui::Element(std::move(card).child(toolbar::anchored(ui::div()
                                                     .h(ui::Length::px(28))
                                                     .padding(ui::Edges::xy(8, 0))
                                                     .flex_row()
                                                     .items(ui::Align::center)
                                                     .rounded(ui::Corners::all(6))
                                                     .hover_bg(ui::rgb(palette.hover))
                                                     .cursor(ui::CursorKind::pointing_hand)
                                                     .text_color(ui::rgb(row.marked ? palette.accent : palette.text_primary))
                                                     .child(ui::text(pick_ui_text_pair(row.label)).no_wrap())
                                                     .on_click(std::move(clicked)),
                                                 row.id, registry_)));
    }
    layer.push_back(std::move(card)
                        .on(ui::EventType::mouse_down,
                            [&view](const ui::InputEvent& event, ui::EventContext& context) {
                                const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                                // Only the left and right buttons restore the popup, and the flag
                                // is true for the left one. A press of another button changes
                                // nothing here but is stopped all the same.
                                if (down && (down->button == ui::MouseButton::left || down->button == ui::MouseButton::right)) {
                                    capture_view::restore_qr_popup(view, down->button == ui::MouseButton::left);
                                }
                                context.stop_propagation();
                            })
                        .on_hover([&view, hover_close](bool entered, ui::Window&) {
                            // At most one card is open at a time, so the popup target needs no
                            // item index and 0 is passed.
                            hover_close(view.qr_panel.hover({QrHoverTarget::Kind::Popup, 0}, entered));
                        }));
    return layer;
}

}  // namespace brivanta::capture_window
