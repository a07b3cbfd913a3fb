#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "ui/app.hpp"

// A chrome window of a pin (the menu, the colour magnifier) comes on screen only once the UI
// framework has presented a frame of its target size, never a stale or half-sized one. X11 has
// no hidden placement that still draws (an unmapped window gets no frames), so the window is
// mapped fully transparent at its target, drawn until such a frame is on screen, and only then
// made opaque, as a pin's own first show is.
namespace brivanta::pin_window {

// What the presentation task reads each time it asks whether the frame is there.
struct PresentedFrameFacts {
    std::uint64_t recorded_serial = 0;  // before the redraw was asked
    std::uint64_t serial = 0;           // now
    std::uint64_t packed_size = 0;
    float viewport_width = 0;  // logical
    float viewport_height = 0;
    float scale = 1;
    std::optional<core::Size<std::int32_t>> client;  // none when it cannot be read
    std::optional<core::DesktopRect> window_rect;
    core::DesktopRect target;
};

// A new frame (serial not 0 and moved on) of exactly the target size everywhere it shows.
bool chrome_frame_presented(const PresentedFrameFacts& facts);

struct ChromePresentation {
    ui::WindowHandle window;
    core::DesktopRect target;
    bool topmost = true;
    // The request still holds (its generation is current, its pin is there); when it stops
    // holding, the task ends without a word.
    std::function<bool()> current;
    // Besides its size the frame must show the newest content (none: any new frame will do).
    std::function<bool()> content_painted;
    // No such frame within 2 s: handed the last facts (for the diagnostics line) before `done`.
    std::function<void(const PresentedFrameFacts&)> timed_out;
    // The end: shown, or why not.
    std::function<void(core::Result<void>)> done;
    core::BilingualText timeout_error;
};

// Starts the task; it ends when the handle drops.
ui::Task present_chrome_window(ui::App& app, ChromePresentation request);

}  // namespace brivanta::pin_window
