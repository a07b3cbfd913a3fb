/*
 * Gives callers that hold a path or bytes in memory one call each to a decoded image. Most path
 * entries go through read_and_decode, which reads the file and hands the buffer to decode_owned;
 * the streaming entry has its own reader and joins at decode_owned. The in-memory entries build
 * their request themselves. SharedDecode carries the caller's budget numbers to both the read and
 * the decode, and an error from either step is returned at once.
 */
#include "image/decode/entries.hpp"

#include "image/decode/dispatcher.hpp"
#include "image/decode/input.hpp"

namespace brivanta::image {

namespace {

// Decodes a buffer the entry owns, then, for the shared entries, drops a result finished after
// the flag was set.
core::Result<DecodedImage> decode_owned(const std::vector<std::uint8_t>& bytes,
                                        DecodeBudgetMode mode, const SharedDecode& shared,
                                        const core::CancelToken& cancel) {
    // The fields are positional: output_budget and resident_bytes have the same type, so swapping
    // them would still compile. The capacity is charged instead of the size because spare room in
    // the vector is held memory too. The request only views the bytes, so the vector must outlive
    // the decode call.
    const DecodeRequest request{
        bytes, bytes.capacity(),     shared.output_budget, IconPayloadKind::WholeFile,
        mode,  shared.resident_bytes};
    BRIVANTA_TRY(auto decoded, decode_image_source(request, cancel));
    if (mode != DecodeBudgetMode::Own) BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return decoded;
}

core::Result<DecodedImage> read_and_decode(const std::filesystem::path& path, DecodeBudgetMode mode,
                                           const SharedDecode& shared,
                                           const core::CancelToken& cancel) {
    // The read gets kDecodeCeiling, not shared.output_budget: a small thumbnail budget limits the
    // decoded pixels and must not lower the limit given to the read.
    BRIVANTA_TRY(const auto bytes,
                 read_image_file_within(path, cancel, shared.resident_bytes, kDecodeCeiling));
    return decode_owned(bytes, mode, shared, cancel);
}

} // namespace

core::Result<DecodedImage> decode_image_file_blocking(const std::filesystem::path& path) {
    return decode_image_file_with_budget(path, kDecodeCeiling);
}

core::Result<DecodedImage> decode_image_file_with_budget(const std::filesystem::path& path,
                                                         std::uint64_t output_budget) {
    // resident_bytes keeps its default of 0, so nothing else the caller holds is counted in the
    // read or the decode.
    return read_and_decode(path, DecodeBudgetMode::Own, {.output_budget = output_budget}, {});
}

core::Result<DecodedImage> read_and_decode_image_file(const std::filesystem::path& path,
                                                      std::uint64_t output_budget,
                                                      const core::CancelToken& cancel) {
    return read_and_decode(path, DecodeBudgetMode::Own, {.output_budget = output_budget}, cancel);
}

core::Result<DecodedImage> read_and_decode_image_file_shared(const std::filesystem::path& path,
                                                             const SharedDecode& shared,
                                                             const core::CancelToken& cancel) {
    return read_and_decode(path, DecodeBudgetMode::Shared, shared, cancel);
}

core::Result<DecodedImage> read_and_decode_image_file_extended(const std::filesystem::path& path,
                                                               const SharedDecode& shared,
                                                               const core::CancelToken& cancel) {
    return read_and_decode(path, DecodeBudgetMode::SharedExtended, shared, cancel);
}

core::Result<DecodedImage> read_and_decode_image_file_streaming(const std::filesystem::path& path,
                                                                const SharedDecode& shared,
                                                                const core::CancelToken& cancel) {
    // This reader takes no ceiling argument, unlike the one in read_and_decode; the caller's
    // resident bytes are still passed to it.
    BRIVANTA_TRY(const auto bytes, read_image_stream_shared(path, cancel, shared.resident_bytes));
    return decode_owned(bytes, DecodeBudgetMode::SharedStreaming, shared, cancel);
}

core::Result<DecodedImage> decode_image_bytes(std::span<const std::uint8_t> bytes) {
    // A span has no spare capacity to report, so its size stands for the cost; the other fields
    // keep the DecodeRequest defaults.
    return decode_image_source({bytes, bytes.size()}, {});
}

core::Result<DecodedImage> decode_image_bytes_shared(std::span<const std::uint8_t> bytes,
                                                     std::uint64_t capacity,
                                                     const SharedDecode& shared,
                                                     const core::CancelToken& cancel) {
    // Built here and not through decode_owned, because the buffer is the caller's and its capacity
    // may exceed bytes.size().
    const DecodeRequest request{bytes,
                                capacity,
                                shared.output_budget,
                                IconPayloadKind::WholeFile,
                                DecodeBudgetMode::SharedExtended,
                                shared.resident_bytes};
    BRIVANTA_TRY(auto decoded, decode_image_source(request, cancel));
    // Unconditional, unlike in decode_owned, since the mode here is fixed to a shared one.
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return decoded;
}

} // namespace brivanta::image
