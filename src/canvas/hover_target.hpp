#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "image/pixel_rect.hpp"

// What the hover before an area is chosen depends on: whether probing what lies under the pointer
// is usable at all, when control detection wakes next, and the QR auto-scan's step.
namespace brivanta::canvas {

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
