#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include "ui/element.hpp"

// A panel element of a pin's recognised text (find bar, sensitive review) hands its press and its
// release, with the snapshot it was drawn with, to the panel's install-or-arm handler; the press
// never reaches the image under the panel.
namespace brivanta::pin_window {

class PinView;

template <class Action>
using PanelClickHandler = void (*)(PinView& view, bool arm, const Action& snapshot, ui::Window& window);

template <class Action>
ui::Element panel_clickable(ui::Element element, std::weak_ptr<PinView> view, Action snapshot, PanelClickHandler<Action> handler,
                            std::uint32_t hover) {
    return std::move(element)
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(hover))
        .on(ui::EventType::mouse_down,
            [view, snapshot, handler](const ui::InputEvent& event, ui::EventContext& cx) {
                cx.stop_propagation();
                const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                auto live = view.lock();
                if (live && down && down->button == ui::MouseButton::left) handler(*live, false, snapshot, cx.window());
            })
        .on_click([view, snapshot, handler](const ui::MouseUpEvent&, ui::EventContext& cx) {
            cx.stop_propagation();
            if (auto live = view.lock()) handler(*live, true, snapshot, cx.window());
        });
}

}  // namespace brivanta::pin_window
