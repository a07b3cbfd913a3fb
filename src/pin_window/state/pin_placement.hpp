#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/geometry.hpp"
#include "platform/types.hpp"

// Where the pin window is going: the accepted rectangle until the native window has been moved to
// it and the count of accepted rectangles (only the newest one's move is made, pin_bounds), the
// scale factor it was last seen at, and the window and desktop a framed pin could not be fitted
// into (not tried again).
namespace brivanta::pin_window {

class PinPlacement {
public:
    using FitSituation = std::pair<platform::PhysicalRect, core::DesktopRect>;

    const std::optional<platform::PhysicalRect>& pending() const { return pending_; }
    // The rectangle becomes the pending one; the serial names it.
    std::uint64_t accept(const platform::PhysicalRect& rect) {
        pending_ = rect;
        return ++serial_;
    }
    bool is_newest(std::uint64_t serial) const { return serial == serial_; }
    // The window was moved to the pending rectangle.
    void placed() { pending_.reset(); }

    // The scale factor the window has now; true when it changed since a look before.
    bool scale_changed(float scale) {
        if (scale == scale_seen_) return false;
        const bool first_look = scale_seen_ == 0.0f;
        scale_seen_ = scale;
        return !first_look;
    }

    const std::optional<FitSituation>& failed_fit() const { return failed_fit_; }
    void fit_failed(const FitSituation& situation) { failed_fit_ = situation; }
    void fit_found() { failed_fit_.reset(); }

private:
    std::optional<platform::PhysicalRect> pending_;
    std::uint64_t serial_ = 0;
    // 0 before the first look.
    float scale_seen_ = 0.0f;
    std::optional<FitSituation> failed_fit_;
};

}  // namespace brivanta::pin_window
