#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.hpp"
#include "platform/window_system.hpp"

// The top-level windows of other programs as they stood when the desktop was frozen: what the
// capture window offers as one-click selections while the pointer hovers, and the identities the
// control probe checks the live windows against. Taken once per freeze; hovering never asks the
// window system again.
namespace brivanta::detection {

// Screen edges in physical pixels: right and bottom lie just outside.
struct ScreenEdges {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const ScreenEdges&, const ScreenEdges&) = default;
};

struct WindowTarget {
    std::string title;
    // The visible frame cut to the frozen desktop, in canvas pixels of the frozen image; width and
    // height are at least 1.
    core::Rect<std::int32_t> rect;
    // The whole window with the window manager's frame, in screen pixels, not cut.
    ScreenEdges window_rect;
    platform::NativeWindow window = 0;
    std::uint32_t process_id = 0;  // never 0 and never this process
    // X11 has no thread ids: the X client's resource base stands for the owning thread (one per
    // connection, stable while the window lives). Never 0.
    std::uint32_t thread_id = 0;
};

// A caption as the list keeps it: ill-formed UTF-8 replaced by U+FFFD, cut after 255 UTF-16 units
// (a character that would straddle the cut leaves U+FFFD, as a lone surrogate would), and the
// interface language's "窗口" / "Window" when nothing is left.
std::string window_caption(std::string_view raw);

// The window's visible frame: the client area less a client-side shadow when the window declares
// one and it is not empty; otherwise `fallback` unchanged.
ScreenEdges visible_frame_bounds_or(const platform::TopLevelWindow& window, ScreenEdges fallback);

// The per-window step: appends the window's target to `list` when it passes every filter (shown,
// not click-through, on the visible desktop, owned by another live process, on the desktop).
// `own_process` is this process's id.
void read_window_target(const platform::TopLevelWindow& window, const core::DesktopRect& desktop,
                        std::uint32_t own_process, std::vector<WindowTarget>& list);

// Every target of the display, top-most first. A failed listing gives what could be read: none.
std::vector<WindowTarget> list_window_targets(platform::WindowSystem& windows,
                                              const core::DesktopRect& desktop);

// The top-most target whose rect holds the canvas point (left and top edges inside, right and
// bottom outside); null when none does.
const WindowTarget* window_target_at(std::span<const WindowTarget> targets,
                                     core::Point<std::int32_t> point);

}  // namespace brivanta::detection
