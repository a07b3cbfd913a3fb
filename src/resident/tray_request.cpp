/*
 * Turns the bytes of a pin request, which are a kind, a line feed and one argument, into a
 * TrayRequest, or refuses them as a whole.
 */
#include "resident/tray_request.hpp"

#include <filesystem>
#include <string_view>

#include "core/json/utf8.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::resident {

std::optional<TrayRequest> parse_tray_request(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!core::json::is_valid_utf8(text)) return std::nullopt;
    const auto split = text.find('\n');
    if (split == std::string_view::npos) return std::nullopt;
    const auto kind = text.substr(0, split);
    const auto argument = text.substr(split + 1);
    // The split was at the first line feed, so a second one is still in the argument:
    // "pin-file\n/a\n/b" is refused here.
    if (argument.empty() || argument.find('\0') != std::string_view::npos || argument.find('\n') != std::string_view::npos) {
        return std::nullopt;
    }
    if (kind == "pin-record") {
        if (!pin::check_pin_id(argument)) return std::nullopt;
        return TrayRequest{TrayRequest::Kind::pin_record, std::string(argument)};
    }
    if (kind != "pin-file" && kind != "pin-edit-file") return std::nullopt;
    // A relative path would be resolved against this process's working directory, not the
    // sender's, so "pin-file\na.png" is refused while "pin-file\n/tmp/a.png" passes.
    if (!std::filesystem::path(argument).is_absolute()) return std::nullopt;
    return TrayRequest{kind == "pin-file" ? TrayRequest::Kind::pin_file : TrayRequest::Kind::pin_edit_file,
                       std::string(argument)};
}

}  // namespace brivanta::resident
