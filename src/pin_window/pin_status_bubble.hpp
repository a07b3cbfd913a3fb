#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"

// When and how the pin's status bubble shows its text: a new message for 4 s, a change notice
// (a locked pin's wheel, a limit reached) for 1.5 s in its place, a fade in over 120 ms and out
// over 220 ms ending at the expiry, and the instant the view must wake to change what it shows.
// Pure: the render passes the time.
namespace brivanta::pin_window {

using PinStatusClock = std::chrono::steady_clock;
using PinStatusInstant = PinStatusClock::time_point;

inline constexpr auto kPinMessageShown = std::chrono::milliseconds(4000);
inline constexpr auto kPinNoticeShown = std::chrono::milliseconds(1500);
inline constexpr auto kPinFadeIn = std::chrono::milliseconds(120);
inline constexpr auto kPinFadeOut = std::chrono::milliseconds(220);

// What the change notices compare from one render pass to the next.
struct PinChangeFacts {
    bool locked = false;
};

struct PinStatusBubble {
    // The message as the render saw it last; cleared to show a repeated text again in full.
    std::string seen;
    std::string notice;
    std::optional<PinStatusInstant> message_until;
    std::optional<PinStatusInstant> notice_until;
    std::optional<PinStatusInstant> fade_start;
    // The wake-up the view has scheduled, and its generation (a newer, earlier one replaces it).
    std::optional<PinStatusInstant> wakeup;
    std::uint64_t generation = 0;
    // The state of the previous pass; none before the first.
    std::optional<PinChangeFacts> facts;
};

// A render pass sees `message`: a text other than the one seen last starts its 4 s and ends a
// running notice; an empty one ends the message's time.
void note_pin_status_message(PinStatusBubble& bubble, const std::string& message, PinStatusInstant now);

// The notice for what changed since the previous pass: locking shows "已锁定 · L 解锁".
std::optional<core::BilingualText> format_pin_change_notice(const std::optional<PinChangeFacts>& before,
                                                           const PinChangeFacts& now);

// A change notice replaces the message for 1.5 s.
void show_pin_change_notice(PinStatusBubble& bubble, std::string notice, PinStatusInstant now);

// The earliest instant at which what the bubble shows changes: each expiry, or 220 ms before
// it while that is still ahead (the fade out starts there). An expiry that has passed needs none.
std::optional<PinStatusInstant> next_pin_status_wakeup(const PinStatusBubble& bubble, PinStatusInstant now);

struct PinBubbleText {
    std::string text;
    float opacity = 1;
};

// What the bubble shows now: the notice while it runs, else the message while it runs, the pass
// is not busy and the detail popup does not show it; none otherwise. Sets the fade start when the
// bubble appears and clears it when it goes.
std::optional<PinBubbleText> pin_bubble_text(PinStatusBubble& bubble, const std::string& message, bool busy,
                                             bool detail_shown, PinStatusInstant now);

}  // namespace brivanta::pin_window
