#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The workspace check of QOI, farbfeld and DDS (BC1 to BC3 only): none for an input that is
// none of them; otherwise the header is read, the size checked against the decode limits, and
// the source, decoded bytes and decode workspace checked against the shared budget, before any
// decoder runs. `accounted_source` is the dispatcher's S. Allocates nothing.
core::Result<std::optional<FormatWorkspace>>
check_format_workspace_header(std::span<const std::uint8_t> bytes, std::uint64_t accounted_source,
                              const core::CancelToken& cancel);

} // namespace brivanta::image
