/*
 * Records a CRC-32 for chosen ranges of a byte buffer and later tells whether those ranges still
 * give the same checksums. Recording and checking share one slicing helper, so their results are
 * comparable; only the check hands it a cancel token. The check stops at the first range that is
 * out of bounds, cancelled or different.
 */
#include "image/webp/declarations.hpp"

#include <algorithm>

#include <zlib.h>

namespace brivanta::image {

namespace {

constexpr std::uint64_t kSlice = 65'536;

std::uint32_t crc_of(std::span<const std::uint8_t> bytes, const core::CancelToken* cancel, bool& cancelled) {
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint64_t at = 0; at < bytes.size(); at += kSlice) {
        if (cancel != nullptr && cancel->is_cancelled()) {
            cancelled = true;
            return 0;
        }
        // The last slice takes what is left: 70,000 bytes are read as 65,536 and then 4,464.
        const auto slice = bytes.subspan(static_cast<std::size_t>(at),
                                         static_cast<std::size_t>(std::min<std::uint64_t>(kSlice, bytes.size() - at)));
        crc = crc32(crc, slice.data(), static_cast<uInt>(slice.size()));
    }
    return static_cast<std::uint32_t>(crc);
}

} // namespace

WebpDeclarationDigest digest_webp_range(std::span<const std::uint8_t> source, std::uint64_t offset,
                                        std::uint64_t length) {
    bool cancelled = false;
    const auto bytes = source.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    return {offset, length, crc_of(bytes, nullptr, cancelled)};
}

WebpVerification verify_webp_declarations(std::span<const std::uint8_t> source,
                                          std::span<const WebpDeclarationDigest> digests,
                                          const core::CancelToken& cancel) {
    for (const WebpDeclarationDigest& digest : digests) {
        // Testing the offset first keeps the subtraction from wrapping; offset + length could
        // overflow for large values.
        if (digest.offset > source.size() || digest.length > source.size() - digest.offset)
            return WebpVerification::Changed;
        bool cancelled = false;
        const auto bytes = source.subspan(static_cast<std::size_t>(digest.offset),
                                          static_cast<std::size_t>(digest.length));
        const std::uint32_t crc = crc_of(bytes, &cancel, cancelled);
        // The flag is tested before the checksum because a cancelled run returns 0, which would
        // otherwise pass for a changed range.
        if (cancelled) return WebpVerification::Cancelled;
        if (crc != digest.crc) return WebpVerification::Changed;
    }
    return WebpVerification::Same;
}

} // namespace brivanta::image
