/*
 * Checks that an icon entry's payload has the expected outer form, then sends it through
 * decode_image_source with its kind attached. The four public functions are thin fronts over
 * decode_payload; they differ just in the pair of payload kind and budget mode they pass. A
 * payload that fails its check returns an error before the dispatcher sees it.
 */
#include "image/icon/payload.hpp"

#include <algorithm>
#include <vector>

#include "image/codecs/decoder.hpp"
#include "image/decode/dispatcher.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Three little-endian words: reserved 0, type 1 for an icon, and one entry. A wrapped bitmap that
// came from a cursor has to carry type 1 as well, since type 2 fails the comparison.
constexpr std::uint8_t kOneEntryIcon[6] = {0, 0, 1, 0, 1, 0};
// The 6-byte header plus one 16-byte directory entry.
constexpr std::uint32_t kWrappedImageOffset = 22;

core::Result<void> check_png_payload(std::span<const std::uint8_t> bytes) {
    // The size test must come first, because std::equal reads eight bytes from the payload without
    // knowing where it ends.
    if (bytes.size() < 8 ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
        return Error::bad_input({"图标负载不是PNG", "Icon payload is not PNG"});
    }
    return {};
}

core::Result<void> check_dib_payload(std::span<const std::uint8_t> bytes) {
    const auto invalid = [] {
        return Error::bad_input({"内部图标DIB负载无效", "Invalid internal icon DIB payload"});
    };
    // 34 is 22 bytes of wrapper plus 12 for the smallest accepted bitmap header, so the reads at
    // 18 and 22 below stay in range.
    if (bytes.size() < 34 ||
        !std::equal(std::begin(kOneEntryIcon), std::end(kOneEntryIcon), bytes.begin()))
        return invalid();
    // The entry starts at byte 6 and keeps its image offset 12 bytes in, hence 18.
    if (read_le32(bytes, 18) != kWrappedImageOffset) return invalid();
    const std::uint32_t header = read_le32(bytes, 22);
    constexpr std::uint32_t kHeaders[] = {12, 40, 52, 56, 108, 124};
    if (std::find(std::begin(kHeaders), std::end(kHeaders), header) == std::end(kHeaders))
        return invalid();
    return {};
}

core::Result<DecodedImage> decode_payload(const IconPayload& payload, IconPayloadKind kind,
                                          DecodeBudgetMode mode, const core::CancelToken& cancel) {
    if (kind == IconPayloadKind::IconPng)
        BRIVANTA_TRY_VOID(check_png_payload(payload.bytes));
    else
        BRIVANTA_TRY_VOID(check_dib_payload(payload.bytes));
    return decode_image_source(
        {payload.bytes, payload.capacity, payload.output_budget, kind, mode, payload.resident_bytes},
        cancel);
}

} // namespace

core::Result<DecodedImage> decode_icon_png_payload(const IconPayload& payload,
                                                   const core::CancelToken& cancel) {
    return decode_payload(payload, IconPayloadKind::IconPng, DecodeBudgetMode::Own, cancel);
}

core::Result<DecodedImage> decode_icon_png_payload_shared(const IconPayload& payload,
                                                          const core::CancelToken& cancel) {
    return decode_payload(payload, IconPayloadKind::IconPng, DecodeBudgetMode::Shared, cancel);
}

core::Result<DecodedImage> decode_icon_dib_payload(const IconPayload& payload,
                                                   const core::CancelToken& cancel) {
    return decode_payload(payload, IconPayloadKind::IconDib, DecodeBudgetMode::Own, cancel);
}

core::Result<DecodedImage> decode_icon_dib_payload_shared(const IconPayload& payload,
                                                          const core::CancelToken& cancel) {
    return decode_payload(payload, IconPayloadKind::IconDib, DecodeBudgetMode::Shared, cancel);
}

} // namespace brivanta::image
