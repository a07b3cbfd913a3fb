/*
 * Composites an APNG's frames one after another on a canvas that lives as long as the animation.
 * Each step takes a frame slot, undoes the last frame's area, decodes the next frame into the
 * subframe buffer, blends it in and delivers the colour-managed canvas. A frame's dispose method
 * stays pending until the following step, because the delivered picture must still show that
 * frame. A failure while composing poisons the animation, which then refuses frames until
 * restart_apng_animation succeeds.
 */
#include "image/apng/playback.hpp"

#include <cstring>

#include "image/animation/straight_alpha_blend.hpp"

namespace brivanta::image {
namespace {

std::unexpected<ApngError> fail(const char* zh, const char* en) { return std::unexpected(apng_rejected(zh, en)); }
std::unexpected<ApngError> cancelled() { return std::unexpected(ApngError{ApngCancelled{}}); }

// Bytes in one canvas row: four per pixel, with no padding.
std::size_t canvas_stride(const ApngAnimation& animation) {
    return std::size_t{animation.structure.declaration.canvas_width} * 4;
}

// The sums run in 64 bits, so a large x plus a width cannot wrap back into the canvas. The row
// loops below address the canvas from this rectangle without checking it again.
ApngResult<void> check_apng_frame_rect(const ApngDeclaration& d, const ApngFrameControl& c) {
    if (c.width == 0 || c.height == 0 || std::uint64_t{c.x} + c.width > d.canvas_width ||
        std::uint64_t{c.y} + c.height > d.canvas_height)
        return fail("APNG帧区域越界", "APNG frame rectangle is outside the canvas");
    return {};
}

// Undoes the pending frame's rectangle row by row: 1 clears it to transparent black, 2 copies the
// saved pixels back, 0 leaves it. For a rectangle 10 wide at x 3 on a canvas 100 wide, row r
// starts at (y + r) * 400 + 12 and spans 40 bytes.
ApngResult<void> apply_apng_dispose(ApngAnimation& animation) {
    if (!animation.pending) return {};
    const auto& [rect, dispose] = *animation.pending;
    const std::size_t stride = canvas_stride(animation);
    const std::size_t row_bytes = std::size_t{rect.width} * 4;
    for (std::uint32_t r = 0; r < rect.height; ++r) {
        if (animation.cancel.is_cancelled()) return cancelled();
        std::uint8_t* row = animation.canvas.data() + (std::size_t{rect.y} + r) * stride + std::size_t{rect.x} * 4;
        if (dispose == 1) {
            std::memset(row, 0, row_bytes);
        } else if (dispose == 2) {
            // Row r ends at (r + 1) * row_bytes in the packed copy; a shorter buffer would be read
            // past its end.
            if (animation.previous.size() < (std::size_t{r} + 1) * row_bytes)
                return fail("APNG Previous缓冲无效", "Invalid APNG Previous buffer");
            std::memcpy(row, animation.previous.data() + r * row_bytes, row_bytes);
        }
    }
    return {};
}

// Copies what lies under the coming frame, packed at the frame's own width as apply_apng_dispose
// reads it. It has to run after the pending dispose and before the blend, or the wrong pixels
// would come back later.
ApngResult<void> save_previous(ApngAnimation& animation, const ApngFrameControl& c) {
    const std::size_t row_bytes = std::size_t{c.width} * 4;
    const std::size_t bytes = row_bytes * c.height;
    if (animation.previous.capacity() < bytes) {
        animation.previous = {};
        auto buffer = allocate_apng_buffer(bytes, animation.cancel);
        if (!buffer) return std::unexpected(buffer.error());
        animation.previous = std::move(*buffer);
    } else {
        // The capacity suffices here, so resizing does not reallocate.
        animation.previous.resize(bytes);
    }
    const std::size_t stride = canvas_stride(animation);
    for (std::uint32_t r = 0; r < c.height; ++r) {
        if (animation.cancel.is_cancelled()) return cancelled();
        std::memcpy(animation.previous.data() + r * row_bytes,
                    animation.canvas.data() + (std::size_t{c.y} + r) * stride + std::size_t{c.x} * 4, row_bytes);
    }
    return {};
}

// Source rows are packed at the frame's width while canvas rows are a full stride apart. Blend 0
// overwrites the rectangle, alpha included.
ApngResult<void> blend_apng_subframe(ApngAnimation& animation, const ApngFrameControl& c) {
    const std::size_t stride = canvas_stride(animation);
    const std::size_t row_bytes = std::size_t{c.width} * 4;
    for (std::uint32_t r = 0; r < c.height; ++r) {
        if (animation.cancel.is_cancelled()) return cancelled();
        const std::uint8_t* source = animation.subframe.data() + r * row_bytes;
        std::uint8_t* canvas = animation.canvas.data() + (std::size_t{c.y} + r) * stride + std::size_t{c.x} * 4;
        if (c.blend == 0) {
            std::memcpy(canvas, source, row_bytes);
            continue;
        }
        // For example, colour 200 with alpha 128 over an opaque 100: e = 127 * 255 = 32385, s =
        // 65025, which gives colour 150 and alpha 255.
        for (std::uint32_t x = 0; x < c.width; ++x) blend_straight_over(source + x * 4, canvas + x * 4);
    }
    return {};
}

// Steps 3 onward of a frame: everything that, on failure, poisons the animation.
ApngResult<std::optional<ApngFrame>> compose_next_frame(ApngAnimation& animation, FrameSlot& slot) {
    const ApngDeclaration& d = animation.structure.declaration;
    const std::uint64_t canvas_bytes = std::uint64_t{d.canvas_width} * d.canvas_height * 4;
    // Capacities are compared, not sizes, since they are the memory really held.
    if (animation.canvas.capacity() > canvas_bytes || animation.subframe.capacity() > canvas_bytes ||
        animation.previous.capacity() > canvas_bytes)
        return fail("APNG缓冲超过总预算", "APNG buffers exceed the total budget");
    // With a play count of 3 the loops are cycles 0, 1 and 2, so the test ends the animation after
    // cycle 2; a count of 0 skips the test.
    if (animation.frame_index == d.frame_count) {
        if (d.play_count != 0 && animation.cycle + 1 >= d.play_count) {
            animation.ended = true;
            return std::nullopt;
        }
        // Rewinds to frame 0 and clears the canvas and the pending dispose, so no loop inherits
        // pixels from the one before.
        const auto reopened = reopen_apng_source(animation);
        if (!reopened) return std::unexpected(reopened.error());
        if (animation.cycle == UINT64_MAX) return fail("APNG循环次数溢出", "APNG cycle overflow");
        ++animation.cycle;
    }
    // In range: the scan accepts a source only when it has exactly frame_count frame controls.
    const ApngFrameSource& frame = animation.structure.frames[static_cast<std::size_t>(animation.frame_index)];
    const ApngFrameControl& c = frame.control;
    const auto inside = check_apng_frame_rect(d, c);
    if (!inside) return std::unexpected(inside.error());
    const auto disposed = apply_apng_dispose(animation);
    if (!disposed) return std::unexpected(disposed.error());
    animation.pending.reset();
    // "Previous" on the first frame of a loop has nothing before it: it clears like "background".
    const std::uint8_t dispose = (c.dispose == 2 && animation.frame_index == 0) ? 1 : c.dispose;
    if (dispose == 2) {
        const auto saved = save_previous(animation, c);
        if (!saved) return std::unexpected(saved.error());
    } else {
        // Emptying keeps the capacity, which a later frame can reuse.
        animation.previous.clear();
    }
    const auto decoded = decode_apng_frame(animation.structure, frame, animation.subframe, animation.cancel);
    if (!decoded) return std::unexpected(decoded.error());
    const auto blended = blend_apng_subframe(animation, c);
    if (!blended) return std::unexpected(blended.error());
    // Keeps the adjusted dispose value, so that the next step acts on what was really saved.
    animation.pending = ApngAnimation::PendingDispose{c, dispose};

    // The delivered frame is the canvas through the colour state: converted to sRGB while the
    // animation converts, else a copy with the note that says why not.
    auto managed = color_manage_animation_frames(animation.color, d.canvas_width, d.canvas_height,
                                                 animation.canvas, animation.cancel);
    if (!managed) return std::unexpected(ApngError{ApngRejected{managed.error().message()}});
    ApngFrame out;
    out.image = std::move(managed->image);
    out.color_note = std::move(managed->note);
    out.color = std::move(managed->record);
    if (out.image.pixels.capacity() > canvas_bytes) return fail("APNG缓冲超过总预算", "APNG buffers exceed the total budget");
    out.duration = apng_frame_duration(c.delay_numerator, c.delay_denominator, animation.budget.zero_delay);
    // Moved only once the picture is complete; on an earlier return the slot stays with
    // next_apng_frame and is dropped there.
    out.slot = std::move(slot);
    out.generation = animation.generation;
    out.cycle = animation.cycle;
    out.frame_index = animation.frame_index;
    ++animation.frame_index;
    return std::optional<ApngFrame>(std::move(out));
}

} // namespace

// Splits the fraction into whole seconds and nanoseconds, rounding down. 250/100 gives 2 s and
// 500,000,000 ns, 1/30 gives 33,333,333 ns, and 7/0 counts as 7/100, or 70,000,000 ns.
FrameDuration apng_frame_duration(std::uint16_t numerator, std::uint16_t denominator, FrameDuration zero_delay) {
    if (numerator == 0) return zero_delay;
    const std::uint64_t den = denominator == 0 ? 100 : denominator;
    return {numerator / den,
            static_cast<std::uint32_t>((std::uint64_t{numerator} * 1'000'000'000 / den) % 1'000'000'000)};
}

// The order of the checks matters: a poisoned animation asks for a restart even when cancelled,
// and an ended one answers without needing a slot.
ApngResult<std::optional<ApngFrame>> next_apng_frame(ApngAnimation& animation) {
    if (animation.poisoned) return std::unexpected(ApngError{ApngNeedsRestart{}});
    if (animation.cancel.is_cancelled()) {
        animation.poisoned = true;
        return cancelled();
    }
    if (animation.ended) return std::nullopt;
    FrameSlot slot;
    // Not a failure: nothing has changed yet, so the same call can be repeated once a slot is
    // free.
    if (!animation.slots.try_take(slot)) return std::unexpected(ApngError{ApngWaitingForFrameSlots{}});
    auto frame = compose_next_frame(animation, slot);
    if (!frame) {
        // The canvas may be half updated, so composing cannot resume. With the token set, whatever
        // error came back is reported as cancelled.
        animation.poisoned = true;
        if (animation.cancel.is_cancelled()) return cancelled();
    }
    return frame;
}

// The new token goes in first because the reopening checks it. The animation stays poisoned until
// the last step, so a restart that fails midway cannot deliver frames from a half-reset state.
ApngResult<void> restart_apng_animation(ApngAnimation& animation, core::CancelToken cancel) {
    animation.cancel = std::move(cancel);
    animation.poisoned = true;
    const auto reopened = reopen_apng_source(animation);
    if (!reopened) {
        if (animation.cancel.is_cancelled()) return cancelled();
        return reopened;
    }
    if (animation.generation == UINT64_MAX) return fail("APNG代次溢出", "APNG generation overflow");
    // Lets frames delivered before the restart be told from later ones.
    ++animation.generation;
    animation.cycle = 0;
    animation.ended = false;
    animation.poisoned = false;
    return {};
}

// Sums capacities and the colour state's memory, stopping at UINT64_MAX so that a wrapped total
// cannot look small. Delivered frames are not included.
std::uint64_t apng_resident_bytes(const ApngAnimation& animation) {
    const auto saturating = [](std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
    std::uint64_t total = saturating(animation.canvas.capacity(), animation.subframe.capacity());
    total = saturating(total, animation.previous.capacity());
    total = saturating(total, animation_color_figures(animation.color,
                                                      animation.structure.declaration.canvas_width).held);
    // The same reserve as the reader's kFixedAllowance.
    return saturating(total, 33'554'432);
}

} // namespace brivanta::image
