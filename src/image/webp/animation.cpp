/*
 * Opens an animated WebP held in memory and leaves it ready to play. The container walk comes
 * first: each frame chunk becomes a frame entry, the other chunks go into the layout under a
 * shared walk state, and both kinds leave a digest for later checks of the same bytes. The layout
 * then feeds the memory model, and only when that fits the budget are the demuxer created, the
 * canvas allocated, the colour state prepared and the background drawn. That order matters, since
 * each step uses values the one before has checked. Failures come back as values holding a
 * bilingual text or a cancellation.
 */
#include "image/webp/animation.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/checked_math.hpp"
#include "image/byte_order.hpp"
#include "image/decode/metadata_payloads.hpp"
#include "image/metadata/icc_profile.hpp"
#include "image/webp/webp_library.hpp"

namespace brivanta::image {
namespace {

constexpr std::uint64_t kMinimumTotal = 16'908'288; // 16 MiB + 128 KiB
constexpr std::uint64_t kMetadataLimit = 8'388'608;
constexpr std::uint32_t kMetadataChunkLimit = 4096;
constexpr std::size_t kFrameLimit = 20'000;
constexpr std::uint32_t kMaxFrameSide = 16'384;

std::unexpected<WebpAnimationError> invalid() { return std::unexpected(webp_invalid()); }
std::unexpected<WebpAnimationError> message(const char* zh, const char* en) {
    return std::unexpected(webp_message(zh, en));
}
std::unexpected<WebpAnimationError> working_set_exceeded() {
    return message("WebP工作集超过总预算", "WebP working set exceeds the total budget");
}
std::unexpected<WebpAnimationError> canvas_exceeded() {
    return message("WebP画布超过尺寸预算", "WebP canvas exceeds its dimension budget");
}

// These three build a span of the needed length from a bare pointer, so the caller must already
// have checked that the bytes are there.
std::uint32_t le16(const std::uint8_t* p) { return read_le16({p, 2}, 0); }
std::uint32_t le24(const std::uint8_t* p) { return read_le24({p, 3}, 0); }
std::uint32_t le32(const std::uint8_t* p) { return read_le32({p, 4}, 0); }

// All four bytes count, including a trailing space: that space is what tells "VP8 " from "VP8L"
// and "VP8X".
bool is_fourcc(const std::uint8_t* p, const char* name) { return std::memcmp(p, name, 4) == 0; }

// Runs before anything is multiplied by the budget. The upper limits keep the sums of the memory
// model far inside 64 bits, and a zero delay of 0 is refused because it stands in for frames that
// declare no duration. A total that is in range but below the minimum gets the working set message
// instead of the policy one.
WebpResult<void> check_budget(const WebpAnimationBudget& b) {
    const bool zero_delay = b.zero_delay.seconds == 0 && b.zero_delay.nanoseconds == 0;
    const bool valid = b.max_canvas_pixels >= 1 && b.max_canvas_pixels <= 32'000'000 && b.total_bytes >= 1 &&
                       b.total_bytes <= 268'435'456 && b.input_bytes >= 1 && b.input_bytes <= 268'435'456 &&
                       b.frame_slots >= 1 && b.frame_slots <= 4 && b.frame_encoded_bytes >= 1 &&
                       b.frame_encoded_bytes <= 16'777'216 && !zero_delay && b.zero_delay.nanoseconds < 1'000'000'000;
    if (!valid) return message("WebP预算或零延时策略无效", "Invalid WebP budget or zero-delay policy");
    if (b.total_bytes < kMinimumTotal) return working_set_exceeded();
    return {};
}

// The head of one bitstream part (at most its first 64 bytes) against the frame's size.
WebpResult<void> check_part_head(const std::uint8_t* fourcc, std::span<const std::uint8_t> head,
                                 std::uint64_t payload_size, const WebpFrameEntry& frame) {
    if (is_fourcc(fourcc, "ALPH")) {
        // From the low end the byte holds two bits each for compression, filter and
        // pre-processing, then two reserved bits. A value over 31 has a reserved bit set or a
        // pre-processing value above 1.
        if (head.empty() || head[0] > 31) return invalid();
        const std::uint8_t compression = head[0] & 3;
        if (compression >= 2) return message("WebP alpha压缩方法暂不支持", "Unsupported WebP alpha compression");
        // Uncompressed alpha is one byte per pixel after the header byte, so a 10 by 4 frame needs
        // exactly 41 bytes.
        if (compression == 0 && payload_size != std::uint64_t{frame.width} * frame.height + 1) return invalid();
        return {};
    }
    if (is_fourcc(fourcc, "VP8 ")) {
        if (head.size() < 10) return invalid();
        // The 3-byte tag has the key frame bit at the bottom (0 means key frame) and the 19-bit
        // size of the first partition from bit 5. That partition must fit behind the 10 header
        // bytes, so the test uses the full payload size, not the shortened head.
        const std::uint32_t tag = le24(head.data());
        const bool key_frame = (tag & 1) == 0;
        const bool start_code = head[3] == 0x9D && head[4] == 0x01 && head[5] == 0x2A;
        if (!key_frame || !start_code || payload_size < std::uint64_t{(tag >> 5) & 0x7FFFF} + 10) return invalid();
        // The low 14 bits of each field are the size; the top two are a scaling hint and are
        // masked off.
        if ((le16(head.data() + 6) & 0x3FFF) != frame.width || (le16(head.data() + 8) & 0x3FFF) != frame.height)
            return message("WebP帧尺寸与VP8头不一致", "WebP frame dimensions do not match the VP8 header");
        return {};
    }
    // VP8L
    if (head.size() < 5 || head[0] != 0x2F) return invalid();
    // Width minus one sits in bits 0 to 13, height minus one in bits 14 to 27, an alpha hint in
    // bit 28 and the version, which must be 0, above it. A 100 by 50 frame without the hint gives
    // 99 + 49 * 16384 = 802915.
    const std::uint32_t bits = le32(head.data() + 1);
    if ((bits >> 29) != 0 || (bits & 0x3FFF) + 1 != frame.width || ((bits >> 14) & 0x3FFF) + 1 != frame.height)
        return invalid();
    return {};
}

// The sub-chunks of one ANMF payload after its 16-byte frame header.
WebpResult<void> check_frame_parts(std::span<const std::uint8_t> parts, const WebpFrameEntry& frame) {
    if (parts.empty()) return invalid();
    // One letter per bitstream chunk, in file order. Extension chunks add none, so they may stand
    // between the parts without changing the result.
    std::string kinds;
    std::size_t position = 0;
    while (position < parts.size()) {
        if (parts.size() - position < 8) return invalid();
        const std::uint8_t* header = parts.data() + position;
        const std::uint64_t size = le32(header + 4);
        // Chunks are padded to an even length that the size field leaves out: a size of 5 ends 8 +
        // 5 + 1 = 14 bytes after the chunk starts. The 64-bit sum cannot wrap even for the largest
        // 32-bit size.
        const std::uint64_t end = position + 8 + size + (size & 1);
        if (end > parts.size()) return invalid();
        const auto payload = parts.subspan(position + 8, static_cast<std::size_t>(size));
        if (is_fourcc(header, "ALPH") || is_fourcc(header, "VP8 ") || is_fourcc(header, "VP8L")) {
            if (kinds.size() == 2) return invalid();
            auto checked = check_part_head(header, payload.first(std::min<std::size_t>(payload.size(), 64)), size, frame);
            if (!checked) return checked;
            kinds.push_back(static_cast<char>(header[3] == 'L' ? 'L' : header[0] == 'A' ? 'A' : 'V'));
        } else {
            // An unknown chunk is skipped, but one with a meaning at container level is refused,
            // since skipping it would drop something the file declares.
            for (const char* known : {"VP8X", "ANIM", "ANMF", "EXIF", "ICCP", "XMP "})
                if (is_fourcc(header, known))
                    return message("WebP已知容器块不能作为帧扩展忽略",
                                   "Known WebP container chunks cannot be ignored as frame extensions");
        }
        if ((size & 1) != 0 && parts[static_cast<std::size_t>(end - 1)] != 0) return invalid();
        position = static_cast<std::size_t>(end);
    }
    // A frame is lossy alone, lossless alone, or alpha followed by lossy. Alpha after the image,
    // alpha with lossless and two images all fail here.
    if (kinds != "V" && kinds != "L" && kinds != "AV") return invalid();
    return {};
}

WebpResult<WebpFrameEntry> read_anmf(std::span<const std::uint8_t> payload, const WebpAnimationLayout& layout,
                                     const WebpAnimationBudget& budget, bool anim_seen) {
    // 24 bytes are the 16-byte frame header plus the 8-byte header of one sub-chunk. ANIM has to
    // come before the first frame.
    if (payload.size() < 24 || !anim_seen || payload.size() > budget.frame_encoded_bytes)
        return message("WebP动画帧声明无效或超过单帧编码预算", "Invalid WebP frame or per-frame encoded budget exceeded");
    // The frame header and the padded sub-chunks are all even in length, so an odd payload cannot
    // be well formed. It also means an accepted ANMF chunk has no pad byte of its own.
    if (payload.size() % 2 != 0) return invalid();
    const std::uint8_t* h = payload.data();
    WebpFrameEntry frame;
    // Offsets are stored halved and sizes minus one: a stored X of 5 means 10, a stored width of 0
    // means 1. Frame offsets are therefore always even.
    frame.x = le24(h) * 2;
    frame.y = le24(h + 3) * 2;
    frame.width = le24(h + 6) + 1;
    frame.height = le24(h + 9) + 1;
    frame.duration_ms = le24(h + 12);
    const std::uint8_t flags = h[15];
    // The bit is inverted: when set, it asks for the frame to replace the canvas pixels.
    frame.blend = (flags & 2) == 0;
    frame.dispose_to_background = (flags & 1) != 0;
    // Flags above 3 use reserved bits. The canvas size is already known here, because the walk
    // accepts only VP8X as the first chunk. Every stored frame thus lies inside the canvas, which
    // later writes to the canvas rely on.
    if (flags > 3 || frame.width > kMaxFrameSide || frame.height > kMaxFrameSide ||
        std::uint64_t{frame.x} + frame.width > layout.canvas_width ||
        std::uint64_t{frame.y} + frame.height > layout.canvas_height)
        return invalid();
    auto parts = check_frame_parts(payload.subspan(16), frame);
    if (!parts) return std::unexpected(parts.error());
    return frame;
}

// The modelled working set of playing the animation; it must fit the total.
WebpResult<std::uint64_t> model_webp_animation_workspace(const WebpAnimationLayout& layout,
                                                         const WebpAnimationBudget& budget) {
    const std::uint64_t cw = layout.canvas_width, ch = layout.canvas_height, pixels = cw * ch;
    if (cw < 1 || cw > 65'535 || ch < 1 || ch > 65'535 || pixels > budget.max_canvas_pixels) return canvas_exceeded();
    // Each slot adds 4 bytes per pixel. For 1000 by 1000 pixels, 4 slots and 10 frames this is 36,
    // and the total below is 4,000,000 + 36,000,000 + 2,480 + 16,777,216 + 6,000 = 56,785,696
    // bytes. Even with one slot a pixel costs at least 28 bytes, so the largest total budget runs
    // out below 9 million pixels, well before the highest pixel limit.
    const std::uint64_t per_pixel = 4 * budget.frame_slots + ((cw > kMaxFrameSide || ch > kMaxFrameSide) ? 24 : 20);
    const std::uint64_t modelled =
        4 * pixels + per_pixel * pixels + 248 * layout.frames.size() + 16'777'216 + 6 * cw;
    if (modelled > budget.total_bytes) return working_set_exceeded();
    return modelled;
}

// Facts needed only during the walk. The two metadata figures cover every chunk outside the
// frames, VP8X and ANIM included; the bytes are payload only, without chunk headers or padding.
struct WalkState {
    bool anim_seen = false;
    bool icc_flag = false; // VP8X announces a profile
    std::uint32_t iccp_chunks = 0;
    std::uint64_t metadata_bytes = 0;
    std::uint32_t metadata_chunks = 0;
};

WebpResult<void> apply_container_chunk(const std::uint8_t* header, std::span<const std::uint8_t> payload,
                                       bool first, const WebpAnimationBudget& budget, WebpAnimationLayout& layout,
                                       WalkState& state) {
    if (++state.metadata_chunks > kMetadataChunkLimit)
        return message("WebP元数据块超过4096项", "WebP metadata chunks exceed 4096");
    state.metadata_bytes += payload.size();
    if (state.metadata_bytes > kMetadataLimit) return message("WebP元数据超过8MiB", "WebP metadata exceeds 8 MiB");
    const bool vp8x = is_fourcc(header, "VP8X");
    // VP8X must be the first chunk and may not come again. The length test also makes the fixed
    // offsets read below valid.
    if (first != vp8x || (first && payload.size() != 10)) return invalid();
    if (vp8x) {
        // The mask covers the animation bit, which must be set, and the reserved bits, which must
        // be clear. The profile, alpha, EXIF and XMP bits are let through: 0x22, an animation with
        // a profile, passes.
        if ((payload[0] & 0xC3) != 0x02 || payload[1] != 0 || payload[2] != 0 || payload[3] != 0)
            return message("此WebP不是受控动画", "This WebP is not a supported animation");
        state.icc_flag = (payload[0] & 0x20) != 0;
        layout.canvas_width = le24(payload.data() + 4) + 1;
        layout.canvas_height = le24(payload.data() + 7) + 1;
        if (layout.canvas_width > 65'535 || layout.canvas_height > 65'535 ||
            std::uint64_t{layout.canvas_width} * layout.canvas_height > budget.max_canvas_pixels)
            return canvas_exceeded();
        return {};
    }
    // At container level these belong to a still image; in an animation they may appear only
    // inside ANMF.
    if (is_fourcc(header, "VP8 ") || is_fourcc(header, "VP8L") || is_fourcc(header, "ALPH")) return invalid();
    if (is_fourcc(header, "ANIM")) {
        if (state.anim_seen || payload.size() != 6 || !layout.frames.empty()) return invalid();
        state.anim_seen = true;
        layout.background_bgra = le32(payload.data());
        layout.loop_count = le16(payload.data() + 4);
        return {};
    }
    if (is_fourcc(header, "ICCP")) {
        // One profile of at most 4 MiB is kept; an empty or a second one leaves the animation
        // without a usable profile.
        layout.color_profile = {};
        layout.icc_length = payload.size();
        // The count rises before the other tests, so a second chunk is malformed whatever it
        // holds, and the profile kept from the first is already cleared.
        if (++state.iccp_chunks > 1 || payload.empty()) layout.icc_status = IccReadStatus::Malformed;
        else if (payload.size() > kMaxIccBytes) layout.icc_status = IccReadStatus::TooLarge;
        else {
            layout.icc_status = IccReadStatus::Present;
            // A view into the source, not a copy, so it is valid only while the caller keeps those
            // bytes.
            layout.color_profile = payload;
        }
        return {};
    }
    if (is_fourcc(header, "EXIF") && !payload.empty())
        return message("WebP动画暂不处理EXIF，请使用静态预览", "Use a static preview for WebP animation with EXIF");
    // XMP, an empty EXIF and unknown chunks are accepted without effect on the layout's fields,
    // though they count toward the limits and the walk still records their digest.
    return {};
}

// The colour state of the whole animation, from the ICCP chunk; a cancellation is the reader's.
WebpResult<void> prepare_webp_color(WebpAnimation& animation) {
    const WebpAnimationLayout& layout = animation.layout;
    ImageSourceFacts facts;
    facts.icc_status = layout.icc_status;
    facts.icc_length = layout.icc_length;
    facts.icc_stored_bytes = layout.icc_length.value_or(0);
    facts.header_facts_read = true;
    facts.bit_depth = 8;
    facts.color_model = SourceColorModel::Rgb;
    std::optional<std::vector<std::uint8_t>> profile;
    // Only a present profile has bytes to copy. A malformed, oversized or absent one goes on as
    // its status alone and does not stop the opening by itself here.
    if (layout.icc_status == IccReadStatus::Present) {
        auto copied = copy_icc_bytes(layout.color_profile, animation.cancel);
        if (!copied) {
            // The token is asked first, so a copy that fails after a cancel is reported as
            // cancelled and not as a profile error.
            if (animation.cancel.is_cancelled()) return std::unexpected(WebpAnimationError{WebpCancelled{}});
            return std::unexpected(WebpAnimationError{WebpMessageError{copied.error().message()}});
        }
        profile = std::move(*copied);
    }
    auto color = prepare_animation_color(facts, std::move(profile), animation.cancel);
    if (!color) {
        if (animation.cancel.is_cancelled()) return std::unexpected(WebpAnimationError{WebpCancelled{}});
        return std::unexpected(WebpAnimationError{WebpMessageError{color.error().message()}});
    }
    animation.color = std::move(*color);
    return check_webp_color_pool(animation);
}

} // namespace

WebpResult<void> check_webp_color_pool(WebpAnimation& animation) {
    const AnimationColorFigures figures = animation_color_figures(animation.color, animation.layout.canvas_width);
    // Keeps the unsigned subtraction further down from wrapping.
    if (figures.held < figures.per_frame) return invalid();
    const std::uint64_t largest = std::max(figures.per_frame, animation.color_high_water);
    // With 4 slots the pool is split into 8 shares, so one frame's buffers may reach 1,048,576
    // bytes. The high-water mark takes part, so a later, smaller figure does not lower the charge,
    // and it is raised only when the check passes.
    if (largest * (animation.budget.frame_slots + 4) > 8'388'608 ||
        figures.held - figures.per_frame > animation.color_reservation)
        return message("WebP颜色元数据超过预留池", "WebP color metadata exceeds its reserved pool");
    animation.color_high_water = largest;
    return {};
}

void WebpDemuxerFree::operator()(WebPDemuxer* demuxer) const { webp_api().WebPDemuxDelete(demuxer); }

WebpAnimationError webp_message(const char* zh, const char* en) { return {WebpMessageError{{zh, en}}}; }
WebpAnimationError webp_invalid() {
    return webp_message("WebP块、目录或范围无效", "Invalid WebP chunk, directory or range");
}

core::BilingualText webp_animation_error_text(const WebpAnimationError& error) {
    if (const auto* m = std::get_if<WebpMessageError>(&error.kind)) return m->message;
    if (const auto* d = std::get_if<WebpDecoderError>(&error.kind)) return core::BilingualText::untranslated(d->text);
    if (std::holds_alternative<WebpWaitingForFrameSlots>(error.kind))
        return {"等待WebP交付帧释放", "Waiting for WebP frame slots"};
    if (std::holds_alternative<WebpCancelled>(error.kind)) return {"WebP读取已取消", "WebP reading canceled"};
    // Reached by elimination for the restart state, so a new alternative in the variant needs its
    // own test above or it gets this text.
    return {"WebP来源需要重启", "WebP source needs a restart"};
}

// The container list is checked in full on each call, the frames only from first up to but not
// including last: 3 and 5 check frames 3 and 4. The caller must keep first <= last <= the number
// of frames.
WebpResult<void> verify_webp_animation(const WebpAnimation& animation, std::size_t first, std::size_t last) {
    const auto verified = [&](std::span<const WebpDeclarationDigest> list) -> WebpResult<void> {
        switch (verify_webp_declarations(animation.source, list, animation.cancel)) {
        case WebpVerification::Same: return {};
        case WebpVerification::Cancelled: return std::unexpected(WebpAnimationError{WebpCancelled{}});
        case WebpVerification::Changed: break;
        }
        return message("WebP元数据或帧声明已变化，请重新打开",
                       "WebP metadata or frame declarations changed; reopen the image");
    };
    auto container = verified(animation.layout.container);
    if (!container) return container;
    return verified(std::span(animation.layout.frame_declarations).subspan(first, last - first));
}

// The canvas must already have its full size and the rectangle must lie inside it; neither is
// tested here. A cancel between rows leaves the rectangle partly filled.
WebpResult<void> fill_webp_rect(WebpAnimation& animation, const WebpFrameEntry& rect) {
    std::uint8_t colour[4];
    const std::uint32_t bgra = animation.layout.background_bgra;
    // Undoes the little-endian read, giving the bytes in stored order: 0xFF102030 writes 30 20 10
    // FF, that is blue, green, red, alpha.
    for (std::size_t i = 0; i < 4; ++i) colour[i] = static_cast<std::uint8_t>(bgra >> (8 * i));
    const std::size_t stride = std::size_t{animation.layout.canvas_width} * 4;
    for (std::uint32_t row = 0; row < rect.height; ++row) {
        if (animation.cancel.is_cancelled()) return std::unexpected(WebpAnimationError{WebpCancelled{}});
        std::uint8_t* out = animation.canvas.data() + (std::size_t{rect.y} + row) * stride + std::size_t{rect.x} * 4;
        for (std::uint32_t x = 0; x < rect.width; ++x) std::memcpy(out + std::size_t{x} * 4, colour, 4);
    }
    return {};
}

WebpResult<WebpAnimationLayout> scan_webp_animation(std::span<const std::uint8_t> source,
                                                    const WebpAnimationBudget& budget,
                                                    const core::CancelToken& cancel) {
    auto budget_ok = check_budget(budget);
    if (!budget_ok) return std::unexpected(budget_ok.error());
    if (cancel.is_cancelled()) return std::unexpected(WebpAnimationError{WebpCancelled{}});
    // 30 bytes are the 12-byte RIFF header, a chunk header and the 10-byte VP8X payload.
    if (source.size() < 30 || source.size() > budget.input_bytes)
        return message("WebP来源超过输入预算或被截断", "WebP source exceeds its input budget or is truncated");
    // The RIFF size leaves out its own first 8 bytes, so a 1000-byte file must store 992. Trailing
    // bytes after the container are refused.
    if (!is_fourcc(source.data(), "RIFF") || !is_fourcc(source.data() + 8, "WEBP") ||
        std::uint64_t{le32(source.data() + 4)} + 8 != source.size())
        return invalid();
    WebpAnimationLayout layout;
    layout.container.push_back(digest_webp_range(source, 0, 12));
    WalkState state;
    std::size_t position = 12;
    while (position < source.size()) {
        if (cancel.is_cancelled()) return std::unexpected(WebpAnimationError{WebpCancelled{}});
        if (source.size() - position < 8) return invalid();
        const std::uint8_t* header = source.data() + position;
        const std::uint64_t size = le32(header + 4);
        const std::uint64_t end = position + 8 + size + (size & 1);
        if (end > source.size()) return invalid();
        const auto payload = source.subspan(position + 8, static_cast<std::size_t>(size));
        // An ANMF at offset 12 takes the other branch on purpose, where it is refused for not
        // being VP8X.
        if (is_fourcc(header, "ANMF") && position != 12) {
            auto frame = read_anmf(payload, layout, budget, state.anim_seen);
            if (!frame) return std::unexpected(frame.error());
            if (layout.frames.size() == kFrameLimit) return message("WebP目录超过受控上限", "WebP directory exceeds its limit");
            layout.frames.push_back(*frame);
            layout.frame_declarations.push_back(digest_webp_range(source, position, end - position));
        } else {
            auto applied = apply_container_chunk(header, payload, position == 12, budget, layout, state);
            if (!applied) return std::unexpected(applied.error());
            layout.container.push_back(digest_webp_range(source, position, end - position));
            if ((size & 1) != 0 && source[static_cast<std::size_t>(end - 1)] != 0) return invalid();
        }
        position = static_cast<std::size_t>(end);
    }
    if (!state.anim_seen || layout.frames.empty()) return invalid();
    // A promised but missing profile marks the status only; the walk still succeeds, and the
    // profile length stays unset.
    if (state.icc_flag && state.iccp_chunks == 0) layout.icc_status = IccReadStatus::Malformed;
    return layout;
}

WebpResult<WebpAnimation> open_webp_animation(std::span<const std::uint8_t> source,
                                              const WebpAnimationBudget& budget, const core::CancelToken& cancel) {
    auto layout = scan_webp_animation(source, budget, cancel);
    if (!layout) return std::unexpected(layout.error());
    auto modelled = model_webp_animation_workspace(*layout, budget);
    if (!modelled) return std::unexpected(modelled.error());
    // The colour reservation: the kept profile and the colour system's two copies of it.
    const std::uint64_t reservation = 3 * std::uint64_t{layout->color_profile.size()};
    // The colour reservation comes on top of the model and is zero unless a profile was kept.
    if (*modelled + reservation > budget.total_bytes) return working_set_exceeded();

    WebpAnimation animation;
    animation.source = source;
    animation.layout = std::move(*layout);
    animation.budget = budget;
    animation.cancel = cancel;
    animation.modelled_bytes = *modelled;
    animation.color_reservation = reservation;
    animation.slots = FrameSlots(static_cast<std::uint32_t>(budget.frame_slots));
    // The library has to be loaded before the first call through its function table.
    if (auto loaded = load_webp(); !loaded) return std::unexpected(WebpAnimationError{WebpMessageError{loaded.error().message()}});
    // libwebp's demuxer parses the same container; it must agree with the walk.
    const WebPData data{source.data(), source.size()};
    // The 0 refuses partial data. The demuxer keeps pointing into the source bytes, one more
    // reason they must outlive the animation.
    animation.demuxer.reset(webp_api().WebPDemuxInternal(&data, 0, nullptr, WEBP_DEMUX_ABI_VERSION));
    if (!animation.demuxer ||
        webp_api().WebPDemuxGetI(animation.demuxer.get(), WEBP_FF_FRAME_COUNT) != animation.layout.frames.size() ||
        webp_api().WebPDemuxGetI(animation.demuxer.get(), WEBP_FF_CANVAS_WIDTH) != animation.layout.canvas_width ||
        webp_api().WebPDemuxGetI(animation.demuxer.get(), WEBP_FF_CANVAS_HEIGHT) != animation.layout.canvas_height)
        return invalid();

    const std::uint64_t canvas_bytes = std::uint64_t{animation.layout.canvas_width} * animation.layout.canvas_height * 4;
    try {
        animation.canvas.reserve(static_cast<std::size_t>(canvas_bytes));
    } catch (const std::bad_alloc&) {
        return message("WebP缓冲分配失败", "WebP buffer allocation failed");
    }
    // Reserving may give more than asked for. Insisting on the exact size keeps the real
    // allocation equal to what was modelled, and the resize that follows then needs no second one.
    if (animation.canvas.capacity() != canvas_bytes) return working_set_exceeded();
    animation.canvas.resize(static_cast<std::size_t>(canvas_bytes));
    // Needs the layout, budget, cancel token and reservation set above, since its closing pool
    // check reads them.
    auto colour = prepare_webp_color(animation);
    if (!colour) return std::unexpected(colour.error());
    const auto filled = fill_webp_rect(animation, {0, 0, animation.layout.canvas_width, animation.layout.canvas_height});
    if (!filled) return std::unexpected(filled.error());
    return animation;
}

} // namespace brivanta::image
