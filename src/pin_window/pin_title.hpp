#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/geometry.hpp"
#include "platform/types.hpp"

// The arithmetic of a pin's title strip (the small rounded label below or above a pin) and the
// title editor's text rules. The strip window itself is `pin_title_strip`.
namespace brivanta::pin_window {

// The title a new pin carries, which shows no strip.
inline constexpr std::string_view kDefaultPinTitle = "贴图";

// The title with surrounding white space removed; empty when that is empty or the default title.
std::string pin_title_text(std::string_view title);
// An edited title: every control character becomes a space, surrounding white space goes.
std::string normalize_pin_title(std::string_view title);

// The label's sizes at a scale in thousandths, for text measured at round(13 × scale) pixels.
struct PinTitleMetrics {
    std::int32_t font_px = 13;
    std::int32_t padding_x = 8, padding_y = 3;
    std::int32_t text_width = 1, text_height = 1;
    std::int32_t width = 17, height = 7;
    double radius = 6;
    std::int32_t border_width = 1;
    std::int32_t gap = 4;  // to the pin
};
std::int32_t pin_title_font_px(std::uint32_t scale);
PinTitleMetrics pin_title_metrics(std::uint32_t scale, double measured_width, double measured_height);

// Where a strip of `width` × `height` goes beside `pin` (screen pixels) within the work area:
// below (side 0) or above (side 1), moving to the other side when it does not fit there, centred
// and kept inside the work area when that is wide enough.
core::Point<std::int32_t> title_strip_position(const platform::PhysicalRect& pin, const platform::PhysicalRect& work,
                                               std::uint8_t side, std::int32_t gap, std::int32_t width,
                                               std::int32_t height);

}  // namespace brivanta::pin_window
