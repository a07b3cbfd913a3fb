/*
 * Keeps the timing of one text bubble as plain data in PinStatusBubble. Messages and notices each
 * carry an expiry, and starting one clears the other's, so the two do not run together.
 * pin_bubble_text turns the running expiry and the fade start into a text and an opacity, and
 * next_pin_status_wakeup derives from the same expiries when to look again.
 */
#include "pin_window/pin_status_bubble.hpp"

#include <algorithm>

namespace brivanta::pin_window {

namespace {

using Seconds = std::chrono::duration<double>;

// The earlier of the expiry's fade-out start (while still ahead) and the expiry itself.
PinStatusInstant wake_for(PinStatusInstant expiry, PinStatusInstant now) {
    const PinStatusInstant fade_out = expiry - kPinFadeOut;
    return fade_out > now ? fade_out : expiry;
}

}  // namespace

void note_pin_status_message(PinStatusBubble& bubble, const std::string& message, PinStatusInstant now) {
    // An unchanged text leaves the expiry alone, so repeated passes do not prolong the bubble.
    if (message == bubble.seen) return;
    bubble.seen = message;
    if (message.empty()) {
        bubble.message_until.reset();
        return;
    }
    bubble.message_until = now + kPinMessageShown;
    bubble.notice_until.reset();
}

std::optional<core::BilingualText> format_pin_change_notice(const std::optional<PinChangeFacts>& before,
                                                           const PinChangeFacts& now) {
    // The first pass has no earlier state, so a pin that is already locked then gives no notice.
    if (before && !before->locked && now.locked) return core::BilingualText{"已锁定 · L 解锁", "Locked · L to unlock"};
    return std::nullopt;
}

void show_pin_change_notice(PinStatusBubble& bubble, std::string notice, PinStatusInstant now) {
    bubble.notice = std::move(notice);
    bubble.notice_until = now + kPinNoticeShown;
    bubble.message_until.reset();
}

std::optional<PinStatusInstant> next_pin_status_wakeup(const PinStatusBubble& bubble, PinStatusInstant now) {
    std::optional<PinStatusInstant> earliest;
    for (const auto& expiry : {bubble.message_until, bubble.notice_until}) {
        if (!expiry || *expiry <= now) continue;
        // A message noted at 0 ms expires at 4000: before 3780 the wake-up is 3780, from then on
        // 4000.
        const PinStatusInstant at = wake_for(*expiry, now);
        if (!earliest || at < *earliest) earliest = at;
    }
    return earliest;
}

std::optional<PinBubbleText> pin_bubble_text(PinStatusBubble& bubble, const std::string& message, bool busy,
                                             bool detail_shown, PinStatusInstant now) {
    std::optional<PinStatusInstant> until;
    const std::string* text = nullptr;
    if (bubble.notice_until && now < *bubble.notice_until && !bubble.notice.empty()) {
        until = bubble.notice_until;
        text = &bubble.notice;
    } else if (bubble.message_until && now < *bubble.message_until && !busy && !detail_shown && !message.empty()) {
        until = bubble.message_until;
        text = &message;
    }
    if (!text) {
        // Clearing the start lets the next text fade in from 0; a text that follows another
        // without a gap keeps the old start and does not fade in again.
        bubble.fade_start.reset();
        return std::nullopt;
    }
    if (!bubble.fade_start) bubble.fade_start = now;
    const double in = Seconds(now - *bubble.fade_start) / Seconds(kPinFadeIn);
    const double out = Seconds(*until - now) / Seconds(kPinFadeOut);
    // The smaller ramp wins: 60 ms after the start, or 110 ms before the expiry, gives 0.5.
    return PinBubbleText{*text, static_cast<float>(std::clamp(std::min(in, out), 0.0, 1.0))};
}

}  // namespace brivanta::pin_window
