#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "platform/types.hpp"

namespace brivanta::platform {

using core::Result;

struct Monitor {
    std::string name;
    PhysicalRect rect;
    PhysicalRect work_area;  // the monitor less panels and docks
    bool primary = false;
};

struct TopLevelWindow {
    NativeWindow id = 0;
    PhysicalRect rect;        // the client area in root coordinates
    // The whole window as the user sees it placed: the client area grown by the window manager's
    // frame (_NET_FRAME_EXTENTS); the client area itself without one.
    PhysicalRect outer_rect;
    // A client-side decorated window draws its own shadow inside its client area and says how wide
    // (_GTK_FRAME_EXTENTS): the client area less that shadow. None for every other window.
    std::optional<PhysicalRect> visible_frame;
    std::string title;
    std::string class_name;   // the class part of WM_CLASS
    std::int32_t pid = 0;     // 0 when the owner cannot be told
    // The X client's resource base: one per connection, so it stands for the owning thread (X11
    // has no thread ids). 0 when the server cannot tell.
    std::uint32_t client_id = 0;
    bool visible = false;     // mapped and not minimised
    bool click_through = false;     // an empty input shape: clicks fall to the window below
    bool on_other_desktop = false;  // placed on a virtual desktop that is not shown
};

// A message between windows of different processes: the design's PostMessage(WM_APP + n, wparam,
// lparam). Both parameters keep all 64 bits.
struct WindowMessage {
    NativeWindow target = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::uint64_t lparam = 0;
};

// WM_CLOSE travels as the window manager's close request (WM_DELETE_WINDOW), so a window that only
// understands the standard protocol closes too.
inline constexpr std::uint32_t kWmClose = 0x0010;
inline constexpr std::uint32_t kWmApp = 0x8000;

// The display as the rest of the system sees it: monitors, other programs' windows, and the two
// ways processes talk through windows (properties and posted messages). One implementation speaks
// X11; tests may substitute their own.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Active monitors in physical pixels, primary first.
    virtual Result<std::vector<Monitor>> monitors() = 0;

    // Top-level windows in Z order, topmost first.
    virtual Result<std::vector<TopLevelWindow>> top_level_windows() = 0;

    // Window properties readable by every process on the display. A property never set reads as 0.
    virtual Result<void> set_window_property(NativeWindow window, std::string_view name,
                                             std::uint64_t value) = 0;
    virtual Result<std::uint64_t> get_window_property(NativeWindow window, std::string_view name) = 0;
    virtual Result<void> remove_window_property(NativeWindow window, std::string_view name) = 0;

    // Posts without waiting for the receiver.
    virtual Result<void> post_window_message(NativeWindow window, std::uint32_t message,
                                             std::uint64_t wparam, std::uint64_t lparam) = 0;
};

// The process's window system: X11 on the display named by DISPLAY.
WindowSystem& window_system();

// The class part of a window's WM_CLASS ("" when it has none).
Result<std::string> window_class_name(NativeWindow window);

// Reads a posted message out of a native event (an `xcb_generic_event_t*`, as a Qt native event
// filter or a raw XCB loop receives it); nullopt for any other event.
std::optional<WindowMessage> decode_window_message(const void* native_event);

}  // namespace brivanta::platform
