#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace brivanta::platform {

// A read stream over a private copy of encoded bytes (the design's SHCreateMemStream), for a
// system decoder that reads its input from a stream.
class MemoryStream {
public:
    std::uint64_t size() const { return bytes_.size(); }
    std::uint64_t position() const { return position_; }
    // Copies up to `into.size()` bytes from the position on; how many were copied.
    std::size_t read(std::span<std::uint8_t> into);
    // Moves to an absolute position; false beyond the end.
    bool seek(std::uint64_t position);

private:
    friend core::Result<MemoryStream> memory_stream_from_bytes(const std::atomic<bool>& cancel,
                                                               std::span<const std::uint8_t> bytes);
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

// The system stream counts its length in 32 bits, so a buffer of 4 GiB or more is refused with a
// `budget` error instead of being cut short. A set cancel flag answers cancelled, before the copy
// and again after it; a copy that cannot be allocated is the system's out-of-memory failure
// (0x8007000E).
core::Result<MemoryStream> memory_stream_from_bytes(const std::atomic<bool>& cancel, std::span<const std::uint8_t> bytes);

}  // namespace brivanta::platform
