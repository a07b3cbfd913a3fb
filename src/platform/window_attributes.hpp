#pragma once

#include <cstdint>
#include <span>

#include "core/error.hpp"
#include "platform/types.hpp"

// Native attributes of a top-level window that the UI framework leaves alone once the window
// exists: keeping it above others, letting clicks fall through it, and its whole-window opacity.
namespace brivanta::platform {

using core::Result;

// Asks the window manager to keep the window above others or not (_NET_WM_STATE_ABOVE).
Result<void> set_window_topmost(NativeWindow window, bool topmost);
// Whether the window manager lists the window as kept above.
Result<bool> window_is_topmost(NativeWindow window);
// Asks the window manager to put the window on top of its layer without focusing, moving or
// resizing it (_NET_RESTACK_WINDOW, asked as a pager would on the user's behalf).
Result<void> raise_window(NativeWindow window);

// Click-through: an empty input shape, so every click reaches the window below; off restores the
// default input shape.
Result<void> set_window_click_through(NativeWindow window, bool click_through);
Result<bool> window_is_click_through(NativeWindow window);

// The window's visible shape as rectangles of its client area (XShape bounding region), so a
// rounded menu shows no corners; an empty list restores the whole window.
Result<void> set_window_region(NativeWindow window, std::span<const PhysicalRect> rects);

// The whole window's opacity (_NET_WM_WINDOW_OPACITY; shown under a compositor); 255 removes it.
Result<void> set_window_opacity(NativeWindow window, std::uint8_t alpha);

// Brings another program's window forward with the keyboard focus (_NET_ACTIVE_WINDOW, asked as a
// pager would on the user's behalf); `restore` first maps a minimised window back (ICCCM: mapping
// an Iconic window makes it Normal).
Result<void> activate_window(NativeWindow window, bool restore);

// Hides any top-level window as a minimise does (it stays among the listed windows), or shows it
// again without giving it the focus; the program owning it is not asked, as with a pager.
Result<void> set_window_shown(NativeWindow window, bool shown);

// The owner of a window (WM_TRANSIENT_FOR): the window manager keeps it with its owner.
Result<void> set_window_owner(NativeWindow window, NativeWindow owner);

}  // namespace brivanta::platform
