#pragma once

#include <cstdint>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "platform/types.hpp"

// Solid strips of one colour on the screen that clicks pass through: the frame around the
// recorded region (outside it, so our own grab never records it) and what the user draws, each
// mark one window cut to its shape (where the recorder paints the same pixels into the frames).
// They are marked as left out of our grabs, which a compositor honours.
namespace brivanta::recording_window {

struct ColouredStrip {
    core::DesktopRect rect;
    std::uint32_t colour = 0;  // 0xRRGGBB
    // The parts of `rect` shown, relative to its corner; empty: all of it.
    std::vector<platform::PhysicalRect> shape;
};

class StripWindows {
public:
    StripWindows() = default;
    StripWindows(StripWindows&&) = delete;
    ~StripWindows();

    // Shows exactly `strips` in `colour` (0xRRGGBB) above `owner`, reusing the windows it has.
    core::Result<void> show(const std::vector<core::DesktopRect>& strips, std::uint32_t colour, platform::NativeWindow owner);
    // Each strip in its own colour and shape: marks drawn in different styles.
    core::Result<void> show(const std::vector<ColouredStrip>& strips, platform::NativeWindow owner);
    void clear();

private:
    struct Strip {
        platform::NativeWindow window = 0;
        core::DesktopRect rect;
        std::uint32_t colour = 0;
        std::vector<platform::PhysicalRect> shape;
    };
    std::vector<Strip> strips_;
};

// The four strips of `thickness` just outside `area`.
std::vector<core::DesktopRect> frame_strips(const core::DesktopRect& area, std::uint32_t thickness);

}  // namespace brivanta::recording_window
