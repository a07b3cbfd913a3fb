#pragma once

#include <cstdint>
#include <memory>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "pin_window/live/live_pin_geometry.hpp"

// The window a live pin mirrors and how it is reached: its state now and a reader of its pixels.
// On X11 the reader is the window's Composite pixmap, the size of the window itself, so the
// "frame bounds" of a source state are the window's own rectangle and the window rectangle is
// the window with the window manager's frame.
namespace brivanta::pin_window {

// The window found under a capture selection, as detected when the screen was frozen.
struct LivePinSource {
    std::uint32_t window = 0;
    std::int32_t process_id = 0;
    // The X client's resource base: X11 has no thread ids, and a reused handle of another
    // client must not count as the same window.
    std::uint32_t thread_id = 0;
    DesktopRect rect;
};

// Pixels of the source window in its own coordinates.
class LiveWindowReader {
public:
    virtual ~LiveWindowReader() = default;
    virtual core::Result<core::Size<std::uint32_t>> size() = 0;
    virtual core::Result<image::BgraImage> read(const DesktopRect& area) = 0;
    // Whether the content changed since the last call (true the first time).
    virtual bool take_damage() = 0;
    // A descriptor that turns readable when a change may have happened (the next `take_damage`
    // tells); -1 when changes are found only by asking.
    virtual int change_descriptor() const { return -1; }
};

class LiveWindowSystem {
public:
    virtual ~LiveWindowSystem() = default;
    // Never fails: a vanished window or a failed query is a status.
    virtual LiveSourceState query(const LivePinSource& source) = 0;
    virtual core::Result<std::unique_ptr<LiveWindowReader>> open_reader(const LivePinSource& source) = 0;
};

// The display's windows through the platform layer.
LiveWindowSystem& x11_live_window_system();

}  // namespace brivanta::pin_window
