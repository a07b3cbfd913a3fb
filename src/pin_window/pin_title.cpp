/*
 * Turns a pin's title, scale and rectangles into the label's text, sizes and screen position,
 * working on plain values only. The font size comes first: a caller measures its text at
 * pin_title_font_px and hands the result to pin_title_metrics, whose width, height and gap then
 * serve title_strip_position. The two text functions share the same trimming, one for showing a
 * title and one for cleaning an edited one.
 */
#include "pin_window/pin_title.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::pin_window {
namespace {

// Only ASCII white space counts, so no byte of a multi-byte UTF-8 character can match and trimming
// never cuts a character in half.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::int32_t scaled(double value, double s) { return static_cast<std::int32_t>(std::lround(value * s)); }

std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::string pin_title_text(std::string_view title) {
    const std::string_view text = trimmed(title);
    if (text.empty() || text == kDefaultPinTitle) return {};
    return std::string(text);
}

std::string normalize_pin_title(std::string_view title) {
    std::string out;
    out.reserve(title.size());
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto c = static_cast<unsigned char>(title[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < title.size() && static_cast<unsigned char>(title[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(title[i + 1]) <= 0x9F) {
            // The C1 controls U+0080..U+009F, two bytes in UTF-8.
            out += ' ';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return std::string(trimmed(out));
}

std::int32_t pin_title_font_px(std::uint32_t scale) { return std::max(1, scaled(13, scale / 1000.0)); }

PinTitleMetrics pin_title_metrics(std::uint32_t scale, double measured_width, double measured_height) {
    const double s = scale / 1000.0;
    PinTitleMetrics m;
    m.font_px = pin_title_font_px(scale);
    m.padding_x = scaled(8, s);
    m.padding_y = scaled(3, s);
    const std::int32_t max_width = scaled(360, s);
    const std::int32_t text_limit = std::max(1, max_width - 2 * m.padding_x);
    // A measurement that is not finite becomes 1, since NaN would pass through the clamp and its
    // conversion to an integer is undefined. At scale 1000 the text limit is 360 - 16 = 344, so a
    // measured 57.3 gives 58 and a label 74 wide.
    const double width = std::isfinite(measured_width) ? std::ceil(measured_width) : 1.0;
    m.text_width = static_cast<std::int32_t>(std::clamp(width, 1.0, static_cast<double>(text_limit)));
    const double height = std::isfinite(measured_height) ? std::ceil(measured_height) : 1.0;
    m.text_height = static_cast<std::int32_t>(std::clamp(height, 1.0, 4096.0));
    m.width = 2 * m.padding_x + m.text_width;
    m.height = 2 * m.padding_y + m.text_height;
    m.radius = std::min({6.0 * s, m.width / 2.0, m.height / 2.0});
    m.border_width = std::max(1, scaled(1, s));
    m.gap = std::max(0, scaled(4, s));
    return m;
}

core::Point<std::int32_t> title_strip_position(const platform::PhysicalRect& pin, const platform::PhysicalRect& work,
                                               std::uint8_t side, std::int32_t gap, std::int32_t width,
                                               std::int32_t height) {
    // The sums are made in 64 bits so that coordinates near the 32-bit limits do not overflow; the
    // result is saturated at the end.
    const std::int64_t g = std::max(gap, 0);
    const std::int64_t pin_top = pin.y, pin_bottom = std::int64_t{pin.y} + pin.height;
    const std::int64_t work_top = work.y, work_bottom = std::int64_t{work.y} + std::max(work.height, 1);
    const std::int64_t below = pin_bottom + g;
    const std::int64_t above = pin_top - g - height;
    const bool below_fits = below >= work_top && below + height <= work_bottom;
    const bool above_fails = above < work_top || pin_top - g > work_bottom;
    std::int64_t y = 0;
    // When neither side fits, the requested one is kept: side 1 gives up above only if below fits,
    // and side 0 gives up below only if above fits.
    if (side == 1) {
        y = above_fails && below_fits ? below : above;
    } else {
        y = below_fits || above_fails ? below : above;
    }
    // A pin 100 wide with a strip 103 wide gives -3, so the strip starts 2 pixels left of the pin.
    const std::int64_t difference = std::int64_t{pin.width} - width;
    // Rounded toward minus infinity.
    std::int64_t x = pin.x + (difference >= 0 ? difference / 2 : -((-difference + 1) / 2));
    const std::int64_t work_width = std::max(work.width, 1);
    // The clamp needs a lower bound that is not above the upper one, so a strip wider than the
    // work area just stays centred on the pin.
    if (work_width >= width) x = std::clamp<std::int64_t>(x, work.x, std::int64_t{work.x} + work_width - width);
    return {saturate(x), saturate(y)};
}

} // namespace brivanta::pin_window
