#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "pin_window/pin_panel_action_cell.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The pointer side of a pin's recognised-text panels (find bar, sensitive review): an element hands
// its press and its release, with the snapshot it was drawn with, to the panel's install-or-arm
// handler (the press never reaches the image under the panel), and the panel's overlay canvas
// claims the armed click when it paints and queues its commit.
namespace brivanta::pin_window {

class PinView;

template <class Action>
using PanelClickHandler = void (*)(PinView& view, bool arm, const Action& snapshot,
                                   ui::Window& window);

template <class Action>
ui::Element panel_clickable(ui::Element element, std::weak_ptr<PinView> view, Action snapshot,
                            PanelClickHandler<Action> handler, std::uint32_t hover) {
    return std::move(element)
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(hover))
        .on(ui::EventType::mouse_down,
            [view, snapshot, handler](const ui::InputEvent& event, ui::EventContext& cx) {
                cx.stop_propagation();
                const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                auto live = view.lock();
                if (live && down && down->button == ui::MouseButton::left)
                    handler(*live, false, snapshot, cx.window());
            })
        .on_click([view, snapshot, handler](const ui::MouseUpEvent&, ui::EventContext& cx) {
            cx.stop_propagation();
            if (auto live = view.lock()) handler(*live, true, snapshot, cx.window());
        });
}

// From the paint of a panel's overlay: claims the click that was armed when the frame was built
// (none while a press is still only installed) and queues its commit for after the frame.
template <class Cell>
void claim_armed_click(Cell& cell, const SharedPanelToken& view_token,
                       const SharedPanelToken& armed_owner, ui::Window& window,
                       std::weak_ptr<PinView> view,
                       void (*commit)(PinView&, const PanelTicket&, ui::Window&)) {
    const SharedPanelToken* owner = cell.armed_owner();
    if (cell.installed() || !owner || *owner != armed_owner) return;
    if (auto ticket = cell.claim(view_token)) {
        window.on_next_frame([view, ticket = *ticket, commit](ui::Window& w) {
            if (auto live = view.lock()) commit(*live, ticket, w);
        });
    }
}

// From the pin's own release handling. The window delivers the release to the pin before it
// clicks the pressed element, so the check waits for the frame after: a press still installed
// then was released somewhere else than on its element (a release on it has armed it) and is
// dropped with `drop`; one that another press replaced meanwhile is not the pin's to drop.
template <class Cell>
void drop_unarmed_click_after_frame(const Cell& cell, ui::Window& window, std::weak_ptr<PinView> view,
                                    void (*drop)(PinView&, const SharedPanelToken&)) {
    const SharedPanelToken* owner = cell.installed_owner();
    if (!owner) return;
    window.on_next_frame([view, owner = *owner, drop](ui::Window& w) {
        auto live = view.lock();
        if (!live) return;
        drop(*live, owner);
        w.refresh();
    });
}

// Whether the press `owner` made is still installed and not armed.
template <class Cell>
bool press_still_unarmed(const Cell& cell, const SharedPanelToken& owner) {
    const SharedPanelToken* installed = cell.installed_owner();
    return installed && *installed == owner;
}

// The subscription of a press to the keyboard leaving the element that had it: `drop` then runs
// with the press's owner token (it checks that the press is still pending).
inline ui::Subscription on_press_focus_loss(ui::Window& window, const ui::FocusHandle& focused,
                                            std::weak_ptr<PinView> view, SharedPanelToken owner,
                                            void (*drop)(PinView&, const SharedPanelToken&)) {
    return window.on_focus_change(focused, [view, owner, drop](bool has_focus, ui::Window& w) {
        auto live = view.lock();
        if (has_focus || !live) return;
        drop(*live, owner);
        w.refresh();
    });
}

// Whether the press `owner` made is still pending, installed or armed.
template <class Cell>
bool press_still_pending(const Cell& cell, const SharedPanelToken& owner) {
    const SharedPanelToken* armed = cell.armed_owner();
    return press_still_unarmed(cell, owner) || (armed && *armed == owner);
}

// A canvas over the whole pin that the pointer passes through.
inline ui::Element panel_overlay_canvas(ui::CanvasPaint paint, std::string id) {
    return ui::canvas(std::move(paint))
        .id_as(std::move(id))
        .pointer_through()
        .absolute()
        .left(0)
        .top(0)
        .w(ui::Length::full())
        .h(ui::Length::full());
}

} // namespace brivanta::pin_window
