#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pin request a window hands the resident through its mailbox: pin a file, reopen a stored pin
// record, edit a file as a pin. The text is "kind\nargument" in UTF-8; the resident checks it.
namespace brivanta::mailbox {

inline constexpr std::uint32_t kPinRequestTag = 0x4C4D5051;  // "LMPQ"

struct TrayRequest {
    enum class Kind : std::uint8_t { pin_file, pin_record, pin_edit_file };
    Kind kind = Kind::pin_file;
    std::string argument;  // an absolute path, or a record id
    friend bool operator==(const TrayRequest&, const TrayRequest&) = default;
};

std::vector<std::uint8_t> encode_tray_request(const TrayRequest& request);
// The `lumetra-studio` arguments: `--pin-file`, `--pin-record` or `--pin-edit-file` and the argument.
std::vector<std::string> tray_request_arguments(const TrayRequest& request);

}  // namespace brivanta::mailbox
