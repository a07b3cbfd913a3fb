/*
 * Takes and gives up the pin's record, whose lease is shared with saves that may outlast the
 * window's hold.
 */
#include "pin_window/state/pin_workspace_link.hpp"

namespace brivanta::pin_window {

void PinWorkspaceLink::link(std::shared_ptr<pin::PinLease> lease, pin::PinRecord copy) {
    record_.emplace();
    record_->lease = std::move(lease);
    record_->copy = std::move(copy);
}

void PinWorkspaceLink::unlink() {
    if (!record_) return;
    // A count of 1 means no save shares the lease, so it is released now; otherwise only this
    // share is dropped.
    if (record_->lease.use_count() == 1) pin::release_pin_lease(std::move(*record_->lease));
    record_.reset();
}

void PinWorkspaceLink::stored_interactive_state(bool locked, bool click_through) {
    if (!record_) return;
    record_->copy.state.locked = locked;
    record_->copy.click_through = click_through;
}

}  // namespace brivanta::pin_window
