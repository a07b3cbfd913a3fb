/*
 * Manages a counted block that holds one image: copies add a holder, and the last one to go frees
 * the block.
 */
#include "pin/content/pin_image_holder.hpp"

namespace brivanta::pin {
namespace {

std::atomic<std::uint64_t> next_identity{1};

}  // namespace

PinImageHolder::PinImageHolder(image::BgraImage image)
    : block_(new Block{.holders{1}, .identity = next_identity.fetch_add(1), .image = std::move(image)}) {}

PinImageHolder::PinImageHolder(const PinImageHolder& other) noexcept : block_(other.block_) {
    if (block_) block_->holders.fetch_add(1, std::memory_order_relaxed);
}

// The parameter already owns its share, so swapping is enough; the old block is released with it,
// even on self-assignment.
PinImageHolder& PinImageHolder::operator=(PinImageHolder other) noexcept {
    std::swap(block_, other.block_);
    return *this;
}

PinImageHolder::~PinImageHolder() {
    if (block_ && block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
}

std::optional<image::BgraImage> PinImageHolder::take_if_unique() {
    if (!block_) return std::nullopt;
    std::uint32_t expected = 1;
    if (!block_->holders.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return std::nullopt;
    image::BgraImage taken = std::move(block_->image);
    // The count is already 0, so the destructor must not see this block again.
    delete std::exchange(block_, nullptr);
    return taken;
}

}  // namespace brivanta::pin
