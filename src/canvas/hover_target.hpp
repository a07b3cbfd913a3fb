#pragma once

#include <chrono>
#include <optional>

#include "canvas/capture_canvas.hpp"

// What a click would select before an area is chosen, decided once per frame from the view's
// state: the screen the view proposes, else what control detection finds under the pointer.
namespace brivanta::canvas {

struct HoverInput {
    std::optional<image::PixelRect> pending_area{};  // the screen rectangle the view proposes
    bool view_transform = false;
    bool pin_editing = false;
    bool editor_idle = true;
    bool ocr_result_shown = false;
    bool has_selection = false;
    bool text_edit = false;
    bool area_assist = false;
    // The target control detection reports at the pointer (window, window control or UI control).
    std::optional<HoverTarget> detected{};
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
};

struct HoverDecision {
    std::optional<HoverTarget> target;
    bool reset_control_hover = false;  // the view resets control detection's hover state
    bool ask_detection = false;        // control detection is asked for the target at the pointer
};

HoverDecision decide_hover_target(const HoverInput& input);

// What decides whether the view probes what lies under the pointer at all.
struct HoverUsableFacts {
    bool busy = false;              // a drag, recognition, popup, pending refresh or text edit
    bool text_result = false;       // a text result is installed
    bool menu_open = false;
    bool has_selection = false;
    bool objects_selected = false;  // the annotation editor has selected objects
    bool pending_idle = true;       // the view's pending state is idle
    bool pin_editing = false;
    bool view_transform = false;    // the image editor's stored view transform
    bool probing = false;           // hover probing is switched on
    std::size_t candidates = 0;     // the hover candidate list's length
};
// True only before an area exists in a plain capture with nothing else going on, while hover
// probing is on with candidates to probe.
bool hover_target_usable(const HoverUsableFacts& facts);

// The modifier keys of a modifier change.
struct ModifierKeys {
    bool control = false, alt = false, shift = false, platform = false, function = false;
};

// The view's hover state that the modifier keys act on.
struct HoverModifierState {
    bool deadline = false;           // a hover deadline is set
    bool deadline_modifier = false;  // the deadline saw a modifier key
    std::uint8_t hover_state = 0;    // 4: a command modifier stopped hover probing
    bool hold = false;               // the hover is held
    bool probe_job = false;          // a hover probe job is pending
};
// Any modifier marks the deadline; a command modifier (not Shift) stops probing (state 4) and
// releases the hold; the pending probe job is dropped unless a hold keeps it.
void on_hover_modifiers(HoverModifierState& state, const ModifierKeys& keys);

// The control-detection hover state's two timestamps: when the hover began and its last change.
struct ControlHoverTimes {
    std::chrono::steady_clock::time_point first;
    std::chrono::steady_clock::time_point second;
};

// When the window next wakes control detection: the earliest of the last probe + 1 s and, while a
// hover state exists, the earlier of its first timestamp + 100 ms and its second + 32 ms; none
// when neither is given.
std::optional<std::chrono::steady_clock::time_point> control_probe_next_deadline(
    std::optional<std::chrono::steady_clock::time_point> probe, const std::optional<ControlHoverTimes>& hover);

// The QR auto-scan's step for the selection drawn this frame: a selection wider and taller than
// 20 pixels and of at most 9,000,000 pixels that is not the scanned area starts a scan over it
// (the state reset to it); one outside those limits clears an existing scan state.
enum class QrScanStep : std::uint8_t { keep, start, clear };
QrScanStep qr_auto_scan_step(const image::PixelRect& selection, const std::optional<image::PixelRect>& scanned,
                             bool state_exists);

}  // namespace brivanta::canvas
