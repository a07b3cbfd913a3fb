#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "image/bgra_image.hpp"

namespace brivanta::long_clip {

// The time and probe-row comparisons one coalescing decision may spend: it runs on the producer
// thread while the queue is full, so it must never hold capturing up for long.
class CoalesceBudget {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit CoalesceBudget(Clock clock = {}, std::chrono::microseconds limit = std::chrono::milliseconds(8));
    bool exhausted() const;
    // Counts one probe comparison; false once 48 have been made.
    bool take_probe();

private:
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::microseconds limit_;
    std::uint32_t probes_ = 0;
};

// The oldest (a) and newest (b) queued frame and the one just captured (c) show one uniform
// vertical scroll with b between a and c and every row of b in a or c: b may be replaced by c.
// Any doubt, mismatch or an exhausted budget keeps b.
bool should_coalesce_middle_frame(const image::BgraImage& a, const image::BgraImage& b, const image::BgraImage& c,
                                  CoalesceBudget budget = CoalesceBudget());

}  // namespace brivanta::long_clip
