/*
 * Parses the standby's arguments: two fixed positions first, then a loop over the rest. The first
 * failure returns at once, and a word the loop does not know is passed over without an error.
 */
#include "settings_window/tray_popup_standby_options.hpp"

#include <limits>
#include <string_view>

#include "core/decimal_text.hpp"

namespace brivanta::settings_window {
namespace {

std::optional<std::int32_t> parse_coordinate(std::string_view text) {
    const auto value = core::parse_signed_decimal(text);
    // The range is checked on the parsed value before the cast, so 2147483648 is refused instead
    // of wrapping to a negative coordinate.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<PopupAnchor> parse_anchor(std::string_view text) {
    // Splits at the first comma: "12,-5" gives x = 12 and y = -5, while a second comma stays in
    // the text of y.
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = parse_coordinate(text.substr(0, comma));
    const auto y = parse_coordinate(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return PopupAnchor{*x, *y};
}

// The standby's messages are Chinese only: its owner is a benchmark, not a person.
core::Error invalid(std::string message) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(message)); }

}  // namespace

core::Result<TrayPopupStandbyOptions> parse_tray_popup_standby_options(std::span<const std::string> args) {
    TrayPopupStandbyOptions options;
    const auto window = args.size() > 0 ? core::parse_unsigned_decimal(args[0]) : std::nullopt;
    if (!window) return invalid("弹层待命缺少属主窗口");
    options.owner_window = *window;
    const auto pid = args.size() > 1 ? core::parse_unsigned_decimal(args[1]) : std::nullopt;
    if (!pid || *pid > std::numeric_limits<std::uint32_t>::max()) return invalid("弹层待命缺少属主进程号");
    options.owner_pid = static_cast<std::uint32_t>(*pid);
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--exit-after-present") options.exit_after_present = true;
        if (args[i] != "--prewarm") continue;
        options.prewarm = i + 1 < args.size() ? parse_anchor(args[i + 1]) : std::nullopt;
        if (!options.prewarm) return invalid("预热缺少锚点");
        // Steps over the anchor's text so that it is not looked at as an option. When --prewarm is
        // repeated, the last anchor stays.
        ++i;
    }
    return options;
}

}  // namespace brivanta::settings_window
