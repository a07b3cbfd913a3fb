#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/placement.hpp"
#include "core/cancel_token.hpp"
#include "image/bgra_image.hpp"
#include "image/byte_writer.hpp"

namespace brivanta::clipboard {

// The bytes of image buffers a viewer may hold at once, a copy's buffers included: `used` already
// held (the shown frame among them), `reserved` for the PNG encoder's working memory.
struct VisibleBufferBudget {
    std::uint64_t used = 0;
    std::uint64_t limit = 0;
    std::uint64_t reserved = 0;
};

inline constexpr std::uint64_t kVisibleBufferLimit = 268'435'456;

// Whether `count` more bytes fit: used + count (no overflow) at most limit.
Result<void> check_visible_buffer_budget(const VisibleBufferBudget& budget, std::uint64_t count);
// The same for two counts added (an overflow of the sum is refused too).
Result<void> check_visible_buffer_budget(const VisibleBufferBudget& budget, std::uint64_t first,
                                         std::uint64_t second);

// The sink of the clipboard PNG: a growable buffer that looks at the cancel token on every write
// and, under a budget, never grows past the room the budget leaves (old and new buffer counted
// together while it grows).
class ClipboardPngWriter final : public image::ByteWriter {
public:
    ClipboardPngWriter(std::vector<std::uint8_t>& out, std::optional<VisibleBufferBudget> budget,
                       const core::CancelToken& cancel)
        : out_(out), budget_(budget), cancel_(cancel) {}

    Result<void> write(std::span<const std::uint8_t> bytes) override;
    Result<void> flush() override;

private:
    std::vector<std::uint8_t>& out_;
    std::optional<VisibleBufferBudget> budget_;
    core::CancelToken cancel_;
};

// The renderings of one image copy: the PNG file, the DIBV5 bitmap (straight alpha, top-down) as
// a BMP file, and the pin-placement record when the copy has a placement.
struct ClipboardPayloads {
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> bmp;
    std::optional<std::string> placement;
};

// Builds the payloads: PNG (stored without compression under a budget, the fastest deflate
// otherwise), bitmap, record. A budget together with a placement is refused.
Result<ClipboardPayloads> build_clipboard_image_payloads(const image::BgraImage& image,
                                                         const ClipboardPlacement& placement,
                                                         const core::CancelToken& cancel,
                                                         std::optional<VisibleBufferBudget> budget);

// The PNG (fastest deflate) and the record alone, `bmp` left empty: the part of a copy a reader
// can be given before the bitmap is made.
Result<ClipboardPayloads> build_clipboard_png_payloads(const image::BgraImage& image,
                                                       const ClipboardPlacement& placement);
// The bitmap payload (see `ClipboardPayloads`) of a valid image.
Result<std::vector<std::uint8_t>> clipboard_bitmap_file(const image::BgraImage& image);

// A viewer's frame copy: the payloads under a budget of `limit` (at most 256 MiB) over `used`
// bytes the viewer holds, the frame among them.
Result<ClipboardPayloads> copy_frame_to_clipboard(const image::BgraImage& image,
                                                  const core::CancelToken& cancel,
                                                  std::uint64_t used, std::uint64_t limit);

}  // namespace brivanta::clipboard
