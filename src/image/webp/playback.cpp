/*
 * Plays a WebP animation one displayed picture at a time on a canvas kept between calls. Each step
 * takes a frame slot, verifies the source, decodes, clears the previous frame's area if it asks
 * for that, draws, converts colours and only then advances the position. Canvas, position, loop
 * count and previous frame belong together, so an error midway marks the source failed and further
 * calls are refused until a restart has verified and cleared everything. Waiting for a slot and
 * reaching the end are not failures.
 */
#include "image/webp/playback.hpp"

#include <cstring>
#include <new>
#include <string>

#include "image/animation/straight_alpha_blend.hpp"
#include "image/webp/webp_library.hpp"

namespace brivanta::image {
namespace {

std::unexpected<WebpAnimationError> cancelled() { return std::unexpected(WebpAnimationError{WebpCancelled{}}); }
std::unexpected<WebpAnimationError> allocation_failed() {
    return std::unexpected(webp_message("WebP缓冲分配失败", "WebP buffer allocation failed"));
}

// The iterator itself is a stack variable; this gives back only what libwebp attached to it.
struct DemuxIteratorRelease {
    void operator()(WebPIterator* iterator) const { webp_api().WebPDemuxReleaseIterator(iterator); }
};

// Steps 4 onward of a frame: everything that, on failure, marks the source failed.
WebpResult<std::optional<WebpAnimationFrame>> produce_next_frame(WebpAnimation& animation, FrameSlot& slot) {
    const WebpAnimationLayout& layout = animation.layout;
    // Reached only when another pass is due, because next_webp_animation_frame has already
    // returned the end otherwise.
    if (animation.next_index == layout.frames.size()) {
        // A new pass starts from a fully cleared canvas, once the whole source is what was
        // checked at open.
        auto verified = verify_webp_animation(animation, 0, layout.frames.size());
        if (!verified) return std::unexpected(verified.error());
        auto filled = fill_webp_rect(animation, {0, 0, layout.canvas_width, layout.canvas_height});
        if (!filled) return std::unexpected(filled.error());
        // Endless animations keep counting, so the counter stops with an error instead of wrapping
        // to 0.
        if (animation.loops_completed == UINT64_MAX) return std::unexpected(webp_invalid());
        ++animation.loops_completed;
        animation.next_index = 0;
        // The whole canvas was just cleared, so the last frame of the old pass has nothing left to
        // dispose.
        animation.previous.reset();
    }
    const WebpFrameEntry entry = layout.frames[animation.next_index];
    // The container and this frame's declarations are checked before its bytes are decoded and
    // again after, so that a frame decoded from changed bytes is never delivered.
    const std::size_t index = animation.next_index;
    auto before = verify_webp_animation(animation, index, index + 1);
    if (!before) return std::unexpected(before.error());
    // Decodes into a buffer of its own, so the canvas isn't touched until the second verification
    // has passed.
    auto pixels = decode_webp_frame(animation, animation.next_index);
    if (!pixels) return std::unexpected(pixels.error());
    auto after = verify_webp_animation(animation, index, index + 1);
    if (!after) return std::unexpected(after.error());
    // Disposal waits until the next frame, since the canvas had to be delivered with the previous
    // frame still on it. It goes before the drawing, as the new frame may overlap the cleared
    // area.
    if (animation.previous && animation.previous->dispose_to_background) {
        auto filled = fill_webp_rect(animation, *animation.previous);
        if (!filled) return std::unexpected(filled.error());
    }
    auto drawn = composite_webp_frame(animation, entry, *pixels);
    if (!drawn) return std::unexpected(drawn.error());
    pixels->clear();

    // The canvas becomes the delivered frame through the colour state: converted to sRGB while
    // the animation converts, else copied with the note that says why not.
    auto managed = color_manage_animation_frames(animation.color, layout.canvas_width, layout.canvas_height,
                                                 animation.canvas, animation.cancel);
    if (!managed) return std::unexpected(WebpAnimationError{WebpMessageError{managed.error().message()}});
    if (animation.cancel.is_cancelled()) return cancelled();
    auto pool = check_webp_color_pool(animation);
    if (!pool) return std::unexpected(pool.error());

    WebpAnimationFrame frame;
    frame.image = std::move(managed->image);
    frame.color_note = std::move(managed->note);
    frame.color = std::move(managed->record);
    // Tests capacity, because spare room is memory too. A slot stands for one BGRA canvas: 640 ×
    // 480 allows 1,228,800 bytes.
    if (frame.image.pixels.capacity() > std::uint64_t{layout.canvas_width} * layout.canvas_height * 4)
        return std::unexpected(webp_message("WebP交付缓冲容量超过租约预算",
                                            "WebP output capacity exceeds its frame-slot budget"));
    frame.duration_ms = entry.duration_ms;
    // Split into seconds and nanoseconds: 1500 ms gives 1 and 500,000,000. A stored 0 is shown for
    // the budget's zero_delay, while duration_ms keeps the 0.
    frame.duration = entry.duration_ms == 0
                         ? animation.budget.zero_delay
                         : FrameDuration{entry.duration_ms / 1000, (entry.duration_ms % 1000) * 1'000'000};
    // Moved only after the last test that can fail; until then the slot stays with the caller's
    // local variable.
    frame.slot = std::move(slot);
    frame.generation = animation.generation;
    frame.loops_completed = animation.loops_completed;
    frame.frame_index = animation.next_index;
    // The position advances last, so a frame that failed is never counted as shown.
    animation.previous = entry;
    ++animation.next_index;
    return std::optional<WebpAnimationFrame>(std::move(frame));
}

} // namespace

// `index` counts from 0 and must be below the number of frames; it isn't tested here. The canvas
// and the playback position are left alone.
WebpResult<std::vector<std::uint8_t>> decode_webp_frame(const WebpAnimation& animation, std::uint32_t index) {
    if (animation.cancel.is_cancelled()) return cancelled();
    const WebpFrameEntry& entry = animation.layout.frames[index];
    // Widened before multiplying, so the product isn't computed in 32 bits.
    const std::uint64_t output = std::uint64_t{entry.width} * entry.height * 4;
    // Charged while a frame decodes: the model, the colour reservation, the decoded pixels and
    // the decoder's own 128 KiB.
    const std::uint64_t charged = animation.modelled_bytes + animation.color_reservation + output + 131'072;
    if (charged > animation.budget.total_bytes)
        return std::unexpected(webp_message("WebP工作集超过总预算", "WebP working set exceeds the total budget"));
    WebPIterator iterator{};
    // libwebp counts frames from 1 and takes 0 as the last frame, hence the + 1.
    if (!webp_api().WebPDemuxGetFrame(animation.demuxer.get(), static_cast<int>(index) + 1, &iterator))
        return std::unexpected(webp_invalid());
    // Made only once the iterator is filled. It has to live until decoding ends, because the
    // fragment is read through it.
    const std::unique_ptr<WebPIterator, DemuxIteratorRelease> release(&iterator);
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = webp_api().WebPGetFeaturesInternal(iterator.fragment.bytes, iterator.fragment.size, &features,
                                                                           WEBP_DECODER_ABI_VERSION);
    if (status != VP8_STATUS_OK)
        return std::unexpected(WebpAnimationError{WebpDecoderError{"WebP decoder status " + std::to_string(status)}});
    // The bitstream's own header must agree with the entry, as the buffer is sized from the entry.
    // A mismatch is refused before anything is allocated.
    if (features.has_animation || features.width != static_cast<int>(entry.width) ||
        features.height != static_cast<int>(entry.height))
        return std::unexpected(webp_invalid());

    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(output));
    } catch (const std::bad_alloc&) {
        return allocation_failed();
    }
    // libwebp writes straight (not premultiplied) BGRA, an opaque alpha for sources without one.
    const std::uint8_t* decoded =
        webp_api().WebPDecodeBGRAInto(iterator.fragment.bytes, iterator.fragment.size, pixels.data(), pixels.size(),
                           static_cast<int>(entry.width) * 4);
    if (decoded == nullptr) return std::unexpected(WebpAnimationError{WebpDecoderError{"WebP frame decoding failed"}});
    // The decode call takes no cancel flag, so a cancel during it is noticed only here.
    if (animation.cancel.is_cancelled()) return cancelled();
    return pixels;
}

// The entry must lie inside the canvas and `pixels` must hold width × height × 4 bytes; neither is
// tested here. A cancel between rows leaves the canvas partly drawn, which is why the caller then
// marks the source failed.
WebpResult<void> composite_webp_frame(WebpAnimation& animation, const WebpFrameEntry& entry,
                                      std::span<const std::uint8_t> pixels) {
    const std::size_t stride = std::size_t{animation.layout.canvas_width} * 4;
    const std::size_t row_bytes = std::size_t{entry.width} * 4;
    for (std::uint32_t row = 0; row < entry.height; ++row) {
        if (animation.cancel.is_cancelled()) return cancelled();
        const std::uint8_t* source = pixels.data() + row * row_bytes;
        // On a canvas 100 wide, row 2 of a frame at x 10, y 5 starts at byte (5 + 2) × 400 + 40 =
        // 2840.
        std::uint8_t* canvas = animation.canvas.data() + (std::size_t{entry.y} + row) * stride + std::size_t{entry.x} * 4;
        // Replacing copies alpha as well, so transparent source pixels erase what was there.
        if (!entry.blend) {
            std::memcpy(canvas, source, row_bytes);
            continue;
        }
        for (std::uint32_t x = 0; x < entry.width; ++x) blend_straight_over(source + x * 4, canvas + x * 4);
    }
    return {};
}

WebpResult<std::optional<WebpAnimationFrame>> next_webp_animation_frame(WebpAnimation& animation) {
    // Once failed, each call gives this answer until a restart succeeds.
    if (animation.failed) return std::unexpected(WebpAnimationError{WebpNeedsRestart{}});
    if (animation.cancel.is_cancelled()) {
        animation.failed = true;
        return cancelled();
    }
    if (animation.ended) return std::nullopt;
    const auto loop_count = animation.layout.loop_count;
    // With a loop count of 2, the end of the first pass gives 0 + 1 < 2 and a new pass begins; at
    // the next end 1 + 1 >= 2 finishes. This is decided before a slot is taken, so the end never
    // waits for one.
    if (animation.next_index == animation.layout.frames.size() && loop_count != 0 &&
        animation.loops_completed + 1 >= loop_count) {
        animation.ended = true;
        return std::nullopt;
    }
    FrameSlot slot;
    // Nothing has changed yet, so the source isn't marked failed and the same call can be repeated
    // once a slot is free.
    if (!animation.slots.try_take(slot)) return std::unexpected(WebpAnimationError{WebpWaitingForFrameSlots{}});
    auto pool = check_webp_color_pool(animation);
    auto frame = pool ? produce_next_frame(animation, slot)
                      : WebpResult<std::optional<WebpAnimationFrame>>(std::unexpected(pool.error()));
    if (!frame) {
        animation.failed = true;
        // A cancel can surface as some other error on the way, so it replaces whatever was
        // reported.
        if (animation.cancel.is_cancelled()) return cancelled();
    }
    return frame;
}

WebpResult<void> restart_webp_animation(WebpAnimation& animation, core::CancelToken cancel) {
    // Goes in before any work, so nothing below runs with the old token, which may already be
    // cancelled.
    animation.cancel = std::move(cancel);
    // Set until the very end, so a restart that stops halfway leaves the source refusing frames
    // instead of playing from a half-reset state.
    animation.failed = true;
    auto verified = verify_webp_animation(animation, 0, animation.layout.frames.size());
    if (!verified) return verified;
    auto filled = fill_webp_rect(animation, {0, 0, animation.layout.canvas_width, animation.layout.canvas_height});
    if (!filled) return filled;
    if (animation.generation == UINT64_MAX) return std::unexpected(webp_invalid());
    // Frames delivered from now on carry a new number, which tells them apart from those handed
    // out before the restart.
    ++animation.generation;
    animation.loops_completed = 0;
    animation.next_index = 0;
    animation.previous.reset();
    animation.failed = false;
    animation.ended = false;
    return {};
}

} // namespace brivanta::image
