/*
 * Turns a pin request into its two outgoing forms, the mailbox text and the command line
 * arguments.
 */
#include "mailbox/tray_request.hpp"

#include <string_view>

namespace brivanta::mailbox {

std::vector<std::uint8_t> encode_tray_request(const TrayRequest& request) {
    // Indexed by the value of `Kind`, so the order must match the enum: `pin_record` is 1 and
    // picks "pin-record".
    static constexpr std::string_view kKinds[] = {"pin-file", "pin-record", "pin-edit-file"};
    const auto text = std::string(kKinds[static_cast<std::size_t>(request.kind)]) + "\n" + request.argument;
    return {text.begin(), text.end()};
}

std::vector<std::string> tray_request_arguments(const TrayRequest& request) {
    switch (request.kind) {
        case TrayRequest::Kind::pin_file: return {"--pin-file", request.argument};
        case TrayRequest::Kind::pin_record: return {"--pin-record", request.argument};
        case TrayRequest::Kind::pin_edit_file: return {"--pin-edit-file", request.argument};
    }
    // Reached only by a value outside the enum.
    return {};
}

}  // namespace brivanta::mailbox
