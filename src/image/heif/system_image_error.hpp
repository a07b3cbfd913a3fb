#pragma once

#include <cstdint>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

// The HEIF/AVIF route reports every failure as a `core::Error` whose `detail()` is one of these
// kinds; the HDR fallback is the only caller that branches on them.
enum class SystemImageErrorKind : std::uint8_t {
    Unavailable = 1, // the decoder library or one of its codecs is missing
    Unsupported,     // a structure or encoding outside what is accepted
    InvalidData,     // malformed data
    Message,         // a budget or limit refusal
    Failed,          // the decoder library failed for another reason
    Canceled,
};

SystemImageErrorKind system_image_error_kind(const core::Error& error);

core::Error system_image_error(SystemImageErrorKind kind, core::BilingualText text);
core::Error invalid_system_image(core::BilingualText text);
core::Error unsupported_system_image(core::BilingualText text);
core::Error system_image_message(core::BilingualText text);

// "System image exceeds the dimension, output, or 256 MiB visible-buffer budget".
core::Error system_image_budget_error();
// "System image reading canceled".
core::Error system_image_cancelled();

// The cancel probe of every step of the route.
core::Result<void> check_system_cancel(const core::CancelToken& cancel);

// The error of a failing libheif call: its code chooses the kind, and the text is the kind's
// text followed by " (libheif error <code>.<subcode>)" where the kind has a fixed text.
core::Error system_image_error_from_libheif(int code, int subcode);

} // namespace brivanta::image
