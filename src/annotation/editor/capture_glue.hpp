#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "annotation/editor/edit_geometry.hpp"
#include "annotation/key_commands.hpp"

namespace brivanta::annotation {

// The toolkit-free half of the capture window's pointer glue: mapping window points to the
// document, the hit tolerance, the double-click records, the area's key step and the editor
// predicates the first surface and pointer nudging share with the capture view.

// Pointer events carry the same five modifier flags as keystrokes.
using PointerModifiers = KeyModifiers;

// A window position (logical points) in document pixels: (p × scale − origin) ÷ image scale,
// with the image drawn at `origin` (device pixels) and `image_scale` device pixels per image
// pixel.
Point window_to_document_point(Point window, float window_scale, Point origin, float image_scale);

// 6 window points in document pixels; 6 when either scale is not finite and positive.
float editor_hit_tolerance(float window_scale, float image_scale);

// A press armed for double-click detection, with the system's double-click time and rectangle
// as they were when it was armed.
struct ClickArm {
    std::chrono::steady_clock::time_point time;
    std::chrono::nanoseconds double_click_time{0};
    PixelPoint pixel;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool cancelled = false;
    bool moved = false;
};

ClickArm arm_double_click(std::chrono::steady_clock::time_point time,
                          std::chrono::milliseconds double_click_time, PixelPoint pixel,
                          std::int32_t width, std::int32_t height);

// 2 when the press follows `previous` within its time and rectangle, else 1 (after a cancelled
// arm, or when the window system counted 2 itself), else the window system's count; 0 stays 0.
std::uint64_t previous_click_count(const std::optional<ClickArm>& previous,
                                   std::chrono::steady_clock::time_point time, PixelPoint pixel,
                                   std::uint64_t event_count, bool arm_cancelled);

// The area's key step: moves the area by (dx, dy) inside the canvas while the Edit tool is idle
// with nothing selected; true whenever those conditions held.
bool nudge_capture_area(AnnotationEditor& editor, std::int32_t dx, std::int32_t dy,
                        const PointerModifiers& modifiers, bool allowed, bool busy_a, bool busy_b);

// The finish command of the point-by-point gestures (a pin's annotation host): nothing unless
// `allowed` and a gesture runs; a polyline is committed as one history step (refused, changing
// nothing, while input is busy), any other gesture ends without a commit.
enum class PointGestureFinish : std::uint8_t { Nothing = 0, Ended = 1, Committed = 2, Refused = 3 };
PointGestureFinish finish_point_gesture(AnnotationEditor& editor, bool allowed, bool input_busy);

// Flag set and none of Ctrl, Alt, Shift and Win held.
bool modifiers_clear(bool flag, const PointerModifiers& modifiers);

// The caller's five readiness and busy flags of the shared predicates.
struct CallerFlags {
    bool f1 = false;
    bool f2 = false;
    bool f3 = false;
    bool f4 = false;
    bool f5 = false;
};

// A new area is being drawn where none existed.
bool editor_drawing_new_area(const AnnotationEditor& editor, const CallerFlags& flags);
// The editor leaves the area to selection assists (area inside the canvas, idle, nothing selected).
bool editor_selection_assist(const AnnotationEditor& editor, const CallerFlags& flags);
// The existing area is being moved or resized; `pointer` is the current pixel.
bool editor_area_being_changed(const AnnotationEditor& editor, const CallerFlags& flags,
                               PixelPoint pointer);
// No area yet and nothing going on.
bool editor_without_area(const AnnotationEditor& editor, const CallerFlags& flags);

// The first surface's handed-over area record.
struct FirstSurfaceRecord {
    bool ready = false;
    std::uint64_t value = 0;
    std::optional<EditorRect> rect;
    std::optional<EditorRect> copy;
};
// The record still describes the editor.
bool first_surface_record_current(const AnnotationEditor& editor, const CallerFlags& flags,
                                  const FirstSurfaceRecord& record);

} // namespace brivanta::annotation
