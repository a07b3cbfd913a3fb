#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "core/geometry.hpp"
#include "platform/types.hpp"

// Small routines of the capture session, its pointer handling and the recording overlay.
namespace brivanta::capture {

// Whether the foreground window (`platform::foreground_window()`, 0 when none) is `a` or `b`; no
// foreground window is never one of them.
bool foreground_is_one_of(platform::NativeWindow foreground, platform::NativeWindow a, platform::NativeWindow b);

// True at the first pair of screens, taken in step, whose place or size differ; lists of unequal
// length compare only up to the shorter one.
bool screen_layout_differs(std::span<const core::DesktopRect> frozen, std::span<const core::DesktopRect> monitors);

// The sum of the unsigned "stale_presents" values of the records; others add nothing.
std::uint64_t sum_stale_presents(std::span<const nlohmann::json> records);

// A drawing-overlay point on screen: (x × s + offset x, y × s + offset y) when everything is
// finite and s a positive normal number; none otherwise.
std::optional<core::PointF> map_overlay_point(core::PointF point, float scale, core::PointF offset);

// A logical window coordinate in physical pixels: round(v × scale), NaN as 0, kept within the
// 32-bit signed range.
std::int32_t logical_to_physical(float value, float scale);

// The movement a pin drag needs before it moves the pin: ceil(3 × scale) physical pixels.
std::int32_t pin_drag_threshold(float scale);

// The detected redaction region a press hits, the last (topmost) first; edges count as inside.
// Nothing for a point or scale that is not finite.
std::optional<std::size_t> smart_redaction_region_at(std::span<const core::RectF> regions, core::PointF point,
                                                     float scale);

}  // namespace brivanta::capture
