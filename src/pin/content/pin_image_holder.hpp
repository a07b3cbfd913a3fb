#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "image/bgra_image.hpp"

namespace brivanta::pin {

// A pin's shown image, shared by the view, the renderer and previews, with a holder count of its
// own. The in-place path of image processing may rewrite the pixels only when it is the one
// holder left: `std::shared_ptr::use_count` is only an estimate under concurrent copies, so the
// decision is an exact compare-and-exchange of this count from 1 to 0, after which no other
// holder can exist or appear.
class PinImageHolder {
public:
    PinImageHolder() = default;
    explicit PinImageHolder(image::BgraImage image);
    PinImageHolder(const PinImageHolder& other) noexcept;
    PinImageHolder(PinImageHolder&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    PinImageHolder& operator=(PinImageHolder other) noexcept;
    ~PinImageHolder();

    explicit operator bool() const { return block_ != nullptr; }
    const image::BgraImage& image() const { return block_->image; }
    // Different for every image made in the process.
    std::uint64_t identity() const { return block_->identity; }
    std::uint32_t holders() const { return block_ ? block_->holders.load() : 0; }

    // The pixels, when this is the only holder; the holder is then empty. With other holders,
    // none, and this holder is unchanged.
    std::optional<image::BgraImage> take_if_unique();

private:
    struct Block {
        std::atomic<std::uint32_t> holders{1};
        std::uint64_t identity = 0;
        image::BgraImage image;
    };
    Block* block_ = nullptr;
};

}  // namespace brivanta::pin
