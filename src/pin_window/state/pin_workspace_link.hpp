#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "pin/workspace/pin_records.hpp"

// The pin window's registration with the workspace: its record while it holds one, the saves that
// keep the record current (pin_record_sync) and the control socket with its heartbeat
// (pin_control).
namespace brivanta::pin_window {

struct PinRecordQueue;
struct PinControlRuntime;

// The window's record, held while the window has it.
struct PinRecordLink {
    // Shared with the window's background saves: the record stays leased until the last has landed.
    std::shared_ptr<pin::PinLease> lease;
    // The window's copy of its record, as last loaded, stored or changed by the window itself.
    pin::PinRecord copy;
    // A reopened click-through pin turns click-through on only once it has started: since when it
    // waits for that, and how often it tried.
    std::optional<std::chrono::steady_clock::time_point> click_through_restore;
    std::uint8_t click_through_attempts = 0;
};

class PinWorkspaceLink {
public:
    const PinRecordLink* record() const { return record_ ? &*record_ : nullptr; }
    PinRecordLink* record() { return record_ ? &*record_ : nullptr; }
    // The window holds the record from here.
    void link(std::shared_ptr<pin::PinLease> lease, pin::PinRecord copy);
    // The window lets its record go; the lease ends with the last save that shares it.
    void unlink();
    // The record's interactive flags as stored last.
    void stored_interactive_state(bool locked, bool click_through);

    PinRecordQueue* queue() const { return queue_.get(); }
    void set_queue(std::shared_ptr<PinRecordQueue> queue) { queue_ = std::move(queue); }
    PinControlRuntime* control() const { return control_.get(); }
    void set_control(std::shared_ptr<PinControlRuntime> control) { control_ = std::move(control); }
    void stop_control() { control_.reset(); }

private:
    std::optional<PinRecordLink> record_;
    std::shared_ptr<PinRecordQueue> queue_;
    std::shared_ptr<PinControlRuntime> control_;
};

}  // namespace brivanta::pin_window
