/*
 * Writes a closed pin's state as key=value text and reads it back in two grades of strictness. The
 * lenient read parses each value into its own type first and brings it into range afterwards, so a
 * value the type cannot hold fails while one merely out of range is adjusted. The strict check
 * goes over the same text again and compares the raw adjustment values with the already adjusted
 * state. Both work on lines split by the core helper and share the small parsers here, which
 * report failures as workspace faults.
 */
#include "pin/closed_pins/closed_pin_state.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/key_value_lines.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

using Line = core::KeyValueLine;

// Searching from the back is what makes the last of several equal keys win.
std::optional<std::string_view> last_value(const std::vector<Line>& lines, std::string_view key) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->key == key) return it->value;
    }
    return std::nullopt;
}

core::Error parse_error(std::string_view key, std::string_view what, std::string_view value) {
    return workspace_fault(fmt::format("贴图记录字段 {} 不是{}：{}", key, what, value));
}

core::Result<std::string_view> required(const std::vector<Line>& lines, std::string_view key) {
    auto value = last_value(lines, key);
    if (!value) return std::unexpected(workspace_fault("贴图记录字段缺失"));
    return *value;
}

// std::from_chars takes no leading plus, so one is stripped first: "+5" gives 5, while "++5" still
// starts with a plus and is refused. The number must use up the whole text, so "12a" fails, and a
// value too large for T fails instead of wrapping: "300" is no std::uint8_t.
template <class T>
core::Result<T> parse_integer(std::string_view key, std::string_view value) {
    std::string_view digits = value;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    T number{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || digits[0] == '+' || error != std::errc{} || end != digits.data() + digits.size())
        return std::unexpected(parse_error(key, "整数", value));
    return number;
}

// Follows the same rules as parse_integer. std::from_chars also accepts "inf" and "nan" here, so
// callers that need a finite number must check for it themselves.
core::Result<float> parse_float(std::string_view key, std::string_view value) {
    std::string_view digits = value;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    float number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || digits[0] == '+' || error != std::errc{} || end != digits.data() + digits.size())
        return std::unexpected(parse_error(key, "数字", value));
    return number;
}

core::Result<bool> parse_flag(std::string_view key, std::string_view value) {
    if (value == "true") return true;
    if (value == "false") return false;
    return std::unexpected(parse_error(key, "true 或 false", value));
}

template <class T>
core::Result<T> required_integer(const std::vector<Line>& lines, std::string_view key) {
    BRIVANTA_TRY(const auto value, required(lines, key));
    return parse_integer<T>(key, value);
}

core::Result<bool> required_flag(const std::vector<Line>& lines, std::string_view key) {
    BRIVANTA_TRY(const auto value, required(lines, key));
    return parse_flag(key, value);
}

core::Result<float> required_zoom(const std::vector<Line>& lines, std::string_view key) {
    BRIVANTA_TRY(const auto value, required(lines, key));
    BRIVANTA_TRY(const float zoom, parse_float(key, value));
    // This has to come before the clamp in parse_closed_pin_state: clamping would turn infinity
    // into 8 and a negative zoom into 0.0001, and NaN would pass through unchanged.
    if (!std::isfinite(zoom) || zoom <= 0) return std::unexpected(workspace_fault("贴图缩放记录无效"));
    return zoom;
}

// Without a precision, std::to_chars writes the shortest digits that read back as the same float,
// so saving and parsing a zoom in range does not alter it. The fallback "0" is a value
// required_zoom refuses.
std::string fixed_float(float value) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return error == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

constexpr std::string_view flag(bool value) { return value ? "true" : "false"; }

constexpr std::array<std::string_view, 6> kAdjustmentKeys{"turns", "flipX", "flipY", "grayscale", "invert", "brightness"};

}  // namespace

// The key names must stay the same as those parse_closed_pin_state asks for. The store may append
// one more line to this text, so it has to end with a line feed.
std::string format_closed_pin_state(const ClosedPinState& closed) {
    const WireState& s = closed.state;
    return fmt::format(
        "version=1\nx={}\ny={}\nzoom={}\nopacity={}\nlocked={}\ntopmost={}\nshowDropShadow={}\nthumbnail={}\n"
        "normalZoom={}\nturns={}\nflipX={}\nflipY={}\ngrayscale={}\ninvert={}\nbrightness={}\n",
        closed.x, closed.y, fixed_float(s.zoom), s.opacity, flag(s.locked), flag(s.topmost), flag(s.show_drop_shadow),
        flag(s.thumbnail), fixed_float(s.normal_zoom), s.turns, flag(s.flip_x), flag(s.flip_y), flag(s.grayscale),
        flag(s.invert), s.brightness);
}

std::optional<std::string_view> closed_pin_state_value(std::string_view text, std::string_view key) {
    return last_value(core::key_value_lines(text), key);
}

core::Result<ClosedPinState> parse_closed_pin_state(std::string_view text) {
    const auto lines = core::key_value_lines(text);
    BRIVANTA_TRY(const auto version, required(lines, "version"));
    if (version != "1") return std::unexpected(workspace_fault("不支持的贴图记录版本"));
    ClosedPinState closed;
    WireState& s = closed.state;
    // Values that need range correction go into locals first and reach the state only once every
    // field has parsed.
    BRIVANTA_TRY(const float zoom, required_zoom(lines, "zoom"));
    BRIVANTA_TRY(const float normal_zoom, required_zoom(lines, "normalZoom"));
    BRIVANTA_TRY(const std::uint8_t opacity, required_integer<std::uint8_t>(lines, "opacity"));
    BRIVANTA_TRY(s.locked, required_flag(lines, "locked"));
    BRIVANTA_TRY(s.topmost, required_flag(lines, "topmost"));
    // The only optional field: a record without this line keeps the default from WireState, but a
    // line that is present must still hold a valid flag.
    if (const auto shadow = last_value(lines, "showDropShadow")) {
        BRIVANTA_TRY(s.show_drop_shadow, parse_flag("showDropShadow", *shadow));
    }
    BRIVANTA_TRY(s.thumbnail, required_flag(lines, "thumbnail"));
    BRIVANTA_TRY(const std::uint8_t turns, required_integer<std::uint8_t>(lines, "turns"));
    BRIVANTA_TRY(s.flip_x, required_flag(lines, "flipX"));
    BRIVANTA_TRY(s.flip_y, required_flag(lines, "flipY"));
    BRIVANTA_TRY(s.grayscale, required_flag(lines, "grayscale"));
    BRIVANTA_TRY(s.invert, required_flag(lines, "invert"));
    BRIVANTA_TRY(const std::int16_t brightness, required_integer<std::int16_t>(lines, "brightness"));
    BRIVANTA_TRY(closed.x, required_integer<std::int32_t>(lines, "x"));
    BRIVANTA_TRY(closed.y, required_integer<std::int32_t>(lines, "y"));
    // Examples of the correction: opacity 10 becomes 26, turns 5 becomes 1 and brightness 150
    // becomes 100. Opacity 300 never gets here, because it does not fit its type.
    s.zoom = std::clamp(zoom, 0.0001f, 8.0f);
    s.normal_zoom = std::clamp(normal_zoom, 0.0001f, 8.0f);
    s.opacity = std::max<std::uint8_t>(opacity, 26);
    s.turns = static_cast<std::uint8_t>(turns % 4);
    s.brightness = std::clamp<std::int16_t>(brightness, -100, 100);
    return closed;
}

core::Result<void> check_original_adjustment_lines(std::string_view text, const WireAdjustments& parsed) {
    const auto lines = core::key_value_lines(text);
    for (const auto key : kAdjustmentKeys) {
        // Duplicates are ruled out first because the reads below take the last line and would
        // silently hide an earlier, different value.
        const auto count = std::ranges::count(lines, key, &Line::key);
        if (count > 1) return std::unexpected(workspace_fault("图像处理历史的原始参数字段重复"));
    }
    for (const auto key : kAdjustmentKeys) {
        if (!last_value(lines, key)) return std::unexpected(workspace_fault("图像处理历史的原始参数字段缺失"));
    }
    WireAdjustments strict;
    BRIVANTA_TRY(strict.turns, required_integer<std::uint8_t>(lines, "turns"));
    BRIVANTA_TRY(strict.flip_x, required_flag(lines, "flipX"));
    BRIVANTA_TRY(strict.flip_y, required_flag(lines, "flipY"));
    BRIVANTA_TRY(strict.grayscale, required_flag(lines, "grayscale"));
    BRIVANTA_TRY(strict.invert, required_flag(lines, "invert"));
    BRIVANTA_TRY(strict.brightness, required_integer<std::int16_t>(lines, "brightness"));
    // The raw numbers are compared without correction. With "turns=5" the lenient read yields 1,
    // but here 5 is above 3 and fails; "brightness=150" fails in the same way although the parsed
    // state holds a valid 100.
    if (strict.turns > 3 || strict.brightness < -100 || strict.brightness > 100 || strict != parsed)
        return std::unexpected(workspace_fault("图像处理历史的原始参数越界或与当前状态不一致"));
    return {};
}

}  // namespace brivanta::pin
