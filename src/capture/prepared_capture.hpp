#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/surface_handover.hpp"
#include "grab/cursor.hpp"
#include "grab/fast_capture.hpp"
#include "platform/window_system.hpp"

namespace brivanta::capture {

// The foreground window's frame when the quick action captures a window.
struct ActiveWindowRect {
    bool valid = false;
    core::DesktopRect rect;
};

// What the freeze hands the capture window: the frozen desktop, where the pointer was, the windows
// a hover can pick, the selection to start with and the first surface already on screen.
struct PreparedCapture {
    std::shared_ptr<const grab::FrozenScreens> frozen;
    std::size_t current_screen = 0;
    std::optional<grab::CursorSnapshot> cursor;
    // Top-level windows of other programs taken before anything of ours covered the screen.
    std::vector<platform::TopLevelWindow> window_targets;
    std::optional<core::DesktopRect> initial_selection;
    std::shared_ptr<FirstSurfaceControl> first_surface;
    // "gdi" or "dxgi": which freeze produced the pixels.
    std::string backend;
    double freeze_ms = 0;
};

// A text the capture window leaves for the run when the capture cannot go on.
class CaptureErrorText {
public:
    void set(std::string text) { text_ = std::move(text); }
    // A self-test that filled the cell before it ran empties it once it passed.
    void clear() { text_.reset(); }
    const std::optional<std::string>& text() const { return text_; }

private:
    std::optional<std::string> text_;
};

}  // namespace brivanta::capture
