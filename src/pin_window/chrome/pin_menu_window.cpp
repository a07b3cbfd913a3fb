/*
 * Turns a first-frame timeout report into a line of JSON, and cuts a rounded rectangle into
 * stacked strips that together form its region. Both functions work from their arguments alone, so
 * they need no live window and no order of calls.
 */
#include "pin_window/chrome/pin_menu_window.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace brivanta::pin_window {

std::string describe_pin_menu_timeout(const PinMenuTimeoutReport& r) {
    const auto rect = [](const core::DesktopRect& d) {
        return nlohmann::ordered_json::array({d.x, d.y, d.width, d.height});
    };
    const PresentedFrameFacts& f = r.frame;
    nlohmann::ordered_json line;
    line["phase"] = "pin_menu_first_frame_timeout";
    line["hwnd"] = r.window;
    line["generation"] = r.generation;
    line["current_generation"] = r.current_generation;
    line["requested_visible"] = r.requested_visible;
    line["previous_serial"] = f.recorded_serial;
    line["serial"] = f.serial;
    line["packed_present_size"] = f.packed_size;
    // The high half comes first, then the low half: 0x014000F0 is written as [320, 240].
    line["present_size"] = {f.packed_size >> 16 & 0xFFFF, f.packed_size & 0xFFFF};
    line["scale_factor"] = f.scale;
    line["viewport_physical"] = {f.viewport_width * f.scale, f.viewport_height * f.scale};
    line["client_valid"] = f.client.has_value();
    line["client_rect"] = f.client ? nlohmann::ordered_json::array({0, 0, f.client->width, f.client->height})
                                   : nlohmann::ordered_json::array({0, 0, 0, 0});
    line["actual_rect"] = rect(f.window_rect.value_or(core::DesktopRect{}));
    line["expected_rect"] = rect(f.target);
    return line.dump();
}

std::vector<PinMenuPhysicalRect> rounded_region_rects(const PinMenuPhysicalRect& rect, std::int32_t diameter) {
    std::vector<PinMenuPhysicalRect> rows;
    if (rect.width <= 0 || rect.height <= 0) return rows;
    // Capping at half the shorter side keeps opposite corners from crossing. A negative diameter
    // becomes radius 0 and gives back the plain rectangle.
    const double radius = std::clamp(diameter / 2.0, 0.0, std::min(rect.width, rect.height) / 2.0);
    const auto corner_rows = static_cast<std::int32_t>(std::ceil(radius));
    if (corner_rows == 0) return {rect};
    // The inset of a row at the ellipse of the corner, measured at the row's middle.
    const auto inset = [&](std::int32_t row) {
        // With diameter 8 the radius is 4, and row 0 has dy 3.5: 4 - sqrt(16 - 12.25) is about
        // 2.06, so the inset is 2. Row 1 gives 1, row 2 gives 0.
        const double dy = radius - (row + 0.5);
        if (dy <= 0) return 0;
        return static_cast<std::int32_t>(std::lround(radius - std::sqrt(std::max(radius * radius - dy * dy, 0.0))));
    };
    for (std::int32_t row = 0; row < corner_rows; ++row) {
        const std::int32_t in = inset(row);
        rows.push_back({rect.x + in, rect.y + row, rect.width - 2 * in, 1});
    }
    if (rect.height > 2 * corner_rows) {
        rows.push_back({rect.x, rect.y + corner_rows, rect.width, rect.height - 2 * corner_rows});
    }
    // The max keeps a row from being emitted twice when the rounded-up corners meet: height 5 with
    // radius 2.5 has corner_rows 3, so the bottom part starts at row 3, not 2.
    for (std::int32_t row = std::max(corner_rows, rect.height - corner_rows); row < rect.height; ++row) {
        const std::int32_t in = inset(rect.height - 1 - row);
        rows.push_back({rect.x + in, rect.y + row, rect.width - 2 * in, 1});
    }
    return rows;
}

}  // namespace brivanta::pin_window
