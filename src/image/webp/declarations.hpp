#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"

namespace brivanta::image {

// A byte range of the source the animation relied on when it was opened, with a CRC-32 of its
// bytes. The source is the caller's buffer, borrowed for the animation's lifetime; the check
// proves that what plays still is what was checked, also when the caller reuses the buffer.
struct WebpDeclarationDigest {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint32_t crc = 0;
    friend bool operator==(const WebpDeclarationDigest&, const WebpDeclarationDigest&) = default;
};

// The digest of `length` bytes at `offset` (inside the source, as the walk checked).
WebpDeclarationDigest digest_webp_range(std::span<const std::uint8_t> source, std::uint64_t offset,
                                        std::uint64_t length);

enum class WebpVerification : std::uint8_t { Same, Changed, Cancelled };

// Every range of the list still holds its recorded bytes; ranges are read 64 KiB at a time with
// a cancel check before each. (A borrowed buffer cannot change its length.)
WebpVerification verify_webp_declarations(std::span<const std::uint8_t> source,
                                          std::span<const WebpDeclarationDigest> digests,
                                          const core::CancelToken& cancel);

} // namespace brivanta::image
