#pragma once

#include <array>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "platform/types.hpp"

namespace brivanta::long_capture {

// The frame around the captured area: four override-redirect ARGB strips with an empty input
// shape, placed just outside the area. X11 cannot keep our own windows out of our own grab, so
// the frame never overlaps the pixels it marks; clicks and wheel notches pass through to the page.
class LongBorderWindows {
public:
    static core::Result<LongBorderWindows> show(const core::DesktopRect& area, platform::NativeWindow owner);
    LongBorderWindows(LongBorderWindows&& other) noexcept;
    LongBorderWindows& operator=(LongBorderWindows&& other) noexcept;
    ~LongBorderWindows();

    // Moves the frame to stand around `area`.
    core::Result<void> update(const core::DesktopRect& area);
    // Takes the frame off the screen while another window (the long-image editor) is over it,
    // and puts it back above its owner afterwards.
    core::Result<void> set_shown(bool shown);

    const std::array<platform::NativeWindow, 4>& windows() const { return windows_; }

private:
    LongBorderWindows() = default;
    void destroy();
    std::array<platform::NativeWindow, 4> windows_{};
    platform::NativeWindow owner_ = 0;
};

}  // namespace brivanta::long_capture
