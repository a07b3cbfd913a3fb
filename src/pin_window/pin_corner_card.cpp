/*
 * Builds the shared frame for panels over the pin's image; callers add their content to the
 * returned element.
 */
#include "pin_window/pin_corner_card.hpp"

#include <utility>

namespace brivanta::pin_window {

ui::Element pin_corner_card(std::string id, const theme::ThemePalette& p, float padding, float gap, PinCardPlace place) {
    auto card = ui::div().id_as(std::move(id)).absolute().left(place.left);
    // A set bottom wins and top is then ignored, so the card is never held at both edges.
    card = place.bottom ? std::move(card).bottom(*place.bottom) : std::move(card).top(place.top);
    return std::move(card)
        .flex_col()
        .gap(gap)
        .p(padding)
        .rounded(ui::Corners::all(6))
        .bg(ui::rgb(p.surface))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(p.border))
        .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); });
}

}  // namespace brivanta::pin_window
