/*
 * Splices a colour profile, and on request rebuilt EXIF, into the bytes of an already encoded PNG,
 * JPEG or WebP image. The source's facts come first: its profile is matched against the earlier
 * inspection and copied only if a save may need it. At save time the encoding's structure is
 * checked, a profile is selected from those facts, EXIF is rebuilt, and a per-format writer lays
 * the metadata out. PNG and JPEG get one contiguous block at the offset the structure check
 * returned, while WebP also needs its header flags and file size rewritten. Errors and
 * cancellation end the sequence at the step where they occur.
 */
#include "image/metadata/export_metadata.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include <zlib.h>

#include "image/byte_order.hpp"
#include "image/metadata/exif_export.hpp"
#include "image/metadata/fresh_encoding.hpp"
#include "image/metadata/icc_profile.hpp"

namespace brivanta::image {

namespace {

using core::Error;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kMaxEncodedBytes = 134'217'728;
constexpr std::uint32_t kMaxSide = 65'535;
constexpr std::uint64_t kMaxPixels = 32'000'000;
// This is 4 MiB plus 64 KiB (4,194,304 + 65,536), so a profile at the 4 MiB source limit still has
// room when deflate cannot shrink it.
constexpr std::size_t kMaxCompressedIcc = 4'259'840;
constexpr std::size_t kMaxRebuiltExif = 262'144;
// This is the first size that does not fit. The 16-bit segment length also counts itself (2) and
// the identifier (6), so 65,527 bytes of EXIF give exactly 65,535.
constexpr std::size_t kJpegExifLimit = 65'528;
// A full segment has length 65,535: 65,519 profile bytes plus 2 for the length, 12 for the
// identifier and 2 for the sequence number and total.
constexpr std::size_t kIccPerSegment = 65'519;
constexpr std::size_t kDeflateStep = 65'536;

Error allocation(const char* zh, const char* en) { return Error::io({zh, en}); }

Error too_large_result() {
    return Error::budget({"附加元数据后图片超过128MiB", "Image with metadata exceeds 128 MiB"});
}

Error cannot_keep_icc() {
    return Error::bad_input({"当前颜色状态无法保留ICC，请选择移除元数据", "This color state cannot preserve ICC; choose Strip metadata"});
}

Result<void> check_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return metadata_cancelled();
    return core::ok();
}

// Grows `out` by `extra` bytes of capacity, reporting a refusal with its own message.
Result<void> reserve_more(Bytes& out, std::size_t extra, const char* zh, const char* en) {
    // Reserving up front turns an allocation failure into an error result here, so that appends
    // within the reserved size cannot throw later.
    try {
        out.reserve(out.size() + extra);
    } catch (const std::bad_alloc&) {
        return allocation(zh, en);
    } catch (const std::length_error&) {
        return allocation(zh, en);
    }
    return core::ok();
}

void append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
// The copy goes by the view's size, not by a terminator, so tags with embedded NUL bytes arrive
// whole if the caller gives their length.
void append(Bytes& out, std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    out.insert(out.end(), bytes, bytes + text.size());
}

// Accepts a profile only if it was present in the container, was summarized, and describes RGB
// data of a display, output, input or colour-space class. The signatures are four characters
// padded with spaces, hence "RGB " and "Lab ".
bool is_embeddable_rgb_profile(const SourceColorFacts& color) {
    if (color.container_profile != ContainerProfile::Present || !color.profile_summary) return false;
    const auto& s = *color.profile_summary;
    const auto is = [](const std::array<char, 4>& field, std::string_view text) {
        return std::string_view(field.data(), 4) == text;
    };
    const bool model = color.source_color_model == 0 || color.source_color_model == 1 || color.source_color_model == 4;
    return model && is(s.color_space, "RGB ") && (is(s.connection_space, "XYZ ") || is(s.connection_space, "Lab ")) &&
           (is(s.device_class, "mntr") || is(s.device_class, "prtr") || is(s.device_class, "scnr") ||
            is(s.device_class, "spac"));
}

// The profile as a zlib stream at the fastest level, within its limit.
Result<Bytes> deflate_profile(std::span<const std::uint8_t> profile, const core::CancelToken& cancel) {
    z_stream stream{};
    // A positive window size of 15 selects the zlib wrapper, which a PNG iCCP chunk requires,
    // rather than raw deflate.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return allocation("ICC分配失败", "ICC allocation failed");
    // Releases zlib's state on every return below, including the early ones inside the
    // BRIVANTA_TRY macros.
    struct End {
        z_stream& s;
        ~End() { deflateEnd(&s); }
    } end{stream};
    Bytes out;
    std::size_t fed = 0;
    // Input goes in 64 KiB steps so that cancellation is noticed between them. A 150,000-byte
    // profile is fed as 65,536, 65,536 and 18,928 bytes, the last with Z_FINISH. An empty one
    // makes a single Z_FINISH pass.
    for (;;) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        const std::size_t step = std::min(kDeflateStep, profile.size() - fed);
        stream.next_in = const_cast<Bytef*>(profile.data() + fed);
        stream.avail_in = static_cast<uInt>(step);
        fed += step;
        const int flush = fed == profile.size() ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // Repeats until zlib leaves output space unused, which shows that it has taken the whole
        // step. Leaving earlier would lose input, because the next step overwrites next_in. The
        // final step must also reach Z_STREAM_END, or the stream would lack its end.
        do {
            if (out.size() == out.capacity()) {
                if (out.capacity() >= kMaxCompressedIcc)
                    return Error::budget({"ICC压缩数据超限", "Compressed ICC exceeds its limit"});
                // Capacity starts at 4,096 and doubles, with the last growth cut to the limit.
                // Output that fills the limit and still needs room is a budget error.
                const std::size_t grown = std::min(kMaxCompressedIcc, std::max<std::size_t>(4096, out.capacity() * 2));
                BRIVANTA_TRY_VOID(reserve_more(out, grown - out.size(), "ICC分配失败", "ICC allocation failed"));
            }
            const std::size_t room = out.capacity() - out.size();
            const std::size_t before = out.size();
            // The vector is widened to its capacity so zlib writes into real elements, then cut
            // back to what was produced. With 4,096 bytes before, 4,096 of room and 1,000 left
            // unused, it ends at 7,192.
            out.resize(out.capacity());
            stream.next_out = out.data() + before;
            stream.avail_out = static_cast<uInt>(room);
            status = deflate(&stream, flush);
            out.resize(before + room - stream.avail_out);
            // Z_BUF_ERROR is not a failure here. It only means there was nothing left to do, as
            // when the previous call filled the output exactly.
            if (status == Z_STREAM_ERROR) return allocation("ICC分配失败", "ICC allocation failed");
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        if (flush == Z_FINISH) break;
    }
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    return out;
}

std::uint32_t chunk_crc(std::span<const std::uint8_t> type_and_data) {
    return static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), type_and_data.data(), static_cast<uInt>(type_and_data.size())));
}

// Builds an iCCP chunk and, if there is EXIF, an eXIf chunk right behind it, so that the caller
// needs only one insertion before the image data.
Result<Bytes> png_block(std::span<const std::uint8_t> profile, const std::optional<Bytes>& exif,
                        const core::CancelToken& cancel) {
    BRIVANTA_TRY(const auto compressed, deflate_profile(profile, cancel));
    Bytes block;
    // The 21 extra bytes are length (4), type (4), the name "profile" with its NUL (8),
    // compression method (1) and CRC (4). Only the name, NUL and method, 9 bytes, count towards
    // the chunk length along with the data.
    BRIVANTA_TRY_VOID(reserve_more(block, compressed.size() + 21, "ICC块分配失败", "ICC chunk allocation failed"));
    append_be(block, static_cast<std::uint32_t>(compressed.size() + 9), 4);
    // The explicit length of 13 keeps both trailing NULs: the first ends the profile name, the
    // second is compression method 0.
    append(block, std::string_view("iCCPprofile\0\0", 13));
    append(block, compressed);
    // A PNG CRC covers type and data but not the length field, so the first 4 bytes are skipped.
    // The eXIf chunk below does the same relative to its own start.
    append_be(block, chunk_crc(std::span(block).subspan(4)), 4);
    if (exif) {
        BRIVANTA_TRY_VOID(reserve_more(block, exif->size() + 12, "EXIF块分配失败", "EXIF chunk allocation failed"));
        const std::size_t start = block.size();
        append_be(block, static_cast<std::uint32_t>(exif->size()), 4);
        append(block, std::string_view("eXIf"));
        append(block, *exif);
        append_be(block, chunk_crc(std::span(block).subspan(start + 4)), 4);
    }
    return block;
}

// Puts EXIF in one APP1 segment and then the profile in as many APP2 segments as it needs. EXIF is
// not split, so a set too big for one segment is an error.
Result<Bytes> jpeg_block(std::span<const std::uint8_t> profile, const std::optional<Bytes>& exif,
                         const core::CancelToken& cancel) {
    Bytes block;
    if (exif) {
        if (exif->size() >= kJpegExifLimit)
            return Error::bad_input({"EXIF白名单超过JPEG单APP1容量", "Supported EXIF exceeds one JPEG APP1 segment"});
        BRIVANTA_TRY_VOID(reserve_more(block, exif->size() + 10, "EXIF分片分配失败", "EXIF segment allocation failed"));
        append_be(block, 0xFFE1, 2);
        // The length counts itself and the 6-byte identifier but not the 2-byte marker, so it is
        // the EXIF size plus 8 while the reservation is plus 10.
        append_be(block, static_cast<std::uint16_t>(exif->size() + 8), 2);
        append(block, std::string_view("Exif\0\0", 6));
        append(block, *exif);
    }
    // Rounds up: 65,519 bytes take one segment and 65,520 take two, the second holding a single
    // byte.
    const std::size_t segments = (profile.size() + kIccPerSegment - 1) / kIccPerSegment;
    // Sequence number and total are one byte each, which caps the count at 255. An empty profile
    // gives 0 segments and is refused too.
    if (segments < 1 || segments > 255) return fresh_encoding_error();
    BRIVANTA_TRY_VOID(reserve_more(block, profile.size() + 18 * segments, "ICC分片分配失败", "ICC segment allocation failed"));
    for (std::size_t i = 0; i < segments; ++i) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        const auto piece = profile.subspan(i * kIccPerSegment, std::min(kIccPerSegment, profile.size() - i * kIccPerSegment));
        append_be(block, 0xFFE2, 2);
        append_be(block, static_cast<std::uint16_t>(piece.size() + 16), 2);
        append(block, std::string_view("ICC_PROFILE\0", 12));
        // Numbering starts at 1, and each segment repeats the total so that a reader can
        // reassemble the profile.
        block.push_back(static_cast<std::uint8_t>(i + 1));
        block.push_back(static_cast<std::uint8_t>(segments));
        append(block, piece);
    }
    return block;
}

// Opens a gap at the given position and shifts the rest of the file back. The size limit is tested
// before memory is requested, and the reservation keeps the insertion itself from reallocating.
Result<void> insert_metadata_block(Bytes& encoded, std::size_t position, std::span<const std::uint8_t> block,
                                   const core::CancelToken& cancel) {
    if (encoded.size() + block.size() > kMaxEncodedBytes) return too_large_result();
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    BRIVANTA_TRY_VOID(reserve_more(encoded, block.size(), "编码元数据分配失败", "Encoded metadata allocation failed"));
    encoded.insert(encoded.begin() + static_cast<std::ptrdiff_t>(position), block.begin(), block.end());
    return check_cancel(cancel);
}

// Edits the encoding in place, so an error part way can leave it half changed. The caller then
// returns the error and drops the buffer.
Result<void> write_webp(Bytes& encoded, const FreshEncodingLayout& layout, std::uint32_t width, std::uint32_t height,
                        std::span<const std::uint8_t> profile, const std::optional<Bytes>& exif,
                        const core::CancelToken& cancel) {
    // RIFF chunks are aligned to even sizes. The pad byte is written after the data but not
    // counted in the chunk's size field.
    const std::size_t pad = profile.size() & 1;
    Bytes block;
    BRIVANTA_TRY_VOID(reserve_more(block, profile.size() + pad + 26, "ICC块分配失败", "ICC chunk allocation failed"));
    // A simple WebP has no place to announce metadata, so it first gets a VP8X chunk. Its flags
    // are 0x20 for ICC and 0x10 for alpha, followed by three reserved bytes and the canvas sides
    // minus one in 24 bits: a width of 1,920 is stored as 1,919.
    if (!layout.webp_extended) {
        append(block, std::string_view("VP8X"));
        append_le(block, 10, 4);
        block.push_back(static_cast<std::uint8_t>(0x20 | (layout.webp_alpha ? 0x10 : 0)));
        block.insert(block.end(), 3, 0);
        append_le(block, width - 1, 3);
        append_le(block, height - 1, 3);
    }
    append(block, std::string_view("ICCP"));
    append_le(block, static_cast<std::uint32_t>(profile.size()), 4);
    append(block, profile);
    if (pad) block.push_back(0);
    // Payload, pad and the 8-byte header: 101 bytes of EXIF take 110. Counting this now refuses an
    // oversized result before the encoding is touched.
    const std::size_t exif_chunk = exif ? exif->size() + (exif->size() & 1) + 8 : 0;
    if (encoded.size() + block.size() + exif_chunk > kMaxEncodedBytes) return too_large_result();
    // ICCP has to stand directly after VP8X and before the image data. An existing VP8X ends at
    // byte 30 (12 + 18), whereas a new one is part of the block and goes in at 12, after the RIFF
    // header.
    BRIVANTA_TRY_VOID(insert_metadata_block(encoded, layout.webp_extended ? 30 : 12, block, cancel));
    // Byte 20 holds the VP8X flags in both cases now. An encoding that was already extended had at
    // most its alpha flag set, so the ICC flag must be added here.
    encoded[20] |= 0x20;
    if (exif) {
        encoded[20] |= 0x08;
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        if (encoded.size() + exif_chunk > kMaxEncodedBytes) return too_large_result();
        BRIVANTA_TRY_VOID(reserve_more(encoded, exif_chunk, "EXIF块分配失败", "EXIF chunk allocation failed"));
        // EXIF belongs after the image data, so it is appended at the end instead of going into
        // the inserted block.
        append(encoded, std::string_view("EXIF"));
        append_le(encoded, static_cast<std::uint32_t>(exif->size()), 4);
        append(encoded, *exif);
        if (exif->size() & 1) encoded.push_back(0);
        BRIVANTA_TRY_VOID(check_cancel(cancel));
    }
    // The RIFF size leaves out its own first 8 bytes. It has to be written last, once the ICC and
    // EXIF chunks have settled the final length.
    const auto riff = static_cast<std::uint32_t>(encoded.size() - 8);
    for (std::size_t i = 0; i < 4; ++i) encoded[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return core::ok();
}

// Rebuilds the EXIF for the saved dimensions. With no set available it returns an error, quoting
// the recorded reason if there is one.
Result<Bytes> build_export_exif(const ExportSourceFacts& facts, std::uint32_t width, std::uint32_t height,
                                bool builtin_profile, const core::CancelToken& cancel) {
    if (facts.exif_summary) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        BRIVANTA_TRY(auto exif, rebuild_exif_for_export(*facts.exif_summary, width, height, builtin_profile, cancel));
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        if (exif.size() > kMaxRebuiltExif) return Error::budget({"重建EXIF超过256KiB", "Rebuilt EXIF exceeds 256 KiB"});
        return exif;
    }
    if (!facts.exif_unavailable)
        return Error::bad_input({"此图片没有可保留的EXIF白名单", "This image has no supported EXIF to preserve"});
    return Error::bad_input({"EXIF白名单不可用：" + facts.exif_unavailable->zh,
                             "Supported EXIF is unavailable: " + facts.exif_unavailable->en});
}

}  // namespace

Result<ExportSourceFacts> prepare_icc_for_export(const SourceColorFacts& color,
                                                 std::optional<std::span<const std::uint8_t>> profile) {
    ExportSourceFacts facts{color, nullptr, std::nullopt, nullptr};
    if (!profile) return facts;
    if (profile->size() > kMaxIccBytes) return Error::bad_input({"导出源ICC超过4MiB", "Export source ICC exceeds 4 MiB"});
    // Guards against pairing the facts with another image's profile: the length must match the
    // inspected one, and below, a fresh summary must equal the recorded one.
    if (color.container_profile != ContainerProfile::Present || color.inspected_profile_length != profile->size())
        return Error::bad_input({"源ICC字节与读取事实不一致", "Source ICC bytes do not match the inspection"});
    const Error mismatch = Error::bad_input({"源ICC摘要与字节不一致", "Source ICC summary does not match its bytes"});
    const auto summary = summarize_icc_profile(*profile);
    if (!summary) {
        // A profile that cannot be summarized is consistent only if the facts also lack a summary
        // and say it was not applied as invalid. The facts are then returned without a copy.
        if (!color.profile_summary && color.color_state == ExportColorState::NotAppliedInvalid) return facts;
        return mismatch;
    }
    if (color.profile_summary != *summary) return mismatch;
    if (color.color_state == ExportColorState::ConversionFailed && is_embeddable_rgb_profile(color)) {
        auto copy = std::make_shared<std::vector<std::uint8_t>>();
        BRIVANTA_TRY_VOID(reserve_more(*copy, profile->size(), "导出ICC分配失败", "Export ICC allocation failed"));
        copy->assign(profile->begin(), profile->end());
        facts.icc = std::move(copy);
    }
    return facts;
}

Result<std::shared_ptr<const std::vector<std::uint8_t>>> select_export_profile(const ExportSourceFacts& facts) {
    const auto& color = facts.color;
    // The empty deleter lets the built-in profile share the return type without being freed. The
    // pointer does not own it, so the profile must outlive every user.
    const auto builtin = std::shared_ptr<const std::vector<std::uint8_t>>(&builtin_srgb_profile(), [](const auto*) {});
    const bool no_profile = color.container_profile == ContainerProfile::None && !color.profile_summary;
    const bool plain_model = color.source_color_model == 0 || color.source_color_model == 1;
    // Each state must agree with the other facts before it yields a profile. A contradictory
    // combination or an unlisted state leaves the switch and becomes the cannot-preserve error.
    switch (color.color_state) {
        case ExportColorState::NoProfile:
            if (no_profile) return builtin;
            break;
        case ExportColorState::ConversionFailed:
            if (is_embeddable_rgb_profile(color)) {
                if (facts.icc) return facts.icc;
                return Error::bad_input({"缺少匹配当前像素的源ICC", "Source ICC matching the current pixels is unavailable"});
            }
            break;
        // The pixels were converted, so the built-in profile is embedded, but only if the source
        // profile itself passes the RGB check.
        case ExportColorState::ConvertedIcc:
        case ExportColorState::ConvertedIcc16:
            if (is_embeddable_rgb_profile(color)) return builtin;
            break;
        case ExportColorState::Rasterized:
            if (no_profile && color.bit_depth_class == 0 && plain_model) return builtin;
            break;
        case ExportColorState::HdrMapped:
            if (no_profile && color.bit_depth_class == 1 && plain_model &&
                (color.significant_bits == 10 || color.significant_bits == 12 || color.significant_bits == 16))
                return builtin;
            break;
        default:
            break;
    }
    return cannot_keep_icc();
}

Result<std::vector<std::uint8_t>> build_export_metadata(std::vector<std::uint8_t> encoded, ImageFormat format,
                                                        std::uint32_t width, std::uint32_t height,
                                                        ExportMetadataPolicy policy,
                                                        const std::shared_ptr<const ExportSourceFacts>& facts,
                                                        const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (encoded.size() > kMaxEncodedBytes) return Error::budget({"编码图片超过128MiB", "Encoded image exceeds 128 MiB"});
    // The side and pixel limits both apply: 65,535 × 488 is 31,981,080 pixels and passes, while
    // 65,535 × 489 is 32,046,615 and fails.
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || std::uint64_t{width} * height > kMaxPixels)
        return fresh_encoding_error();
    BRIVANTA_TRY(const auto layout, check_fresh_encoding(encoded, format, width, height, cancel));
    if (policy == ExportMetadataPolicy::Strip) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        return encoded;
    }
    if (format == ImageFormat::Bmp)
        return Error::bad_input({"BMP暂不支持保留ICC或EXIF，请移除元数据", "BMP cannot preserve ICC or EXIF; choose Strip metadata"});
    if (!facts) return Error::bad_input({"此图片没有可核实的颜色来源", "This image has no verified color source"});
    BRIVANTA_TRY(const auto profile, select_export_profile(*facts));
    std::optional<Bytes> exif;
    if (policy == ExportMetadataPolicy::KeepColorAndExif) {
        // Compares contents, not pointers, so a source profile that is byte for byte the built-in
        // one also counts as built-in.
        const bool builtin = *profile == builtin_srgb_profile();
        BRIVANTA_TRY(exif, build_export_exif(*facts, width, height, builtin, cancel));
    }
    switch (format) {
        case ImageFormat::Png: {
            BRIVANTA_TRY(const auto block, png_block(*profile, exif, cancel));
            BRIVANTA_TRY_VOID(insert_metadata_block(encoded, layout.insert_at, block, cancel));
            break;
        }
        case ImageFormat::Jpeg: {
            BRIVANTA_TRY(const auto block, jpeg_block(*profile, exif, cancel));
            BRIVANTA_TRY_VOID(insert_metadata_block(encoded, layout.insert_at, block, cancel));
            break;
        }
        // Only the two WebP formats get here: BMP has returned above, and the structure check
        // refuses values outside the known formats.
        default:
            BRIVANTA_TRY_VOID(write_webp(encoded, layout, width, height, *profile, exif, cancel));
            break;
    }
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    return encoded;
}

}  // namespace brivanta::image
