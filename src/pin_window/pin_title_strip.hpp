#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "platform/types.hpp"

// A pin's title strip: a rounded label in a window of its own, centred below (or above) the pin,
// that moves and fades with it and never takes input. The pin view owns one `PinTitleStrip` and
// hands it the style whenever the title, theme, opacity or scale may have changed; it moves the
// strip along whenever the pin moves.
namespace brivanta::pin_window {

inline constexpr std::string_view kPinTitleClass = "Brivanta.Pin.Title.v1";
inline constexpr std::string_view kPinTitleLiveProperty = "Brivanta.Pin.Title.Live";
inline constexpr std::string_view kPinTitleSideProperty = "Brivanta.Pin.Title.Side";
inline constexpr std::string_view kPinTitleGapProperty = "Brivanta.Pin.Title.Gap";

// What the strip should show.
struct PinTitleStyle {
    std::string text;
    std::uint32_t scale = 1000;  // thousandths
    std::uint32_t background = 0;
    std::uint32_t text_color = 0;
    std::uint32_t border_color = 0;
    std::uint8_t side = 0;  // 0 below, 1 above
    std::uint8_t alpha = 255;
    friend bool operator==(const PinTitleStyle&, const PinTitleStyle&) = default;
};

struct PinTitleStrip {
    bool created = false;
    platform::NativeWindow pin = 0;
    platform::NativeWindow strip = 0;
    std::optional<PinTitleStyle> applied;
    // The style whose showing failed last; it is not tried again.
    std::optional<PinTitleStyle> failed;
};

// Shows, updates or hides the strip; errors go to the error output as "贴图标题条：…" and leave
// the strip hidden.
void update_pin_title_strip(PinTitleStrip& strip, platform::NativeWindow pin, const std::optional<PinTitleStyle>& style);
core::Result<void> render_pin_title_strip(PinTitleStrip& strip, const PinTitleStyle& style);
// The strip's top-left for its size beside the pin; none when the pin's rectangle cannot be read.
std::optional<core::Point<std::int32_t>> place_pin_title_strip(platform::NativeWindow pin, platform::NativeWindow strip,
                                                               std::int32_t width, std::int32_t height);
// After the pin moved, was shown, hidden or minimised: the strip follows without being redrawn.
void follow_pin_title_strip(const PinTitleStrip& strip);
void hide_pin_title_strip(const PinTitleStrip& strip);
void destroy_pin_title_strip(PinTitleStrip& strip);

// Visible and not minimised.
bool pin_visible_for_title(platform::NativeWindow pin);
// The window's opacity, 255 without one or when it cannot be read.
std::uint8_t pin_window_alpha(platform::NativeWindow window);

}  // namespace brivanta::pin_window
