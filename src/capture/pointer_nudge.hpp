#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "capture/first_surface_input.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"

// Pointer nudging: while a selection is dragged, or before any selection exists, the arrow keys
// and W, A, S, D move the pointer by small steps that grow while the key is held. The capture
// window and the first surface share the key table, the step rule and the target computation;
// the first surface feeds its recorded window messages through the key-state machine below.
namespace brivanta::capture {

enum class NudgeDirection : std::uint8_t { Left = 0, Right = 1, Up = 2, Down = 3, None = 4 };

NudgeDirection nudge_direction(std::string_view key);
bool is_nudge_key(std::string_view key);
std::uint8_t nudge_key_bit(std::string_view key);
// The key name and bit of a Windows virtual key, for the first surface's recorded messages.
std::optional<std::pair<std::string_view, std::uint8_t>> nudge_virtual_key(std::uint16_t virtual_key);

// The last step's direction and how often it repeated (saturating at 255).
struct NudgeStepState {
    NudgeDirection direction = NudgeDirection::None;
    std::uint8_t count = 0;
    void reset() { *this = {}; }
    friend bool operator==(const NudgeStepState&, const NudgeStepState&) = default;
};

// The bits of the nudge keys held down right now (read from the server's key map).
core::Result<std::uint8_t> held_nudge_key_bits();

// The key-down as nudging sees it.
struct NudgeKey {
    std::string_view key;
    bool ctrl = false, alt = false, shift = false, win = false, fn = false;
    bool repeat = false;
};

// The step of a key event, updating the state: a held key moves 1, 1, 2, 2, 3, 3, … pixels per
// event, at most 20; another key, a modifier other than Shift, or a new direction starts at 1.
std::optional<core::Point<std::int32_t>> nudge_step(NudgeStepState& state, const NudgeKey& key, bool allowed,
                                                    bool suppressed);

// The new pointer position inside `rect` (clamped to its last pixel), or none when the rectangle is
// unusable, the pointer lies outside it or the sum overflows.
std::optional<core::Point<std::int32_t>> nudge_target(const core::DesktopRect& rect, core::Point<std::int32_t> pointer,
                                                      std::int32_t dx, std::int32_t dy);

// Usable: both sides non-zero and the far edges within 2^31.
bool nudge_rect_usable(const core::DesktopRect& rect);
bool nudge_point_inside(const core::DesktopRect& rect, core::Point<std::int32_t> point);
// True when a ≠ b and both lie inside.
bool points_inside_rect(const core::DesktopRect& rect, core::Point<std::int32_t> a, core::Point<std::int32_t> b);

// 0: the pointer moved as asked; 1: it stood already at the target; 2: no judgement possible.
std::uint8_t classify_nudge_move(const core::DesktopRect& rect, core::Point<std::int32_t> before,
                                 core::Point<std::int32_t> after,
                                 std::optional<core::Point<std::int32_t>> expected, bool moved, bool valid);

// The first surface's nudge keys: the step state, the keys whose press started a nudge and the
// keys whose auto-repeats may step.
struct NativeNudgeKeys {
    NudgeStepState step;
    std::uint8_t pressed = 0;
    std::uint8_t repeatable = 0;
    friend bool operator==(const NativeNudgeKeys&, const NativeNudgeKeys&) = default;
};

// The key-state machine of the first surface for one message, with the move it asks for: a fresh
// key-down of a nudge key starts at one pixel, its auto-repeats grow the step while the key stays
// repeatable, a key-up releases it; a focus loss forgets the repeatable keys; paints,
// pointer moves and Shift keep the state; any other message starts the steps again. `allowed`
// says whether the surface may nudge now.
std::optional<core::Point<std::int32_t>> native_nudge_message(NativeNudgeKeys& state, const NativeInputEvent& event,
                                                              bool allowed);

}  // namespace brivanta::capture
