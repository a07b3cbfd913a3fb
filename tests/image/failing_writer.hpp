#pragma once

#include <cstddef>

#include "image/byte_writer.hpp"

namespace brivanta::image::testing {

// A writer that fails once it has taken more than `limit` bytes ("write refused"); its flush
// always fails ("flush refused").
class FailingWriter final : public ByteWriter {
public:
    explicit FailingWriter(std::size_t limit) : limit_(limit) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override {
        taken_ += bytes.size();
        if (taken_ > limit_) return core::Error::io({"写入被拒绝", "write refused"});
        return core::ok();
    }
    Result<void> flush() override { return core::Error::io({"刷新被拒绝", "flush refused"}); }

private:
    std::size_t limit_;
    std::size_t taken_ = 0;
};

}  // namespace brivanta::image::testing
