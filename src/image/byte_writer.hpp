#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace brivanta::image {

using core::Result;

// Where an encoder sends its bytes. A writer may refuse (a cancelled export, a full disk); its
// error then becomes the encoder's result unchanged.
class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    virtual Result<void> write(std::span<const std::uint8_t> bytes) = 0;
    // Pushes every buffered byte to its destination; the last call of an encoder.
    virtual Result<void> flush() = 0;
};

// Appends to a growable buffer the caller owns.
class VectorWriter final : public ByteWriter {
public:
    explicit VectorWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        return core::ok();
    }
    Result<void> flush() override { return core::ok(); }

private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace brivanta::image
