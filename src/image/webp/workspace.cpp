/*
 * Works out how much memory decoding a WebP file would take, and refuses the file if that doesn't
 * fit. The container is walked first into a layout: canvas size, frame size and the payloads that
 * matter. Either the lossless or the lossy estimate then takes the highest of several possible
 * peaks, and the decoded canvas is added before the final test. An animation is priced by its
 * first frame, though the framing of all its top-level chunks is checked. The layout's spans point
 * into the caller's bytes, which must outlive the check.
 */
#include "image/webp/workspace.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/checked_math.hpp"
#include "image/codecs/decoder.hpp"
#include "image/webp/lossless_model.hpp"

namespace brivanta::image {

namespace {

// 256 KiB that must fit before the container is read at all.
constexpr std::uint64_t kParseAllowance = 262'144;
// 64 KiB added on top of each estimate.
constexpr std::uint64_t kDecodeAllowance = 65'536;
// 18 MiB, the part of the lossy estimate that doesn't depend on the image size.
constexpr std::uint64_t kVp8Fixed = 18'874'368;
constexpr std::uint8_t kAnimationFlag = 0x02;
constexpr std::uint8_t kAlphaFlag = 0x10;

struct Chunk {
    char tag[4];
    std::span<const std::uint8_t> payload;

    // Compares exactly four bytes, as the tag has no terminator. Names must be four characters
    // long, so "VP8 " needs its space.
    bool is(const char* name) const { return std::memcmp(tag, name, 4) == 0; }
};

// The chunks of an area, one at a time; each must fit the area with its pad byte.
class ChunkWalk {
public:
    ChunkWalk(std::span<const std::uint8_t> area, const core::CancelToken& cancel)
        : area_(area), cancel_(cancel) {}

    // An empty optional means the area ended exactly on a chunk boundary; leftover bytes too short
    // for a chunk header are an error.
    core::Result<std::optional<Chunk>> next() {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        if (position_ == area_.size()) return std::optional<Chunk>{};
        // position_ never passes the end, so this subtraction can't wrap.
        if (area_.size() - position_ < 8) return webp_invalid_data();
        const std::uint64_t length = read_le32(area_, position_ + 4);
        const std::uint64_t start = position_ + 8;
        // Odd payloads carry a pad byte. A chunk of length 5 at position 0 has its payload at 8 to
        // 12 and ends at 14, so a 13-byte area is refused although the payload fits. The sums are
        // 64-bit, so a huge stored length can't wrap.
        const std::uint64_t padded = start + length + (length & 1);
        if (start + length > area_.size() || padded > area_.size()) return webp_invalid_data();
        Chunk chunk{};
        std::memcpy(chunk.tag, area_.data() + position_, 4);
        chunk.payload = area_.subspan(start, length);
        position_ = padded;
        return std::optional<Chunk>(chunk);
    }

private:
    std::span<const std::uint8_t> area_;
    const core::CancelToken& cancel_;
    std::size_t position_ = 0;
};

struct Size {
    std::uint32_t width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// Limits each side as well as the area, since a long thin image can pass the pixel limit alone.
// Zero sides are refused here too.
core::Result<void> check_canvas(Size size) {
    if (size.width < 1 || size.height < 1 || size.width > kMaxDecodedSide ||
        size.height > kMaxDecodedSide ||
        std::uint64_t{size.width} * size.height > kMaxDecodedPixels) {
        return webp_over_budget();
    }
    return {};
}

core::Result<Size> read_vp8_header(std::span<const std::uint8_t> payload) {
    // The lowest bit of the first byte must be clear, which marks a key frame, and the three fixed
    // bytes are VP8's start code.
    if (payload.size() < 10 || (payload[0] & 1) != 0 || payload[3] != 0x9d || payload[4] != 0x01 ||
        payload[5] != 0x2a) {
        return webp_invalid_data();
    }
    // Each side is the low 14 bits; the top two hold a scaling hint. 0x4280 gives 0x0280, which is
    // 640.
    const Size size{read_le16(payload, 6) & 0x3fffu, read_le16(payload, 8) & 0x3fffu};
    if (size.width == 0 || size.height == 0 ||
        std::uint64_t{size.width} * size.height > kMaxDecodedPixels) {
        return webp_over_budget();
    }
    // The upper 19 bits of the 3-byte tag are the first partition's length, which must fit after
    // the 10 header bytes.
    if ((read_le24(payload, 0) >> 5) > payload.size() - 10) return webp_invalid_data();
    return size;
}

struct Vp8lHeader {
    Size size;
    bool alpha = false;
};

core::Result<Vp8lHeader> read_vp8l_header(std::span<const std::uint8_t> payload) {
    if (payload.size() < 5 || payload[0] != 0x2f) return webp_invalid_data();
    const std::uint32_t v = read_le32(payload, 1);
    if ((v >> 29) != 0) return webp_invalid_data();
    // Each side is stored less one in 14 bits, followed by an alpha bit and a 3-bit version that
    // must be 0. 0x1077C27F holds 639, 479 and the alpha bit: 640 × 480 with alpha.
    const Vp8lHeader header{{(v & 0x3fff) + 1, ((v >> 14) & 0x3fff) + 1}, ((v >> 28) & 1) != 0};
    if (std::uint64_t{header.size.width} * header.size.height > kMaxDecodedPixels)
        return webp_over_budget();
    return header;
}

// What the layout walk keeps: the canvas, the frame the estimate is for, and its chunks.
struct Layout {
    Size canvas;
    Size frame;
    bool animated = false;
    bool alpha_flag = false;
    // After read_layout succeeds, exactly one of `lossy` and `lossless` is set. The optional keeps
    // a missing chunk apart from one with an empty payload, and the spans still include the
    // bitstream headers.
    std::optional<std::span<const std::uint8_t>> lossy, lossless, alpha;
};

// Walks the rest of an area only to check its framing.
core::Result<void> walk_rest(ChunkWalk& walk) {
    while (true) {
        BRIVANTA_TRY(const auto chunk, walk.next());
        if (!chunk) return {};
    }
}

// Later chunks of the same kind are ignored, not refused.
void keep_first(std::optional<std::span<const std::uint8_t>>& slot, const Chunk& chunk) {
    if (!slot) slot = chunk.payload;
}

// Reads fixed offsets up to byte 15 without a size test, relying on read_extended having refused
// frame chunks under 24 bytes.
core::Result<void> read_first_frame(const Chunk& frame_chunk, Layout& layout,
                                    const core::CancelToken& cancel) {
    const auto payload = frame_chunk.payload;
    const std::uint64_t x = read_le24(payload, 0), y = read_le24(payload, 3);
    layout.frame = {read_le24(payload, 6) + 1, read_le24(payload, 9) + 1};
    // Offsets are stored halved and sizes less one. On a canvas 100 wide, a stored x of 20 and
    // width of 59 give 40 + 60 = 100, which just fits. Only the two lowest flag bits, blending and
    // disposal, may be set.
    if (payload[15] > 3 || 2 * x + layout.frame.width > layout.canvas.width ||
        2 * y + layout.frame.height > layout.canvas.height) {
        return webp_invalid_data();
    }
    // The frame's own chunks begin after its 16-byte header and get a walk of their own, so none
    // can reach past the frame.
    ChunkWalk frame_walk(payload.subspan(16), cancel);
    BRIVANTA_TRY(const auto first, frame_walk.next());
    if (!first) return webp_invalid_data();
    if (first->is("ALPH")) {
        BRIVANTA_TRY(const auto image, frame_walk.next());
        // Separate alpha counts only when the lossy image follows it directly.
        if (!image || !image->is("VP8 ")) return webp_invalid_data();
        layout.alpha = first->payload;
        layout.lossy = image->payload;
    } else if (first->is("VP8L")) {
        layout.lossless = first->payload;
    } else if (first->is("VP8 ")) {
        layout.lossy = first->payload;
    } else {
        return webp_invalid_data();
    }
    return walk_rest(frame_walk);
}

core::Result<Layout> read_extended(const Chunk& vp8x, ChunkWalk& walk,
                                   const core::CancelToken& cancel) {
    const auto header = vp8x.payload;
    // Ten bytes: flags, three reserved bytes, then width and height less one in three bytes each.
    // The reserved bits and bytes must be zero.
    if (header.size() != 10 || (header[0] & 0xc1) != 0 || header[1] != 0 || header[2] != 0 ||
        header[3] != 0) {
        return webp_invalid_data();
    }
    Layout layout;
    layout.canvas = {read_le24(header, 4) + 1, read_le24(header, 7) + 1};
    // The canvas is bounded before any frame is measured against it.
    BRIVANTA_TRY_VOID(check_canvas(layout.canvas));
    layout.animated = (header[0] & kAnimationFlag) != 0;
    layout.alpha_flag = (header[0] & kAlphaFlag) != 0;
    std::optional<std::span<const std::uint8_t>> animation;
    std::optional<Chunk> first_frame;
    while (true) {
        BRIVANTA_TRY(const auto chunk, walk.next());
        if (!chunk) break;
        if (chunk->is("ANMF")) {
            // 24 is the 16-byte frame header plus one 8-byte chunk header. Each frame chunk is
            // tested, though only the first is kept.
            if (chunk->payload.size() < 24) return webp_invalid_data();
            if (!first_frame) first_frame = chunk;
        } else if (chunk->is("ANIM")) {
            keep_first(animation, *chunk);
        } else if (chunk->is("VP8 ")) {
            keep_first(layout.lossy, *chunk);
        } else if (chunk->is("VP8L")) {
            keep_first(layout.lossless, *chunk);
        } else if (chunk->is("ALPH")) {
            keep_first(layout.alpha, *chunk);
        }
    }
    layout.frame = layout.canvas;
    if (layout.animated) {
        // An ANIM payload is a 4-byte background colour and a 2-byte loop count.
        if (!animation || animation->size() != 6 || !first_frame) return webp_invalid_data();
        BRIVANTA_TRY_VOID(read_first_frame(*first_frame, layout, cancel));
    } else if (first_frame) {
        return webp_invalid_data();
    }
    // Equal answers mean both images or neither, and exactly one is needed.
    if (layout.lossy.has_value() == layout.lossless.has_value()) return webp_invalid_data();
    // A lossless bitstream carries its own alpha, so a separate alpha chunk beside it is refused.
    if (layout.lossless && layout.alpha) return webp_invalid_data();
    return layout;
}

core::Result<Layout> read_layout(std::span<const std::uint8_t> bytes,
                                 const core::CancelToken& cancel) {
    // The RIFF length leaves out its own 8-byte header: a 1000-byte file must state 992, and extra
    // bytes at the end are refused.
    if (bytes.size() < 12 || !starts_with(bytes, "RIFF") ||
        std::memcmp(bytes.data() + 8, "WEBP", 4) != 0 ||
        std::uint64_t{read_le32(bytes, 4)} + 8 != bytes.size()) {
        return webp_invalid_data();
    }
    ChunkWalk walk(bytes.subspan(12), cancel);
    BRIVANTA_TRY(const auto first, walk.next());
    if (!first) return webp_invalid_data();
    Layout layout;
    if (first->is("VP8 ")) {
        BRIVANTA_TRY(layout.canvas, read_vp8_header(first->payload));
        layout.lossy = first->payload;
    } else if (first->is("VP8L")) {
        BRIVANTA_TRY(const Vp8lHeader header, read_vp8l_header(first->payload));
        layout.canvas = header.size;
        layout.alpha_flag = header.alpha;
        layout.lossless = first->payload;
    } else if (first->is("VP8X")) {
        // Here the canvas comes from the extended header; the bitstream's own size is compared
        // with the frame later, in the estimates.
        return read_extended(*first, walk, cancel);
    } else {
        return webp_invalid_data();
    }
    layout.frame = layout.canvas;
    BRIVANTA_TRY_VOID(walk_rest(walk));
    return layout;
}

core::Result<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
    const auto sum = core::checked_add(a, b);
    if (!sum) return webp_overflow();
    return *sum;
}

// The alpha plane's workspace A: uncompressed, or a lossless bitstream after the header byte.
core::Result<std::uint64_t> alpha_workspace(std::span<const std::uint8_t> alpha, Size frame,
                                            const WebpBudget& budget) {
    const std::uint64_t n = std::uint64_t{frame.width} * frame.height;
    // Values from 32 up set a reserved bit or a preprocessing value above 1.
    if (alpha.empty() || alpha[0] >= 32) return webp_invalid_data();
    // The two lowest bits choose the compression: 0 is raw, 1 is lossless.
    switch (alpha[0] & 3) {
    case 0:
        // Raw alpha is one byte per pixel after the header byte: a 100 × 50 frame needs exactly
        // 5001 bytes and is charged 5000.
        if (alpha.size() != n + 1) return webp_invalid_data();
        return n;
    case 1: {
        BRIVANTA_TRY(const LosslessWorkspace model,
                     vp8l_workspace(alpha.subspan(1), frame.width, frame.height, budget));
        // Two candidate peaks, of which the higher counts. With n = 1000, a workspace of 6000 and
        // 500 bytes of transform data, they are 10,000 and 5,500.
        return std::max(model.workspace + 4 * n, model.transform_data + 5 * n);
    }
    default:
        return webp_invalid_data();
    }
}

core::Result<std::uint64_t> lossless_estimate(const Layout& layout, const WebpBudget& budget) {
    BRIVANTA_TRY(const Vp8lHeader header, read_vp8l_header(*layout.lossless));
    // Catches an extended or animated file whose container states another size than the bitstream.
    if (header.size != layout.frame) return webp_invalid_data();
    BRIVANTA_TRY(const LosslessWorkspace model,
                 vp8l_workspace(layout.lossless->subspan(5), layout.frame.width,
                                layout.frame.height, budget));
    const std::uint64_t n = std::uint64_t{layout.frame.width} * layout.frame.height;
    const std::uint64_t nc = std::uint64_t{layout.canvas.width} * layout.canvas.height;
    // The second term is the frame and the whole canvas in BGRA side by side, which outweighs the
    // decode for a small frame on a large canvas.
    if (layout.animated) return std::max(model.workspace + 4 * n, 4 * n + 4 * nc);
    return layout.alpha_flag ? model.workspace : model.workspace + 4 * n;
}

core::Result<std::uint64_t> lossy_estimate(const Layout& layout, const WebpBudget& budget) {
    BRIVANTA_TRY(const Size size, read_vp8_header(*layout.lossy));
    if (size != layout.frame) return webp_invalid_data();
    const std::uint64_t mbw = (std::uint64_t{size.width} + 15) / 16,
                        mbh = (std::uint64_t{size.height} + 15) / 16;
    // Whole 16 × 16 macroblocks at 1.5 bytes a pixel: 100 × 50 rounds up to 7 × 4 blocks, or 112 ×
    // 64, giving 10,752. With a 2000-byte payload, v comes to 18,897,144.
    const std::uint64_t f = (16 * mbw * 16 * mbh * 3) / 2;
    const std::uint64_t v = f + 192 * mbw * mbh + 64 * mbw + 3 * layout.lossy->size() +
                            2 * std::uint64_t{size.width} + kVp8Fixed;
    const std::uint64_t n = std::uint64_t{size.width} * size.height;
    const std::uint64_t nc = std::uint64_t{layout.canvas.width} * layout.canvas.height;
    // A still image's alpha chunk counts only when the header's alpha flag is set; an animation's
    // counts without it.
    const bool alpha_used = layout.alpha && (layout.alpha_flag || layout.animated);
    if (!alpha_used) {
        if (!layout.animated) return v;
        return std::max({v, f + 3 * n, 4 * n + 4 * nc});
    }
    BRIVANTA_TRY(const std::uint64_t a, alpha_workspace(*layout.alpha, size, budget));
    if (!layout.animated) return std::max(v, f + a);
    // Each term is a possible peak at a different moment, so the highest is taken and they are not
    // summed.
    return std::max({a, v + n, f + 5 * n, 4 * n + 4 * nc});
}

} // namespace

core::Result<FormatWorkspace> check_webp_workspace_within(std::span<const std::uint8_t> bytes,
                                                          std::uint64_t resident_bytes,
                                                          std::uint64_t limit_bytes,
                                                          const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    // The resident bytes must already include the file itself, and the limit may only lower the
    // ceiling.
    if (resident_bytes < bytes.size() || limit_bytes == 0 || limit_bytes > kDecodeCeiling)
        return webp_over_budget();
    // A lower limit is expressed as memory already in use, so the shared total test needs no
    // second limit. Under a 256 MiB ceiling, a 64 MiB limit adds 192 MiB to the resident bytes.
    BRIVANTA_TRY(const std::uint64_t resident, add(resident_bytes, kDecodeCeiling - limit_bytes));
    const WebpBudget budget{cancel, resident};
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    if (bytes.size() > kDecodeCeiling || bytes.size() > resident) return webp_over_budget();
    BRIVANTA_TRY_VOID(check_webp_total(budget, kParseAllowance));
    BRIVANTA_TRY(const Layout layout, read_layout(bytes, cancel));
    // The plain bitstream headers were checked for area only, so the side limit is applied here,
    // before the estimates multiply.
    BRIVANTA_TRY_VOID(check_canvas(layout.canvas));
    BRIVANTA_TRY_VOID(check_canvas(layout.frame));
    // One of the two payloads is set, so without a lossless one the lossy one can be dereferenced.
    BRIVANTA_TRY(const std::uint64_t estimate, layout.lossless ? lossless_estimate(layout, budget)
                                                               : lossy_estimate(layout, budget));
    BRIVANTA_TRY(const std::uint64_t decode_workspace, add(estimate, kDecodeAllowance));
    // The output is the full canvas, even when the first frame covers only part of it.
    const std::uint64_t decoded = 4 * std::uint64_t{layout.canvas.width} * layout.canvas.height;
    BRIVANTA_TRY_VOID(check_webp_total(budget, kDecodeAllowance));
    BRIVANTA_TRY(const std::uint64_t total, add(decoded, decode_workspace));
    BRIVANTA_TRY_VOID(check_webp_total(budget, total));
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    // The reported decode workspace already contains the 64 KiB allowance.
    return FormatWorkspace{layout.canvas.width, layout.canvas.height, decoded,
                           kDecodeAllowance,    decode_workspace,     0};
}

core::Result<FormatWorkspace> check_webp_workspace(std::span<const std::uint8_t> bytes,
                                                   std::uint64_t accounted_source,
                                                   const core::CancelToken& cancel) {
    // With the whole ceiling as the limit, nothing extra is added to the resident bytes.
    return check_webp_workspace_within(bytes, accounted_source, kDecodeCeiling, cancel);
}

} // namespace brivanta::image
