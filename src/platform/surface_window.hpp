#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "platform/surface_canvas.hpp"
#include "platform/types.hpp"
#include "platform/window_system.hpp"

namespace brivanta::platform {

using core::Result;

// The property every presenting window of the program bumps after each presented frame (the UI
// layer's windows use the same name), so a second X client can tell when a frame is on screen.
inline constexpr std::string_view kSurfacePresentSerialProperty = "BrivantaPresentSerial";

// Modifier and button bits of `SurfaceEvent::state`: the X core state mask before the event.
namespace surface_state {
inline constexpr std::uint16_t kShift = 0x0001;
inline constexpr std::uint16_t kCapsLock = 0x0002;
inline constexpr std::uint16_t kControl = 0x0004;
inline constexpr std::uint16_t kAlt = 0x0008;
inline constexpr std::uint16_t kSuper = 0x0040;
inline constexpr std::uint16_t kButton1 = 0x0100;
inline constexpr std::uint16_t kButton2 = 0x0200;
inline constexpr std::uint16_t kButton3 = 0x0400;
}  // namespace surface_state

// One input or window event of a surface window, in window coordinates (physical pixels).
struct SurfaceEvent {
    enum class Kind : std::uint8_t {
        Motion,
        ButtonPress,
        ButtonRelease,
        KeyPress,
        KeyRelease,
        Expose,
        FocusIn,
        FocusOut,
        Message,  // a posted window message (`post_window_message`) to this window
        Unmapped,
    };
    Kind kind = Kind::Expose;
    std::int32_t x = 0, y = 0;
    std::int32_t root_x = 0, root_y = 0;
    std::uint8_t button = 0;  // X buttons: 1 left, 2 middle, 3 right, 4–7 wheel notches
    std::uint16_t state = 0;
    std::uint32_t keysym = 0;
    std::string key_name;  // the keysym's name in lower case ("a", "return", "escape")
    std::string text;     // what the key types (UTF-8), empty for none
    bool repeat = false;  // a key press while the key is already down (auto-repeat)
    std::uint32_t time_ms = 0;
    WindowMessage message;
};

enum class SurfaceCursor : std::uint8_t { Cross, SizeAll, SizeWE, SizeNS, SizeNWSE, SizeNESW };

// A native full-screen surface for a thread without a UI loop: an override-redirect window that no
// window manager decorates or moves, placed at an exact physical rectangle, with a canvas of its
// size that is drawn into and then copied to the window. It lives on the calling thread's X
// connection: create, use and drop it on one thread. Mapping and unmapping stand in for the
// design's uncloak and cloak.
class SurfaceWindow {
public:
    // An unmapped window at `bounds` (sides 1..16384) whose background is its canvas, so the
    // server shows the last painted frame the moment the window is mapped.
    static Result<std::unique_ptr<SurfaceWindow>> create(const PhysicalRect& bounds, std::string_view title);
    virtual ~SurfaceWindow() = default;

    virtual NativeWindow id() const = 0;
    virtual SurfaceCanvas& canvas() = 0;
    virtual PhysicalRect bounds() const = 0;
    // Moves and resizes the window (and its canvas when the size changes).
    virtual Result<void> place(const PhysicalRect& bounds) = 0;
    // The window's rectangle on the root as the server reports it.
    virtual Result<PhysicalRect> query_root_rect() = 0;
    // Copies a rectangle of the canvas to the window.
    virtual Result<void> present(const PhysicalRect& area) = 0;

    virtual Result<void> map_raised() = 0;
    virtual Result<void> unmap() = 0;
    virtual bool mapped() const = 0;
    // Every request sent and processed by the server (the design's GdiFlush and DwmFlush).
    virtual Result<void> round_trip() = 0;

    // Keyboard focus: set directly and asked of the window manager through _NET_ACTIVE_WINDOW.
    virtual Result<void> take_focus() = 0;
    virtual Result<bool> has_focus() = 0;
    // The pointer grab (the design's mouse capture); the owner is our own record, as X does not
    // say which window of which client holds a grab.
    virtual Result<void> grab_pointer() = 0;
    virtual void release_pointer() = 0;
    virtual bool pointer_grabbed() const = 0;
    virtual Result<void> set_cursor(SurfaceCursor cursor) = 0;

    // Pixels of the window as the server shows them, top-down BGRA with alpha 255.
    virtual Result<std::vector<std::uint8_t>> read_back(const PhysicalRect& rect) = 0;

    // The next event, waiting at most `wait` (none: no wait); none when nothing arrived.
    virtual Result<std::optional<SurfaceEvent>> next_event(std::optional<std::chrono::milliseconds> wait) = 0;
    // True when a pointer or key event is waiting, without taking it.
    virtual bool input_waiting() = 0;
};

// The pointer on the root (physical desktop pixels), and moving it.
Result<core::Point<std::int32_t>> query_pointer();
Result<void> warp_pointer(std::int32_t root_x, std::int32_t root_y);

// Another window's rectangle on the root, its client size and the process that owns it (0 when
// the server cannot tell), for checking that two windows cover the same pixels.
struct WindowPlacement {
    PhysicalRect root_rect;
    std::int32_t pid = 0;
};
Result<WindowPlacement> query_window_placement(NativeWindow window);

// Any window's pixels as the server shows them (GetImage), top-down BGRA with alpha 255: how a
// second client proves what a surface presents.
Result<std::vector<std::uint8_t>> read_window_pixels(NativeWindow window, const PhysicalRect& rect);

}  // namespace brivanta::platform
