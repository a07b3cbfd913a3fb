#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether a decoded QR text is one web link the browser may be given.
namespace brivanta::barcode {

// The link a QR text stands for: the text without surrounding Unicode white space when it starts
// with "https://" or "http://" (any letter case, kept as written) and holds more than the scheme,
// or "https://" before a text that starts with "www." and has a full stop after it. None for an
// empty text, other schemes, bare host names, and texts with inner white space or control
// characters.
std::optional<std::string> qr_text_as_url(std::string_view text);

// The text without surrounding white space and without a leading lower-case "https://" or
// "http://", for showing a service's base address.
std::string_view strip_http_scheme(std::string_view text);

}  // namespace brivanta::barcode
