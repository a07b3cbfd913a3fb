#pragma once

#include <cstdint>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::core {

// A finite allowance (bytes, pixels, items) for work on untrusted input. Each budget carries the
// message that names it, so an exceeded limit tells the user which one ran out.
class Budget {
public:
    Budget(std::uint64_t limit, BilingualText exceeded_message)
        : limit_(limit), exceeded_message_(std::move(exceeded_message)) {}

    // Takes `amount` from what is left, or refuses without taking anything.
    Result<void> consume(std::uint64_t amount);

    std::uint64_t limit() const { return limit_; }
    std::uint64_t used() const { return used_; }
    std::uint64_t remaining() const { return limit_ - used_; }

private:
    std::uint64_t limit_;
    std::uint64_t used_ = 0;
    BilingualText exceeded_message_;
};

}  // namespace brivanta::core
