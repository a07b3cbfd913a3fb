#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "grab/capture_switches.hpp"
#include "grab/cursor.hpp"
#include "grab/fast_capture.hpp"
#include "platform/keyboard_state.hpp"
#include "platform/window_system.hpp"

// The new freeze behind a refresh of the capture window (F5): the desktop frozen again with the
// capture's own machinery while the window is hidden, checked against the layout it replaces, on
// a background task that the Escape key or the end of the capture session stops.
namespace brivanta::capture {

class CaptureSessionLock;

// A capture's screen layout: the union rectangle and the screens in order.
struct RefreshLayout {
    core::DesktopRect desktop;
    std::vector<core::DesktopRect> screens;
};

RefreshLayout layout_of(const grab::FrozenScreens& frozen);

// The frozen desktop has the request's union rectangle and the same screens in the same order.
bool refresh_matches_source(const RefreshLayout& layout, const grab::FrozenScreens& frozen);

struct RefreshRequest {
    RefreshLayout layout;
    std::weak_ptr<CaptureSessionLock> session;
    // Shared with the capture view, which may set it too.
    std::shared_ptr<std::atomic<bool>> cancelled;
    // Escape was down at the previous look, so a held key cancels once, on its press.
    std::shared_ptr<std::atomic<bool>> escape_was_down;
    grab::CaptureSwitches switches;
    platform::WindowSystem* windows = nullptr;
    // The keyboard as the server sees it; `platform::read_escape_key_state` when not given.
    std::function<core::Result<platform::EscapeKeyState>()> read_keys;
    // Makes the server take everything sent so far (the design's DwmFlush).
    std::function<core::Result<void>()> flush;
    // The two freezes; the live-capture path and the screen copy when not given.
    std::function<core::Result<grab::FrozenScreens>(const grab::CancelCheck&)> freeze_live;
    std::function<core::Result<grab::FrozenScreens>()> freeze_copy;
    // Joins the pointer copy; when not given, `grab::request_cursor_snapshot` starts the copy on
    // its own thread before the freeze and it is joined after the window list.
    std::function<std::optional<grab::CursorSnapshot>()> copy_cursor;
};

struct RefreshedCapture {
    grab::FrozenScreens frozen;
    std::vector<platform::TopLevelWindow> window_targets;
    std::optional<grab::CursorSnapshot> cursor;
};

// A new press of Escape (it was up at the previous look) with no modifier held: updates the memory
// of the key and answers whether this look cancels.
bool new_escape_press(std::atomic<bool>& was_down, const platform::EscapeKeyState& keys);

// The refresh stops: its flag is set, the capture session is no longer held, or a new Escape press
// is seen (which sets the flag first).
bool is_refresh_cancelled(const RefreshRequest& request);

// Freezes again (a stop at any check is `grab::capture_cancelled`, "采集已取消"): flush, the pointer copy on its own thread, the live-capture path (the screen copy
// when that path is unavailable and the session still held), the layout check ("屏幕布局已改变…"),
// the window list and the pointer; checked for a cancel between the steps.
core::Result<RefreshedCapture> refreeze_desktop_for_refresh(const RefreshRequest& request);

}  // namespace brivanta::capture
