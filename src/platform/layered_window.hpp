#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "platform/types.hpp"

// Companion windows that show pixels with their own alpha beside another window of this program
// (a pin's shadow edges, its title strip): depth-32 ARGB windows that no window manager decorates,
// places or focuses (override-redirect), that let every click through (an empty input shape) and
// whose pixels are uploaded with PutImage. What they show blends with the desktop only under a
// compositor; without one the uploads still happen and can be observed.
//
// Everything addresses the windows by id, so a caller can prove, before it acts, that an id still
// names the window it made (`read_layered_window`). All calls use the calling thread's connection.
namespace brivanta::platform {

using core::Result;

// Creates an unmapped 1 × 1 window with the class part of WM_CLASS `class_name`, owned by `owner`
// (WM_TRANSIENT_FOR), refusing input focus (WM_HINTS input false) and clicks.
Result<NativeWindow> create_layered_window(std::string_view class_name, NativeWindow owner);
Result<void> destroy_layered_window(NativeWindow window);

// What the server says about a window now; `exists` false when the id names no window.
struct LayeredWindowFacts {
    bool exists = false;
    // Created by this thread's connection (the id lies in its resource range).
    bool own = false;
    PhysicalRect rect;  // on the root
    bool mapped = false;
    NativeWindow owner = 0;  // WM_TRANSIENT_FOR, 0 without one
    std::string class_name;
    std::uint8_t depth = 0;
};
Result<LayeredWindowFacts> read_layered_window(NativeWindow window);

// Places the window at `rect` and uploads `premultiplied_bgra` (rect.width × rect.height rows,
// premultiplied B, G, R, A) as its pixels.
Result<void> upload_layered_window(NativeWindow window, const PhysicalRect& rect,
                                   std::span<const std::uint8_t> premultiplied_bgra);
// Moves the window without touching its pixels.
Result<void> move_layered_window(NativeWindow window, std::int32_t x, std::int32_t y);
// Maps the window stacked directly below the top-level frame that holds `anchor`, so it keeps the
// anchor's place among the other windows (kept above or not); maps it on top when the frame
// cannot be found.
Result<void> show_layered_window_below(NativeWindow window, NativeWindow anchor);
// Maps the window stacked directly above the frame that holds `anchor`.
Result<void> show_layered_window_above(NativeWindow window, NativeWindow anchor);
Result<void> hide_layered_window(NativeWindow window);

// The window a layered window accompanies, as the server reports it now; none when it is gone.
struct AnchorWindowFacts {
    PhysicalRect rect;       // the client area on the root
    bool viewable = false;   // mapped with every ancestor (a minimised window is unmapped)
    std::uint8_t opacity = 255;  // _NET_WM_WINDOW_OPACITY, 255 without one
    std::int32_t pid = 0;    // the owning process (X-Resource), 0 when the server cannot tell
};
Result<std::optional<AnchorWindowFacts>> read_anchor_window(NativeWindow window);

// The window a native event (an `xcb_generic_event_t*`, as a Qt native event filter receives it)
// reports moved, resized, reparented, shown or hidden, which the server has then done already;
// none for any other event. Companions follow their anchor on these rather than on the UI
// framework's own move events, which can come before the window manager has placed the window.
std::optional<NativeWindow> placement_change_window(const void* native_event);
// Asks for the placement notices of `window` on a connection the caller reads (an
// `xcb_connection_t*`, such as the UI framework's own). A window manager announces a move to the
// client before it moves its frame, so the frame's own notices are the ones that tell when the
// window has really moved.
Result<void> watch_window_placement(void* xcb_connection, NativeWindow window);

// The root window's rectangle: the virtual desktop in physical pixels.
Result<PhysicalRect> virtual_desktop_rect();

// Whether a compositing manager runs for the default screen n (it owns _NET_WM_CM_S<n>): only then
// does a window's own alpha let the desktop show through it.
Result<bool> compositing_manager_running();

}  // namespace brivanta::platform
