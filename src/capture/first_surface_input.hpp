#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// Input recorded on the first surface. The design's early selection and its replay into the
// capture window are written in window-message terms (message ids, wparam, lparam), and the
// capture window replays them with the same rules, so the X events of the surface are recorded
// in that vocabulary: the message ids below, MK_* button flags in wparam for pointer messages,
// the client position as two signed 16-bit words in lparam, Windows virtual-key codes in wparam
// for key messages and the repeat flag in lparam bit 30.
namespace brivanta::capture {

namespace message {
inline constexpr std::uint32_t kKillFocus = 0x0008;
inline constexpr std::uint32_t kPaint = 0x000F;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kKeyDown = 0x0100;
inline constexpr std::uint32_t kKeyUp = 0x0101;
inline constexpr std::uint32_t kChar = 0x0102;
inline constexpr std::uint32_t kSysKeyDown = 0x0104;
inline constexpr std::uint32_t kSysKeyUp = 0x0105;
inline constexpr std::uint32_t kMouseMove = 0x0200;
inline constexpr std::uint32_t kLButtonDown = 0x0201;
inline constexpr std::uint32_t kLButtonUp = 0x0202;
inline constexpr std::uint32_t kLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kRButtonDown = 0x0204;
inline constexpr std::uint32_t kRButtonUp = 0x0205;
inline constexpr std::uint32_t kRButtonDblClk = 0x0206;
inline constexpr std::uint32_t kMButtonDown = 0x0207;
inline constexpr std::uint32_t kMButtonUp = 0x0208;
inline constexpr std::uint32_t kMButtonDblClk = 0x0209;
inline constexpr std::uint32_t kMouseWheel = 0x020A;
inline constexpr std::uint32_t kMouseHWheel = 0x020E;
inline constexpr std::uint32_t kCaptureChanged = 0x0215;
inline constexpr std::uint32_t kWake = 0x804B;  // WM_APP + 75: the controller's wake message
}  // namespace message

// MK_* flags of pointer messages' wparam.
inline constexpr std::uint64_t kMkLButton = 0x01;
inline constexpr std::uint64_t kMkRButton = 0x02;
inline constexpr std::uint64_t kMkShift = 0x04;
inline constexpr std::uint64_t kMkControl = 0x08;
inline constexpr std::uint64_t kMkMButton = 0x10;
inline constexpr std::int64_t kKeyRepeatBit = std::int64_t{1} << 30;

struct InputModifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;  // either Super key
    bool function = false;  // never set: no keyboard reports Fn
    bool caps_lock = false;
    friend bool operator==(const InputModifiers&, const InputModifiers&) = default;
};

// The left press a pointer event belongs to, for double-click and drag detection.
struct PressRecord {
    bool tracked = false;
    std::int32_t press_x = 0, press_y = 0;
    std::int32_t current_x = 0, current_y = 0;
    std::uint64_t serial = 0;
};

struct MoveBox {
    std::int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// What a key message means to the capture window: the key's name (lower case, as the UI layer
// names keys) and the text it types, if any.
struct Keystroke {
    std::string key;
    std::optional<std::string> text;
};

// What one preview slot showed: present with its rectangle (surface pixels), and a serial moved on
// by every update (0 = never updated).
struct WindowPreviewReceipt {
    bool present = false;
    image::PixelRect rect;
    std::uint64_t serial = 0;
    friend bool operator==(const WindowPreviewReceipt&, const WindowPreviewReceipt&) = default;
};

// One recorded window message of the first surface.
struct NativeInputEvent {
    // Copies of the preview slots for the gestures that act on what was shown; empty otherwise.
    WindowPreviewReceipt key_gesture_receipt;
    WindowPreviewReceipt middle_receipt;
    PressRecord press;
    std::optional<Keystroke> keystroke;  // key messages only
    std::int64_t received_qpc = 0;
    std::uint64_t wparam = 0;
    std::uint32_t message = 0;
    std::int64_t lparam = 0;
    core::DesktopRect bounds;
    std::uint32_t wheel_lines = 3, wheel_chars = 3;
    MoveBox move_box;
    std::uint8_t buttons = 2;  // pointer moves: 1 when the left or right button is held, else 0
    InputModifiers modifiers;
    // Marks written by the early selection: a pointer-dependent wheel event queued with its
    // steps, a queued pointer move, and a key gesture taken over by an early action.
    bool pointer_wheel = false;
    float wheel_steps = 0;
    bool queued_move = false;
    bool taken_over = false;
};

// Client position of a pointer message: two signed 16-bit words.
std::int32_t lparam_x(std::int64_t lparam);
std::int32_t lparam_y(std::int64_t lparam);
std::int64_t make_lparam(std::int32_t x, std::int32_t y);
bool is_key_message(std::uint32_t id);
bool is_pointer_message(std::uint32_t id);
bool is_key_repeat(const NativeInputEvent& event);
// A plain Enter key-down: no modifier, not a repeat.
bool is_plain_enter(const NativeInputEvent& event);
// value − origin, saturating at the 32-bit limits.
std::int32_t saturating_offset(std::int32_t value, std::int32_t origin);

// The capture window's input event for a replayed record: positions in logical pixels
// (divided by the capture window's scale), wheel deltas in notches of 120. `CaptureLost` carries
// nothing: the surface lost the pointer while a press it queued was held.
struct ReplayInput {
    enum class Kind : std::uint8_t { PointerMove, PointerDown, PointerUp, Wheel, KeyDown, KeyUp, CaptureLost };
    enum class Button : std::uint8_t { None, Left, Right, Middle };
    Kind kind = Kind::PointerMove;
    Button button = Button::None;
    float x = 0, y = 0;
    std::uint32_t click_count = 1;
    float wheel_x = 0, wheel_y = 0;
    Keystroke keystroke;
    std::uint16_t virtual_key = 0;
    bool repeat = false;
    InputModifiers modifiers;
    PressRecord press;
    std::int64_t received_qpc = 0;
    bool taken_over = false;
};

// None for a message without a replay form (paint, focus changes, character messages).
std::optional<ReplayInput> convert_native_input(const NativeInputEvent& event, float scale);

// The window procedure's queue: at most 128 events; consecutive pointer moves merge, at most one
// paint waits, and a full queue makes room by dropping the first paint or refuses the event
// (the caller then fails the surface with "快速首屏原生输入队列已满").
class NativeInputQueue {
public:
    static constexpr std::size_t kCapacity = 128;
    // False when the event was refused because the queue is full.
    bool push(NativeInputEvent event);
    std::optional<NativeInputEvent> pop();
    std::size_t size() const { return events_.size(); }
    void clear() { events_.clear(); }

private:
    std::deque<NativeInputEvent> events_;
};

// Folds `next` into `previous` when both are pointer moves with equal bounds: buttons OR-ed, move
// boxes joined, and for two tracked presses of one press the current point farther from the
// press point kept. The queued record takes `next`'s message data and time.
void merge_replay_mouse_move(NativeInputEvent& previous, const NativeInputEvent& next);
// For two presses of the same press point and serial, keeps in `previous` the current point
// strictly farther from the press point (a tie keeps the previous one).
void keep_farther_drag_point(PressRecord& previous, const PressRecord& next);
// True for input that ends an early selection in the capture window: right and middle presses,
// wheels, keys other than modifiers and Caps Lock, and close.
bool is_selection_breaking_input(const NativeInputEvent& event);
// Sets the taken-over mark of a fresh Shift+C or plain R key-down.
void mark_key_gesture(NativeInputEvent& event);
// A key of the modifier set that never breaks anything: Shift, Ctrl, Alt, Caps Lock, the Windows
// keys and their left/right forms.
bool is_modifier_virtual_key(std::uint16_t virtual_key);

}  // namespace brivanta::capture
