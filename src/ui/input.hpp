#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ui/box_model.hpp"

namespace brivanta::ui {

struct Modifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false; // the Windows key (Super on X11)
    bool function = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// A key by its lower-case name: letters and digits as themselves ("a", "7"), punctuation by name
// where the character is awkward to write in a binding ("backtick", "minus", "equal", "comma",
// "period", "slash", "semicolon", "quote", "backslash", "bracketleft", "bracketright"), and the
// named keys "escape", "enter", "tab", "backspace", "delete", "insert", "space", "home", "end",
// "pageup", "pagedown", "left", "right", "up", "down", "f1"…"f24".
struct KeyDownEvent {
    std::string key;
    std::string text; // typed text (UTF-8), empty for keys that type nothing
    Modifiers modifiers;
    bool is_repeat = false;
};

struct KeyUpEvent {
    std::string key;
    Modifiers modifiers;
};

struct ModifiersChangedEvent {
    Modifiers modifiers;
};

enum class MouseButton : std::uint8_t { left = 0, right = 1, middle = 2, back = 3, forward = 4 };

// Pointer events carry the window system's time of the event in milliseconds (the X server's
// time; 0 for events made by the program), by which the pointer history is read.
struct MouseDownEvent {
    MouseButton button = MouseButton::left;
    Point position; // logical, window coordinates
    Modifiers modifiers;
    int click_count = 1;
    std::uint32_t time_ms = 0;
};

struct MouseUpEvent {
    MouseButton button = MouseButton::left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
    std::uint32_t time_ms = 0;
};

struct MouseMoveEvent {
    Point position;
    std::optional<MouseButton> pressed_button;
    Modifiers modifiers;
    std::uint32_t time_ms = 0;
};

// Wheel travel either in lines (a mouse wheel: one notch = 1 line) or in logical pixels
// (touchpads and smooth-scrolling devices). Positive y scrolls content up (the wheel away from the
// user), as Qt and the design both count it.
struct ScrollWheelEvent {
    Point position;
    Modifiers modifiers;
    bool in_pixels = false;
    Point delta;
};

// The pointer left the window.
struct MouseExitEvent {
    Point position;
    Modifiers modifiers;
};

using InputEvent = std::variant<KeyDownEvent, KeyUpEvent, ModifiersChangedEvent, MouseDownEvent,
                                MouseUpEvent, MouseMoveEvent, ScrollWheelEvent, MouseExitEvent>;

// Tells posted (synthetic) input apart from input of the real devices. Real input carries
// `kRealInput`; self-tests post with their own non-zero marker.
using InputMarker = std::uint64_t;
inline constexpr InputMarker kRealInput = 0;

// The pointer position of a pointer event, nullopt for keys.
std::optional<Point> event_position(const InputEvent& event);

// Wheel travel in notches, the one conversion every wheel handler uses: lines as they come (one
// notch is one line), logical pixels by 40; with Shift and no vertical travel, the horizontal
// travel.
float wheel_notches(const ScrollWheelEvent& wheel);
// Vertical wheel travel in logical pixels, as a scroll area moves by it (positive shows what lies
// above).
float wheel_scroll_pixels(const ScrollWheelEvent& wheel);

} // namespace brivanta::ui
