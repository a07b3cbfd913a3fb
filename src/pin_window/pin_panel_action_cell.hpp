#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/window.hpp"

// The road of one click on a panel of a pin's recognised text (the find bar, the sensitive-text
// review): installed at the press, armed at the release, claimed by the next paint of the panel's
// overlay and taken by a commit that runs after that frame. Between the frame the user saw and the
// commit the text, the content, the zoom or the panel may have changed; each step compares the
// action with the pin again, and any difference empties the cell without a message. UI thread
// only; the pin view and the closures of the painted elements share one cell per panel.
namespace brivanta::pin_window {

// Compared by identity only: a fresh token differs from every earlier one.
struct PanelToken {};
using SharedPanelToken = std::shared_ptr<const PanelToken>;
inline SharedPanelToken new_panel_token() { return std::make_shared<const PanelToken>(); }

// What a claim hands to the commit.
struct PanelTicket {
    SharedPanelToken owner;
    SharedPanelToken view;
    SharedPanelToken claim;
};

// `Action` is the panel's snapshot of the pin at the press; `Presentation` what its overlay last
// painted.
template <class Action, class Presentation>
class PanelActionCell {
public:
    // Element closures capture it when they are built; a new cell outdates them all.
    const SharedPanelToken& view_token() const { return view_; }

    // Empties both slots, then keeps the action as installed with the subscriptions of its press
    // (they go with it, armed or dropped).
    void install(SharedPanelToken owner, Action action, std::vector<ui::Subscription> subscriptions = {}) {
        clear();
        installed_ = Slot{std::move(action), std::move(owner), nullptr, std::move(subscriptions)};
    }
    void clear() {
        installed_.reset();
        armed_.reset();
    }
    void clear_installed_if_owner(const SharedPanelToken& owner) {
        if (installed_ && installed_->owner == owner) installed_.reset();
    }
    // The installed action becomes the armed one, replacing an earlier armed action. False when
    // nothing is installed.
    bool arm() {
        if (!installed_) return false;
        armed_ = std::move(installed_);
        installed_.reset();
        return true;
    }

    const Action* installed() const { return installed_ ? &installed_->action : nullptr; }
    const Action* armed() const { return armed_ ? &armed_->action : nullptr; }
    // The armed action, else the installed one.
    const Action* pending() const { return armed() ? armed() : installed(); }
    const SharedPanelToken* armed_owner() const { return armed_ ? &armed_->owner : nullptr; }
    const SharedPanelToken* installed_owner() const { return installed_ ? &installed_->owner : nullptr; }

    // A ticket for the armed action, once: none for another view token, without an armed action or
    // when it was claimed already.
    std::optional<PanelTicket> claim(const SharedPanelToken& view) {
        if (view != view_ || !armed_ || armed_->claim) return std::nullopt;
        armed_->claim = new_panel_token();
        return PanelTicket{armed_->owner, view_, armed_->claim};
    }

    // Moves the armed action out when the ticket names it; otherwise leaves the slot as it is.
    std::optional<Action> take(const PanelTicket& ticket) {
        if (ticket.view != view_ || !armed_ || armed_->owner != ticket.owner || !armed_->claim ||
            armed_->claim != ticket.claim) {
            return std::nullopt;
        }
        std::optional<Action> taken(std::move(armed_->action));
        armed_.reset();
        return taken;
    }

    const std::optional<Presentation>& painted() const { return painted_; }
    void set_painted(std::optional<Presentation> painted) { painted_ = std::move(painted); }

private:
    struct Slot {
        Action action;
        SharedPanelToken owner;
        SharedPanelToken claim;
        std::vector<ui::Subscription> subscriptions;
    };
    std::optional<Slot> installed_;
    std::optional<Slot> armed_;
    SharedPanelToken view_ = new_panel_token();
    std::optional<Presentation> painted_;
};

}  // namespace brivanta::pin_window
