#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "core/bilingual_text.hpp"
#include "pin_window/pin_hover_chrome.hpp"
#include "pin_window/pin_status_bubble.hpp"
#include "ui/executor.hpp"
#include "ui/box_model.hpp"

// What the pin says and where the pointer is over it: the one-line status with the bubble's
// timing, its wake-up and the fade's next frame; whether the pointer is over the pin and where,
// which hover chrome shows; and until when the locate badge ("在这里") shows.
namespace brivanta::pin_window {

class PinStatus {
public:
    const core::BilingualText& text() const { return text_; }
    // A message for its full time: a repeated text shows again.
    void show(core::BilingualText text) {
        text_ = std::move(text);
        bubble_.seen.clear();
    }
    // The text changes without starting its time again (a notice kept up to date, or cleared).
    void set(core::BilingualText text) { text_ = std::move(text); }
    void clear() { text_ = {}; }

    // The bubble's timing, which the render advances (pin_status_bubble).
    PinStatusBubble& bubble() { return bubble_; }
    const PinStatusBubble& bubble() const { return bubble_; }
    void set_wakeup(ui::Task wakeup) { wakeup_ = std::move(wakeup); }
    void set_fade_frame(ui::Task frame) { fade_frame_ = std::move(frame); }

    bool pointer_inside() const { return pointer_inside_; }
    // The pointer over the window (logical pixels); none while it is elsewhere.
    const std::optional<ui::Point>& pointer_at() const { return pointer_at_; }
    // True when that changed; leaving forgets where the pointer was.
    bool pointer_hovers(bool inside) {
        if (pointer_inside_ == inside) return false;
        pointer_inside_ = inside;
        if (!inside) pointer_at_.reset();
        return true;
    }
    void pointer_moved(ui::Point at) { pointer_at_ = at; }

    const PinHoverZones& hover() const { return hover_; }
    bool detail_hovered() const { return detail_hovered_; }
    // True when the zones or the detail changed.
    bool set_hover(const PinHoverZones& zones, bool detail) {
        const bool changed =
            zones.top_right != hover_.top_right || zones.bottom_left != hover_.bottom_left || detail != detail_hovered_;
        hover_ = zones;
        detail_hovered_ = detail;
        return changed;
    }

    std::chrono::steady_clock::time_point here_badge_until() const { return here_badge_until_; }
    void show_here_badge_until(std::chrono::steady_clock::time_point until) { here_badge_until_ = until; }

private:
    core::BilingualText text_;
    PinStatusBubble bubble_;
    ui::Task wakeup_;
    ui::Task fade_frame_;
    bool pointer_inside_ = false;
    std::optional<ui::Point> pointer_at_;
    PinHoverZones hover_;
    bool detail_hovered_ = false;
    std::chrono::steady_clock::time_point here_badge_until_{};
};

}  // namespace brivanta::pin_window
