#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/geometry.hpp"
#include "ui/window.hpp"

// The capture window's proof, before it takes over from the first surface, that it has really
// presented a complete frame of the desktop's physical size at the desktop's place and scale.
namespace brivanta::capture_window {

// How long the proof is awaited, checked once per frame.
inline constexpr double kFirstPresentWaitMs = 2000;

inline constexpr char kFirstPresentTimeoutText[] = "截图界面未能呈现完整截图，本次截图已取消";

struct FirstPresentWait {
    core::DesktopRect desktop;
    // A present serial that does not count (0: any presented frame counts).
    std::uint64_t serial_before = 0;
    std::int64_t armed_qpc = 0;
    // Once the present is proved and the viewport check passed.
    std::function<void(ui::Window&)> proved;
    // With the viewport check's text, or the time-out text after `kFirstPresentWaitMs`.
    std::function<void(ui::Window&, std::string)> failed;
};

// Checks on this frame and, until proved or failed, on every following one.
void await_first_present(ui::Window& window, FirstPresentWait wait);

}  // namespace brivanta::capture_window
