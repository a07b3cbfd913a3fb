/*
 * Checks an APNG held in memory and prepares it for playback. One scan over the chunks records the
 * declaration, the frame controls and where each frame's data lies; opening then tests the budget,
 * prepares the colour state and allocates the canvas and subframe buffers. Frames are decoded
 * later, one at a time, by rebuilding each as a standalone PNG for libpng. The recorded spans
 * point into the source, so its bytes must outlive the animation unchanged. Reopening scans again
 * and rewinds, for a new loop or a restart.
 */
#include "image/apng/reader.hpp"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "core/checked_math.hpp"
#include "image/byte_order.hpp"
#include "image/decode/metadata_payloads.hpp"

namespace brivanta::image {
namespace {

// Compared with the start of the source and written ahead of each rebuilt frame.
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// 8 MiB for all chunks other than IDAT and fdAT together.
constexpr std::uint64_t kMetadataLimit = 8'388'608;
// A flat 32 MiB added to every canvas allowance, however small the canvas.
constexpr std::uint64_t kFixedAllowance = 33'554'432;

std::unexpected<ApngError> fail(const char* zh, const char* en) { return std::unexpected(apng_rejected(zh, en)); }
std::unexpected<ApngError> unsupported(const char* zh, const char* en) {
    return std::unexpected(ApngError{ApngUnsupported{{zh, en}}});
}
std::unexpected<ApngError> cancelled() { return std::unexpected(ApngError{ApngCancelled{}}); }

// PNG stores its integers big-endian. These two check no bounds; the caller must know the bytes
// are there.
std::uint32_t be32(const std::uint8_t* p) { return read_be32({p, 4}, 0); }
std::uint16_t be16(const std::uint8_t* p) { return read_be16({p, 2}, 0); }

// The upper limits keep the later budget sums far below 64-bit overflow. A zero delay of nothing
// is refused, since frames with a numerator of 0 would then show for no time at all, and the
// nanoseconds must stay below one full second.
bool budget_is_valid(const ApngBudget& budget) {
    const bool zero_delay = budget.zero_delay.seconds == 0 && budget.zero_delay.nanoseconds == 0;
    return budget.max_canvas_pixels >= 1 && budget.max_canvas_pixels <= 32'000'000 && budget.total_bytes >= 1 &&
           budget.total_bytes <= 268'435'456 && budget.input_bytes >= 1 && budget.input_bytes <= 268'435'456 &&
           budget.frame_slots >= 1 && budget.frame_slots <= 4 && !zero_delay &&
           budget.zero_delay.nanoseconds < 1'000'000'000;
}

// The canvas allowance: delivered frames, the working buffers and a fixed reserve.
ApngResult<std::uint64_t> check_apng_canvas_budget(const ApngBudget& budget, std::uint32_t width,
                                                   std::uint32_t height) {
    // Two 32-bit factors cannot overflow a 64-bit product, so it may be formed before the sides
    // are checked.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width < 1 || width > 65'535 || height < 1 || height > 65'535 || pixels > budget.max_canvas_pixels)
        return fail("APNG画布超过尺寸预算", "APNG canvas exceeds the dimension budget");
    // Each slot costs one canvas at four bytes per pixel, on top of 32 bytes per pixel for the
    // rest, or 36 when a side exceeds 16,384. A 1000 x 1000 canvas with 2 slots needs 40 bytes per
    // pixel: 40,000,000 + 33,554,432 = 73,554,432 bytes.
    const std::uint64_t per_pixel = 4 * budget.frame_slots + ((width <= 16'384 && height <= 16'384) ? 32 : 36);
    const std::uint64_t allowance = per_pixel * pixels + kFixedAllowance;
    if (allowance > budget.total_bytes) return fail("APNG缓冲超过总预算", "APNG buffers exceed the total budget");
    return allowance;
}

// Adds the colour side to the canvas allowance: six bytes per pixel of one canvas row, plus
// color_bytes. Opening calls it twice, first with an estimate and then with what the prepared
// colour state holds.
ApngResult<void> check_apng_color_budget(const ApngBudget& budget, const ApngDeclaration& declaration,
                                         std::uint64_t color_bytes) {
    const auto allowance = check_apng_canvas_budget(budget, declaration.canvas_width, declaration.canvas_height);
    if (!allowance) return std::unexpected(allowance.error());
    const auto sum = core::checked_add(std::uint64_t{declaration.canvas_width} * 6, color_bytes);
    // An overflow in either addition leaves total empty and is treated like a sum over the budget.
    const auto total = sum ? core::checked_add(*sum, *allowance) : std::nullopt;
    if (!total || *total > budget.total_bytes)
        return fail("APNG颜色缓冲超过总预算", "APNG color buffers exceed the total budget");
    return {};
}

// Charges a chunk's whole size, including the 12 bytes of length, type and checksum. Empty chunks
// therefore count as well: after 699,050 of them the next one exceeds the limit. The total changes
// only when the chunk is accepted.
ApngResult<void> count_apng_metadata(std::uint64_t& total, const std::uint8_t* type, std::uint32_t length) {
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "fdAT", 4) == 0) return {};
    const auto sum = core::checked_add<std::uint64_t>(total, std::uint64_t{length} + 12);
    if (!sum) return fail("APNG元数据长度溢出", "APNG metadata length overflow");
    if (*sum > kMetadataLimit) return fail("APNG元数据超过8MiB上限", "APNG metadata exceeds the 8 MiB limit");
    total = *sum;
    return {};
}

// The per-scan state of the chunk rules.
struct ScanState {
    bool ihdr_seen = false;
    bool actl_seen = false;
    // Set by the first IDAT. From then on acTL is refused, an iCCP is no longer usable, and a
    // frame may cover just part of the canvas.
    bool image_data_seen = false;
    // Frame controls met so far, held against the declared count both during the scan and at its
    // end.
    std::uint32_t fctl_count = 0;
};

// Reads the canvas size and tests it against the budget before looking at the pixel format, so an
// oversized canvas is reported as such whatever its format.
ApngResult<void> apply_ihdr(const ApngBudget& budget, ApngStructure& out, ScanState& state,
                            std::span<const std::uint8_t> body) {
    if (state.ihdr_seen || body.size() != 13) return fail("APNG的IHDR无效", "Invalid APNG IHDR");
    state.ihdr_seen = true;
    ApngDeclaration& d = out.declaration;
    d.canvas_width = be32(body.data());
    d.canvas_height = be32(body.data() + 4);
    const auto canvas = check_apng_canvas_budget(budget, d.canvas_width, d.canvas_height);
    if (!canvas) return std::unexpected(canvas.error());
    const std::uint8_t depth = body[8], color = body[9], compression = body[10], filter = body[11],
                       interlace = body[12];
    // decode_apng_frame writes depth 8 and no interlacing into the header of every rebuilt frame,
    // so other formats must stop here. Colour type 2 is RGB, 6 is RGBA.
    if (depth != 8 || (color != 2 && color != 6) || interlace != 0)
        return unsupported("APNG动画仅支持非交错8位RGB/RGBA", "APNG animation supports non-interlaced 8-bit RGB/RGBA only");
    if (compression != 0 || filter != 0) return fail("APNG压缩或过滤方法无效", "Invalid APNG compression or filter method");
    d.color_type = color;
    return {};
}

// Opens a new frame with no data yet; apply_chunk attaches the image data that follows. An acTL
// must have come first, because it supplies the count checked here.
ApngResult<void> apply_fctl(ApngStructure& out, ScanState& state, std::span<const std::uint8_t> body) {
    if (body.size() != 26 || !state.actl_seen) return fail("APNG帧控制块无效", "Invalid APNG frame control");
    if (state.fctl_count == UINT32_MAX) return fail("APNG帧数溢出", "APNG frame count overflow");
    // Counts before comparing: with two frames declared, the third control makes 3 > 2 and fails,
    // so the list cannot outgrow the declaration.
    if (++state.fctl_count > out.declaration.frame_count)
        return fail("APNG帧数与声明不一致", "APNG frame count does not match its declaration");
    ApngFrameControl c;
    c.width = be32(body.data() + 4);
    c.height = be32(body.data() + 8);
    c.x = be32(body.data() + 12);
    c.y = be32(body.data() + 16);
    c.delay_numerator = be16(body.data() + 20);
    c.delay_denominator = be16(body.data() + 22);
    c.dispose = body[24];
    c.blend = body[25];
    const ApngDeclaration& d = out.declaration;
    const bool inside = c.width != 0 && c.height != 0 && std::uint64_t{c.x} + c.width <= d.canvas_width &&
                        std::uint64_t{c.y} + c.height <= d.canvas_height;
    // A control ahead of the first IDAT describes the default image, which always fills the
    // canvas.
    const bool whole = c.x == 0 && c.y == 0 && c.width == d.canvas_width && c.height == d.canvas_height;
    if (!inside || c.dispose > 2 || c.blend > 1 || (!state.image_data_seen && !whole))
        return fail("APNG帧区域或合成方法无效", "Invalid APNG frame rectangle or composition");
    out.frames.push_back({c, {}});
    return {};
}

// Sorts one complete chunk into the structure. The caller guarantees at least 12 bytes. Checksums
// are not verified here but stored with the data, for the step that later reads it.
ApngResult<void> apply_chunk(const ApngBudget& budget, ApngStructure& out, ScanState& state,
                             std::span<const std::uint8_t> chunk) {
    const std::uint8_t* type = chunk.data() + 4;
    // Eight bytes of length and type come before the body and four of checksum after it, hence the
    // 12.
    const auto body = chunk.subspan(8, chunk.size() - 12);
    const std::uint32_t crc = be32(chunk.data() + chunk.size() - 4);
    ApngDeclaration& d = out.declaration;
    const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (is("IHDR")) return apply_ihdr(budget, out, state, body);
    if (is("acTL")) {
        // One acTL at most, and only ahead of the image data: whether the default image is a frame
        // is settled at the first IDAT.
        if (body.size() != 8 || state.actl_seen || state.image_data_seen)
            return fail("APNG动画控制块无效", "Invalid APNG animation control");
        state.actl_seen = true;
        d.frame_count = be32(body.data());
        d.play_count = be32(body.data() + 4);
        if (d.frame_count < 1 || d.frame_count > 0x7FFF'FFFF || d.play_count > 0x7FFF'FFFF)
            return fail("APNG帧数或循环次数无效", "Invalid APNG frame or play count");
        try {
            // Reserves for 65,536 frames at most, so a tiny file that declares two billion cannot
            // claim memory for them; beyond that the list grows as controls really arrive.
            out.frames.reserve(std::min<std::uint32_t>(d.frame_count, 65'536));
        } catch (const std::bad_alloc&) {
            return fail("APNG缓冲分配失败", "APNG buffer allocation failed");
        }
        return {};
    }
    if (is("fcTL")) return apply_fctl(out, state, body);
    if (is("IDAT")) {
        if (!state.image_data_seen) {
            state.image_data_seen = true;
            // No frame control before the first IDAT means the default image is not part of the
            // animation. Later IDATs do not change this.
            d.default_image_hidden = state.fctl_count == 0;
        }
        // The default image's data belongs to the first frame unless it is hidden; an IDAT after
        // the first fdAT is not image data of any frame.
        if (!d.default_image_hidden && out.frames.size() == 1) out.frames.front().chunks.push_back({body, crc, false});
        return {};
    }
    if (is("fdAT")) {
        // The body needs its four leading bytes and a frame to belong to. While the only frame is
        // the shown default image, its data comes from IDAT, so an fdAT there is an error.
        if (body.size() < 4 || !state.image_data_seen || out.frames.empty() ||
            (out.frames.size() == 1 && !d.default_image_hidden))
            return fail("APNG帧数据无效", "Invalid APNG frame data");
        // The leading four bytes stay in the span because the stored checksum covers them;
        // decoding strips them.
        out.frames.back().chunks.push_back({body, crc, true});
        return {};
    }
    if (is("iCCP")) {
        if (d.iccp_count == UINT32_MAX) return fail("APNG颜色块数量溢出", "APNG color chunk count overflow");
        ++d.iccp_count;
        // One profile before the image data is usable; a second one, or one after it, leaves the
        // animation without a profile.
        if (d.iccp_count == 1 && !state.image_data_seen) {
            d.color_state = ApngColorState::Profile;
            out.color_profile = body;
            out.color_profile_crc = crc;
        } else {
            // The span is emptied too, so the budget check charges nothing for a profile that will
            // not be used.
            d.color_state = ApngColorState::Ignored;
            out.color_profile = {};
        }
        return {};
    }
    if (is("tRNS")) {
        // Kept whole, with length, type and checksum, so that it can be copied unchanged into each
        // rebuilt PNG.
        out.transparency_chunk = chunk;
        return {};
    }
    if (is("eXIf") && !body.empty())
        return unsupported("APNG动画暂不处理EXIF元数据，请使用静态预览", "Use a static preview for APNG with EXIF metadata");
    // Other chunks have no effect beyond their share of the metadata limit.
    return {};
}

// IEND must be empty, follow image data and end exactly where the source ends. A sound PNG without
// acTL is reported as unsupported, not as broken.
ApngResult<void> check_end(const ApngStructure& out, const ScanState& state, std::uint64_t chunk_length,
                           bool ends_source) {
    if (chunk_length != 0 || !state.image_data_seen || !ends_source)
        return fail("APNG结束块或来源长度无效", "Invalid APNG end chunk or source length");
    if (!state.actl_seen) return unsupported("PNG不包含APNG动画", "PNG contains no APNG animation");
    // A surplus has already failed in apply_fctl, so this catches frames that are missing.
    if (state.fctl_count != out.declaration.frame_count)
        return fail("APNG帧数与声明不一致", "APNG frame count does not match its declaration");
    return {};
}

// Writes length, type, data and checksum. A given crc is written as it is, so damage to the source
// data still shows as a mismatch; without one, the checksum is computed over type and data.
void append_chunk(std::vector<std::uint8_t>& png, const char* type, std::span<const std::uint8_t> data,
                  std::optional<std::uint32_t> crc = std::nullopt) {
    const auto put32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    if (!crc) {
        uLong sum = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        sum = crc32_z(sum, data.data(), data.size());
        crc = static_cast<std::uint32_t>(sum);
    }
    put32(*crc);
}

// png_image_free releases what libpng attached to the image, not the struct, which lives on the
// stack.
struct PngImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};

} // namespace

ApngError apng_rejected(const char* zh, const char* en) { return ApngError{ApngRejected{{zh, en}}}; }

// Returns a zero-filled buffer of the asked size, or an error instead of an exception. Reserving
// first lets the capacity be checked before any byte is written, and the resize then stays within
// it. The token is tested between the steps, since large buffers take time.
ApngResult<std::vector<std::uint8_t>> allocate_apng_buffer(std::uint64_t bytes, const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return cancelled();
    std::vector<std::uint8_t> buffer;
    try {
        buffer.reserve(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return fail("APNG缓冲分配失败", "APNG buffer allocation failed");
    } catch (const std::length_error&) {
        return fail("APNG缓冲分配失败", "APNG buffer allocation failed");
    }
    if (cancel.is_cancelled()) return cancelled();
    // The budget was checked with exact sizes, so an allocator that hands out more would break its
    // sums.
    if (buffer.capacity() > bytes) return fail("APNG缓冲超过总预算", "APNG buffers exceed the total budget");
    buffer.resize(static_cast<std::size_t>(bytes), 0);
    if (cancel.is_cancelled()) return cancelled();
    return buffer;
}

// Walks the chunks from offset 8 to IEND, the only successful way out. Every other round moves
// ahead by at least 12 bytes, so the loop ends, and a source without IEND fails as truncated.
ApngResult<ApngStructure> scan_apng_chunks(std::span<const std::uint8_t> source, const ApngBudget& budget,
                                           const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return cancelled();
    if (source.size() < 8) return fail("APNG文件头被截断", "Truncated APNG signature");
    if (!std::equal(kPngSignature.begin(), kPngSignature.end(), source.begin()))
        return fail("APNG文件头无效", "Invalid APNG signature");
    ApngStructure out;
    ScanState state;
    std::uint64_t offset = 8;
    while (true) {
        // The offset never passes the end of the source, so the subtraction cannot wrap.
        if (source.size() - offset < 12) return fail("APNG块被截断", "Truncated APNG chunk");
        const std::uint8_t* header = source.data() + offset;
        const std::uint32_t length = be32(header);
        // Computed in 64 bits, so even the largest 32-bit length cannot wrap past the range check.
        const std::uint64_t next = offset + length + 12;
        if (next > source.size()) return fail("APNG块超出固定来源范围", "APNG chunk exceeds the fixed source range");
        // PNG limits lengths to 31 bits; this also keeps length + 12u below from wrapping in 32
        // bits.
        if (length >= 0x8000'0000u) return fail("APNG块长度无效", "Invalid APNG chunk length");
        const auto counted = count_apng_metadata(out.declaration.metadata_bytes, header + 4, length);
        if (!counted) return std::unexpected(counted.error());
        // Offset 8 is the first chunk. With IHDR enforced there, the later rules can rely on the
        // canvas size.
        if (offset == 8 && std::memcmp(header + 4, "IHDR", 4) != 0)
            return fail("APNG缺少首个IHDR", "APNG is missing the first IHDR");
        const auto chunk = source.subspan(static_cast<std::size_t>(offset), length + 12u);
        if (std::memcmp(header + 4, "IEND", 4) == 0) {
            const auto ended = check_end(out, state, length, next == source.size());
            if (!ended) return std::unexpected(ended.error());
            if (cancel.is_cancelled()) return cancelled();
            return out;
        }
        const auto applied = apply_chunk(budget, out, state, chunk);
        if (!applied) return std::unexpected(applied.error());
        if (cancel.is_cancelled()) return cancelled();
        offset = next;
    }
}

// Decodes one frame to packed BGRA rows in out, which must already have the capacity: it is
// resized but never grown. On failure its content is not to be used.
ApngResult<void> decode_apng_frame(const ApngStructure& structure, const ApngFrameSource& frame,
                                   std::vector<std::uint8_t>& out, const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return cancelled();
    // A standalone PNG of the frame: its own IHDR, the source's transparency and the frame's data
    // as IDAT chunks. fdAT checksums are verified here since the rebuilt chunks carry new ones.
    std::vector<std::uint8_t> png(kPngSignature.begin(), kPngSignature.end());
    std::uint64_t data_bytes = 0;
    for (const auto& chunk : frame.chunks) data_bytes += chunk.data.size() + 12;
    try {
        // The fixed parts take 8 + 25 + 12 = 45 bytes, less than the 64 reserved, and each data
        // chunk is counted with its 12 bytes of framing. The appends after this block therefore do
        // not reallocate, which matters because they run outside the try.
        png.reserve(static_cast<std::size_t>(64 + structure.transparency_chunk.size() + data_bytes));
    } catch (const std::bad_alloc&) {
        return fail("APNG缓冲分配失败", "APNG buffer allocation failed");
    }
    std::array<std::uint8_t, 13> ihdr{};
    for (std::size_t i = 0; i < 4; ++i) {
        // Most significant byte first: a width of 258 becomes 0, 0, 1, 2.
        ihdr[i] = static_cast<std::uint8_t>(frame.control.width >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<std::uint8_t>(frame.control.height >> (24 - 8 * i));
    }
    // The last three bytes stay 0 for compression, filter and interlace, the only values
    // apply_ihdr lets through.
    ihdr[8] = 8;
    ihdr[9] = structure.declaration.color_type;
    append_chunk(png, "IHDR", ihdr);
    // PNG wants tRNS before the image data. Without one the span is empty and nothing is added.
    png.insert(png.end(), structure.transparency_chunk.begin(), structure.transparency_chunk.end());
    for (const auto& chunk : frame.chunks) {
        if (!chunk.frame_data) {
            append_chunk(png, "IDAT", chunk.data, chunk.stored_crc);
            continue;
        }
        // The checksum covers the type name and the whole body, so it must be tested before the
        // name changes to IDAT and the four leading bytes go.
        uLong sum = crc32(0, reinterpret_cast<const Bytef*>("fdAT"), 4);
        sum = crc32_z(sum, chunk.data.data(), chunk.data.size());
        if (static_cast<std::uint32_t>(sum) != chunk.stored_crc)
            return std::unexpected(ApngError{ApngDecoderError{"fdAT: CRC error"}});
        append_chunk(png, "IDAT", chunk.data.subspan(4));
    }
    append_chunk(png, "IEND", {});
    if (cancel.is_cancelled()) return cancelled();

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Set up before the first libpng call, so every return from here on frees the image.
    const std::unique_ptr<png_image, PngImageFree> owner(&image);
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return std::unexpected(ApngError{ApngDecoderError{image.message}});
    if (image.width != frame.control.width || image.height != frame.control.height)
        return fail("APNG子帧尺寸与缓冲不一致", "APNG subframe dimensions do not match its buffer");
    // libpng converts to four bytes per pixel with straight alpha, as the blending expects; RGB
    // pixels without transparency come out opaque.
    image.format = PNG_FORMAT_BGRA;
    const std::uint64_t bytes = std::uint64_t{image.width} * image.height * 4;
    // Tested against the capacity, not the size, so the resize cannot replace the buffer that was
    // budgeted.
    if (bytes > out.capacity())
        return fail("APNG子帧尺寸与缓冲不一致", "APNG subframe dimensions do not match its buffer");
    out.resize(static_cast<std::size_t>(bytes));
    // A row stride of 0 means tightly packed rows, which blend_apng_subframe relies on.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
        return std::unexpected(ApngError{ApngDecoderError{image.message}});
    if (cancel.is_cancelled()) return cancelled();
    return {};
}

// The colour state of the whole animation: the kept iCCP chunk checked and inflated as a still
// PNG's is, then inspected; further colour chunks leave it without a profile. gAMA and cHRM are
// not mapped, as on stills: frames without a profile show as sRGB.
ApngResult<AnimationColor> prepare_apng_color(const ApngStructure& structure, const core::CancelToken& cancel) {
    ImageSourceFacts facts;
    facts.header_facts_read = true;
    // Fixed facts, since apply_ihdr admits only 8-bit RGB with or without alpha.
    facts.bit_depth = 8;
    facts.color_model = SourceColorModel::Rgb;
    facts.icc_stored_bytes = structure.color_profile.size();
    std::optional<std::vector<std::uint8_t>> profile;
    switch (structure.declaration.color_state) {
    case ApngColorState::None: facts.icc_status = IccReadStatus::Absent; break;
    // A duplicate or late profile is passed on as malformed rather than absent, so the two cases
    // stay distinguishable.
    case ApngColorState::Ignored: facts.icc_status = IccReadStatus::Malformed; break;
    case ApngColorState::Profile: {
        auto iccp = read_iccp_chunk(structure.color_profile, structure.color_profile_crc, cancel);
        if (!iccp) {
            // Tested before the error is used, so that a read stopped by the token is not reported
            // as a bad profile.
            if (cancel.is_cancelled()) return cancelled();
            return std::unexpected(ApngError{ApngRejected{iccp.error().message()}});
        }
        facts.icc_status = iccp->status;
        if (iccp->profile_found) facts.icc_length = iccp->profile_length;
        profile = std::move(iccp->profile);
        break;
    }
    }
    auto color = prepare_animation_color(facts, std::move(profile), cancel);
    if (!color) {
        if (cancel.is_cancelled()) return cancelled();
        return std::unexpected(ApngError{ApngRejected{color.error().message()}});
    }
    return std::move(*color);
}

// Opens in order of cost: budget and source size first, then the scan, the colour state and
// finally the two large buffers. The work sits in a lambda so that all its early returns pass one
// place, where any error that arrives with the token set becomes a cancellation.
ApngResult<ApngAnimation> open_apng_animation(std::span<const std::uint8_t> source, const ApngBudget& budget,
                                              const core::CancelToken& cancel) {
    auto opened = [&]() -> ApngResult<ApngAnimation> {
        if (cancel.is_cancelled()) return cancelled();
        if (!budget_is_valid(budget))
            return fail("APNG预算或零延时策略无效", "Invalid APNG budget or zero-delay policy");
        if (source.size() > budget.input_bytes) return fail("APNG来源超过读入预算", "APNG source exceeds the input budget");
        ApngAnimation animation;
        animation.source = source;
        animation.budget = budget;
        animation.cancel = cancel;
        auto structure = scan_apng_chunks(source, budget, cancel);
        if (!structure) return std::unexpected(structure.error());
        animation.structure = std::move(*structure);
        const ApngDeclaration& d = animation.structure.declaration;
        // The kept profile is charged as its decompression would need it.
        const std::uint64_t profile = animation.structure.color_profile.size();
        // Three times the stored size, tested before anything is inflated: a 100,000-byte profile
        // is charged 300,000 bytes.
        const auto checked = check_apng_color_budget(budget, d, 3 * profile);
        if (!checked) return std::unexpected(checked.error());
        const std::uint64_t frames = std::uint64_t{d.frame_count} + (d.default_image_hidden ? 1 : 0);
        const auto product = core::checked_mul<std::uint64_t>(frames, std::uint64_t{d.canvas_width} * 4);
        if (!product || *product >= UINT64_MAX - kFixedAllowance)
            return fail("APNG解码逻辑额度溢出", "APNG decoder accounting overflow");
        auto colour = prepare_apng_color(animation.structure, cancel);
        if (!colour) return std::unexpected(colour.error());
        animation.color = std::move(*colour);
        // Repeats the test with the memory the prepared colour state really holds, before the
        // canvas is allocated.
        const auto held = check_apng_color_budget(
            budget, d, animation_color_figures(animation.color, d.canvas_width).held);
        if (!held) return std::unexpected(held.error());
        if (cancel.is_cancelled()) return cancelled();
        const std::uint64_t canvas_bytes = std::uint64_t{d.canvas_width} * d.canvas_height * 4;
        // Both buffers get the size of a full canvas, since no accepted frame is larger. The zero
        // fill makes the canvas start fully transparent.
        auto canvas = allocate_apng_buffer(canvas_bytes, cancel);
        if (!canvas) return std::unexpected(canvas.error());
        auto subframe = allocate_apng_buffer(canvas_bytes, cancel);
        if (!subframe) return std::unexpected(subframe.error());
        animation.canvas = std::move(*canvas);
        animation.subframe = std::move(*subframe);
        animation.slots = FrameSlots(static_cast<std::uint32_t>(budget.frame_slots));
        return animation;
    }();
    if (!opened && cancel.is_cancelled()) return cancelled();
    return opened;
}

// Rewinds to the first frame. The cycle, generation and the ended and poisoned flags are left to
// the caller.
ApngResult<void> reopen_apng_source(ApngAnimation& animation) {
    if (animation.cancel.is_cancelled()) return cancelled();
    auto rescanned = scan_apng_chunks(animation.source, animation.budget, animation.cancel);
    if (!rescanned) return std::unexpected(rescanned.error());
    // The new scan serves only as a check: the structure from opening stays in use, so a source
    // whose declaration differs is refused.
    if (!(rescanned->declaration == animation.structure.declaration))
        return fail("APNG来源声明已改变", "APNG source declaration changed");
    animation.pending.reset();
    animation.previous = {};
    animation.frame_index = 0;
    const std::size_t stride = std::size_t{animation.structure.declaration.canvas_width} * 4;
    // Cleared row by row so that a cancel is noticed midway; the canvas is then partly cleared,
    // and the caller has to keep the animation poisoned.
    for (std::size_t row = 0; row < animation.structure.declaration.canvas_height; ++row) {
        if (animation.cancel.is_cancelled()) return cancelled();
        std::memset(animation.canvas.data() + row * stride, 0, stride);
    }
    return {};
}

} // namespace brivanta::image
