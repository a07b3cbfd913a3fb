#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "pin/processing_history.hpp"
#include "pin/workspace/wire_pin.hpp"

// When a pin window writes its record without being asked: the content (image, adjustments,
// drawing) with a short debounce, the window's state and place as soon as the content is saved.
// Pure decisions over snapshots the pin takes on every tick of its runtime step.
namespace brivanta::pin_window {

using AutosaveClock = std::chrono::steady_clock;

// A content part by identity. Weak, so the snapshot keeps no image alive, and compared by owner,
// so a new image can never pass for a freed one that had the same address.
struct ContentIdentity {
    std::weak_ptr<const void> part;
    friend bool operator==(const ContentIdentity& a, const ContentIdentity& b) {
        return !a.part.owner_before(b.part) && !b.part.owner_before(a.part);
    }
};

// What decides a full save (compared as a whole): the base image, the shown frame, their sizes,
// the adjustments with their history, the drawing layer and its document's change stamp, and a
// capture pin's source.
struct PinPresentationSnapshot {
    ContentIdentity base;
    ContentIdentity frame;
    std::uint32_t content_width = 0;
    std::uint32_t content_height = 0;
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    pin::WireAdjustments adjustments;
    pin::WireProcessingStacks history;
    ContentIdentity annotation_layer;
    std::uint64_t annotation_stamp = 0;
    ContentIdentity capture_source;
    friend bool operator==(const PinPresentationSnapshot&, const PinPresentationSnapshot&) = default;
};

// What decides a window-state save (compared field by field; a NaN zoom never equals).
struct PinSavedWindowState {
    pin::WirePlacement placement;
    pin::WireState state;
    bool click_through = false;
    pin::WindowSizing sizing = pin::WindowSizing::general;
    friend bool operator==(const PinSavedWindowState&, const PinSavedWindowState&) = default;
};

// The content last seen, when it first differed from the stored one and when it last changed.
struct AutosaveTracker {
    std::optional<PinPresentationSnapshot> observed;
    std::optional<AutosaveClock::time_point> last_change;
    std::optional<AutosaveClock::time_point> first_pending;
};

enum class AutosaveDecision : std::uint8_t { clean = 0, never_saved = 1, wait = 2, quiet = 3, overdue = 4 };

// A full save after 750 ms without a change, or 3 s after the first unsaved one; at once for a
// pin never saved.
inline constexpr std::chrono::milliseconds kAutosaveQuiet{750};
inline constexpr std::chrono::seconds kAutosaveOverdue{3};

AutosaveDecision decide_pin_autosave(AutosaveTracker& tracker, const PinPresentationSnapshot& current,
                                     const std::optional<PinPresentationSnapshot>& last_saved,
                                     AutosaveClock::time_point now);

// Whether the window state must be written now: only while the content is stored (a full save
// writes the window state as well), and then when nothing was stored yet or anything differs.
bool pin_window_state_changed(AutosaveDecision decision, const std::optional<PinSavedWindowState>& last_saved,
                              const PinSavedWindowState& current);

} // namespace brivanta::pin_window
