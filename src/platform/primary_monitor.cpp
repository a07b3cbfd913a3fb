#include "platform/primary_monitor.hpp"

#include "platform/window_system.hpp"

namespace brivanta::platform {

std::optional<PhysicalRect> primary_monitor_rect() {
    const auto monitors = window_system().monitors();
    if (!monitors || monitors->empty()) return std::nullopt;
    for (const auto& monitor : *monitors)
        if (monitor.primary) return monitor.rect;
    return monitors->front().rect;
}

}  // namespace brivanta::platform
