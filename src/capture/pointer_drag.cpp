#include "capture/pointer_drag.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "capture/session_routines.hpp"

namespace brivanta::capture {

void release_pointer_if_held(platform::NativeWindow own, PointerCapture& capture) {
    if (own != 0 && capture.holder() == own) capture.release();
}

std::optional<core::Point<std::int32_t>> client_to_screen_point(core::PointF logical, float scale,
                                                                core::Point<std::int32_t> client_origin) {
    const std::int64_t x = std::int64_t{logical_to_physical(logical.x, scale)} + client_origin.x;
    const std::int64_t y = std::int64_t{logical_to_physical(logical.y, scale)} + client_origin.y;
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min(), kMax = std::numeric_limits<std::int32_t>::max();
    if (x < kMin || x > kMax || y < kMin || y > kMax) return std::nullopt;
    return core::Point<std::int32_t>{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

std::optional<PinDragStart> begin_pin_window_drag(const PinDragRequest& request, PointerCapture& capture) {
    if (request.blocked || (request.restricted && request.kind != kPinDragKindRestricted)) return std::nullopt;
    const auto rect = request.kept_rect ? request.kept_rect : request.window_rect;
    if (!rect) return std::nullopt;
    const auto press = client_to_screen_point(request.press, request.scale, request.client_origin);
    if (!press) return std::nullopt;
    if (!capture.take(request.window) || capture.holder() != request.window) return std::nullopt;
    PinDragStart start;
    start.press_screen = *press;
    start.window_origin = {rect->x, rect->y};
    start.width = static_cast<std::uint32_t>(std::max(rect->width, 1));
    start.height = static_cast<std::uint32_t>(std::max(rect->height, 1));
    start.threshold = pin_drag_threshold(request.scale);
    start.kind = request.kind;
    start.flag = request.flag;
    return start;
}

SmartRedactionDrag begin_smart_redaction_press(const SmartRedactionPress& press, PointerCapture& capture) {
    SmartRedactionDrag drag;
    if (press.image_width != 0 && press.image_height != 0) {
        drag.region = smart_redaction_region_at(press.regions, press.point, press.scale);
    }
    drag.press = press.point;
    drag.current = press.point;
    drag.threshold = 4.0f * press.scale;
    if (drag.region || press.capture_anyway) {
        drag.dragging = true;
        // The drag goes on without the pointer: its moves still arrive while the pointer is over
        // the window, and the button-up ends it either way.
        (void)capture.take(press.window);
    }
    return drag;
}

SmartRedactionTrack track_smart_redaction_drag(SmartRedactionDrag& drag, core::PointF point, bool left_down,
                                               bool view_ready, platform::NativeWindow own, PointerCapture& capture) {
    if (!drag.dragging) return SmartRedactionTrack::Idle;
    if (!left_down || !view_ready) {
        drag.dragging = false;
        release_pointer_if_held(own, capture);
        return SmartRedactionTrack::Ended;
    }
    drag.current = point;
    const float distance = std::hypot(point.x - drag.press.x, point.y - drag.press.y);
    if (distance > 0 && distance >= drag.threshold) drag.moved = true;
    return SmartRedactionTrack::Tracking;
}

}  // namespace brivanta::capture
