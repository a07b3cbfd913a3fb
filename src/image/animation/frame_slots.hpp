#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace brivanta::image {

// Rations the frames an animation has delivered and that are still alive, so that a viewer that
// keeps old frames cannot make the source allocate without bound. The counter is shared with
// every delivered frame, which may be dropped on any thread.
class FrameSlot {
public:
    FrameSlot() = default;
    FrameSlot(FrameSlot&& other) noexcept : counter_(std::move(other.counter_)) {}
    FrameSlot& operator=(FrameSlot&& other) noexcept {
        release();
        counter_ = std::move(other.counter_);
        return *this;
    }
    FrameSlot(const FrameSlot&) = delete;
    FrameSlot& operator=(const FrameSlot&) = delete;
    ~FrameSlot() { release(); }

private:
    friend class FrameSlots;
    explicit FrameSlot(std::shared_ptr<std::atomic<std::uint32_t>> counter) : counter_(std::move(counter)) {}
    void release() {
        if (counter_) counter_->fetch_sub(1, std::memory_order_acq_rel);
        counter_.reset();
    }

    std::shared_ptr<std::atomic<std::uint32_t>> counter_;
};

class FrameSlots {
public:
    explicit FrameSlots(std::uint32_t limit)
        : in_use_(std::make_shared<std::atomic<std::uint32_t>>(0)), limit_(limit) {}

    // A slot when fewer than the limit are in use; nothing at the limit.
    bool try_take(FrameSlot& slot) {
        std::uint32_t current = in_use_->load(std::memory_order_acquire);
        while (current < limit_) {
            if (in_use_->compare_exchange_weak(current, current + 1, std::memory_order_acq_rel)) {
                slot = FrameSlot(in_use_);
                return true;
            }
        }
        return false;
    }
    std::uint32_t in_use() const { return in_use_->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<std::uint32_t>> in_use_;
    std::uint32_t limit_;
};

// How long a delivered frame stays on screen.
struct FrameDuration {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    friend bool operator==(const FrameDuration&, const FrameDuration&) = default;
};

} // namespace brivanta::image
