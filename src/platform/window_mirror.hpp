#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/error.hpp"
#include "platform/types.hpp"

// Another program's window as a live pin mirrors it: what it is now (owner, place, minimised, on
// another desktop) and its pixels read from its own off-screen image, so parts covered by other
// windows read correctly. On X11 the image is the window's Composite pixmap (automatic
// redirection, so the window stays on screen as before) and changes arrive as Damage events.
namespace brivanta::platform {

using core::Result;

struct WindowSourceState {
    bool exists = false;
    std::int32_t pid = 0;          // 0 when the owner cannot be told
    std::uint32_t client_id = 0;   // the X client's resource base (X11 has no thread ids)
    PhysicalRect client_rect;      // the window itself in root coordinates
    PhysicalRect frame_rect;       // grown by the window manager's frame
    bool minimized = false;        // WM_STATE Iconic, or hidden by the window manager
    bool withdrawn = false;        // not mapped and not iconic, or on another virtual desktop
};

// Never fails for a window that vanished: `exists` is false then.
Result<WindowSourceState> query_window_source(NativeWindow window);

// BGRA rows, packed, alpha 255.
struct MirrorPixels {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class WindowMirror {
public:
    // Redirects the window on a connection of the mirror's own; refused when the display has no
    // Composite extension or the window is gone.
    static Result<WindowMirror> open(NativeWindow window);

    WindowMirror(WindowMirror&&) noexcept;
    WindowMirror& operator=(WindowMirror&&) noexcept;
    ~WindowMirror();

    // The window's current size (its pixmap follows resizes).
    Result<PhysicalRect> size();
    // `area` in the window's own coordinates; it must lie inside the window.
    Result<MirrorPixels> read(PhysicalRect area);
    // Whether the window's content changed since the last call (true the first time).
    bool take_damage();
    // Readable when a change notice may be waiting, so a loop can wake for it instead of asking
    // on a timer; -1 when the display reports no changes (then every read counts as changed).
    int change_descriptor() const;

private:
    struct State;
    explicit WindowMirror(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivanta::platform
