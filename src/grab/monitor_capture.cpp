#include "grab/monitor_capture.hpp"

#include <cmath>
#include <vector>

#include "core/time.hpp"
#include "platform/process_stats.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"

namespace brivanta::grab {

using core::Error;

const char* rotation_name(Rotation rotation) {
    switch (rotation) {
    case Rotation::Identity: return "Identity";
    case Rotation::R90: return "R90";
    case Rotation::R180: return "R180";
    case Rotation::R270: return "R270";
    }
    return "Identity";
}

std::uint32_t MonitorCapture::logical_width() const {
    return rotation == Rotation::R90 || rotation == Rotation::R270 ? height : width;
}

std::uint32_t MonitorCapture::logical_height() const {
    return rotation == Rotation::R90 || rotation == Rotation::R270 ? width : height;
}

std::optional<std::size_t> find_output_under_cursor(std::span<const core::DesktopRect> outputs, std::int32_t x,
                                                    std::int32_t y) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& rect = outputs[i];
        if (rect.x <= x && x < std::int64_t{rect.x} + rect.width && rect.y <= y &&
            y < std::int64_t{rect.y} + rect.height) {
            return i;
        }
    }
    return std::nullopt;
}

Result<MonitorCapture> capture_monitor_under_cursor() {
    const auto start = core::qpc_now();
    BRIVANTA_TRY(auto pointer, platform::cursor_position());
    BRIVANTA_TRY(auto monitors, platform::window_system().monitors());
    std::vector<core::DesktopRect> outputs;
    for (const auto& monitor : monitors) {
        outputs.push_back({monitor.rect.x, monitor.rect.y, static_cast<std::uint32_t>(std::max(monitor.rect.width, 0)),
                           static_cast<std::uint32_t>(std::max(monitor.rect.height, 0))});
    }
    const auto index = find_output_under_cursor(outputs, pointer.x, pointer.y);
    if (!index) return Error::untranslated(core::ErrorKind::not_found, "未找到鼠标所在的活动显示器");
    BRIVANTA_TRY(auto snapshot, platform::snapshot_screen_rect(monitors[*index].rect));
    MonitorCapture capture;
    capture.adapter = platform::display_adapter_description();
    capture.frame = {outputs[*index], std::shared_ptr<platform::ScreenSnapshot>(std::move(snapshot))};
    capture.width = outputs[*index].width;
    capture.height = outputs[*index].height;
    capture.capture_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return capture;
}

Result<DesktopRegionImage> read_back_monitor_region(const MonitorCapture& capture, const image::PixelRect& region) {
    // The capture keeps the stored (unturned) size; regions are given in the turned one.
    const MonitorFrame turned{{capture.frame.rect.x, capture.frame.rect.y, capture.logical_width(), capture.logical_height()},
                              capture.frame.snapshot, capture.rotation};
    return read_frame_region(turned, region);
}

MemoryMib process_memory_mib() {
    const auto memory = platform::process_memory();
    if (!memory) return {std::nan(""), std::nan("")};
    return {static_cast<double>(memory->working_set_bytes) / 1048576.0,
            static_cast<double>(memory->private_bytes) / 1048576.0};
}

}  // namespace brivanta::grab
