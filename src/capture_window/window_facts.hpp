#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "save_panel/capture_probes.hpp"
#include "ui/window.hpp"

// What the window system and the UI layer say about a capture window, read the same way by the
// hand-over's viewport check and the start-up probe.
namespace brivanta::capture_window {

struct CaptureWindowFacts {
    save_panel::HandoffWindow window;
    std::int32_t pid = 0;  // the owner the server names, 0 when it cannot tell
};

// The window's rectangle as the server places it (an override-redirect window has no frame, so it
// is also the client area), the viewport and scale of the UI layer, and the screen's DPI at that
// scale (Xft.dpi on X11, 96 when the desktop sets none).
core::Result<CaptureWindowFacts> read_capture_window_facts(ui::Window& window);

// The present proof: the window has presented (a serial other than `serial_before`, never 0) a
// frame of exactly `width` × `height` physical pixels, as its present properties say.
bool presented_at_size(platform::NativeWindow window, std::uint64_t serial_before, std::uint32_t width,
                       std::uint32_t height);

}  // namespace brivanta::capture_window
