/*
 * Reads the ICC and EXIF payloads found inside image containers, under fixed size limits and with
 * frequent cancellation checks. For a PNG profile, `read_iccp_chunk` verifies the CRC and the
 * chunk header, then passes the compressed rest to `inflate_icc_profile`. For EXIF,
 * `record_exif_payload` strips the prefix, has `read_exif_orientation` validate the first
 * directory, and then extracts the supported fields. A damaged ICC profile is a status inside a
 * successful result, whereas a damaged EXIF directory is an error that the caller receives.
 */
#include "image/decode/metadata_payloads.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include <zlib.h>

#include "image/codecs/decoder.hpp"
#include "image/metadata/exif_extract.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::size_t kProbeStep = 65'536;
constexpr std::size_t kInflateStep = 32'768;
constexpr std::uint32_t kMaxFirstDirectoryEntries = 256;
constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kTypeShort = 3;

Error invalid_first_directory() {
    return Error::bad_input({"EXIF首目录无效", "Invalid first EXIF directory"});
}

// The size in bytes of one value of a TIFF field type (1 to 13), or 0 for an unknown type.
std::uint32_t tiff_type_size(std::uint16_t type) {
    constexpr std::array<std::uint8_t, 14> kSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < kSizes.size() ? kSizes[type] : 0;
}

// The TIFF header's byte order: read through `big_endian` once the mark is known.
struct TiffReader {
    std::span<const std::uint8_t> bytes;
    bool big_endian = false;
    std::uint16_t u16(std::size_t at) const {
        return big_endian ? read_be16(bytes, at) : read_le16(bytes, at);
    }
    std::uint32_t u32(std::size_t at) const {
        return big_endian ? read_be32(bytes, at) : read_le32(bytes, at);
    }
};

// Grows `out` for `needed` bytes: doubling, capped at one byte past the profile limit so that an
// oversized stream is noticed without holding more.
core::Result<void> grow_profile_buffer(std::vector<std::uint8_t>& out, std::size_t needed) {
    if (needed <= out.capacity()) return {};
    const std::size_t target = std::min<std::size_t>(std::max(needed, 2 * out.capacity()),
                                                     kMaxIccProfileBytes + 1);
    try {
        out.reserve(target);
    } catch (const std::bad_alloc&) {
        return icc_allocation_error();
    }
    return {};
}

// Owns a zlib inflater for the length of one profile.
class Inflater {
public:
    // `stream_` is zeroed first, as inflateInit needs: null allocator fields select zlib's own.
    // inflateEnd runs only after a successful init. A copy is ruled out because two owners would
    // free the same zlib state.
    Inflater() { ok_ = inflateInit(&stream_) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return ok_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

} // namespace

Error metadata_cancelled_error() {
    return Error(core::ErrorKind::cancelled,
                 {"图片元数据读取已取消", "Image metadata reading canceled"});
}

core::Result<void> check_metadata_cancelled(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return metadata_cancelled_error();
    return {};
}

Error metadata_limit_error() {
    return Error::budget({"图片元数据超过8MiB上限", "Image metadata exceeds the 8 MiB limit"});
}

Error icc_allocation_error() {
    return Error::budget({"ICC配置分配失败", "ICC profile allocation failed"});
}

core::Result<std::uint32_t> crc32_chunks(std::initializer_list<std::span<const std::uint8_t>> ranges,
                                         const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const auto range : ranges) {
        // An empty range makes no crc32 call. That matters when its data pointer is null, since
        // zlib then returns the initial value and the CRC gathered so far would be lost.
        for (std::size_t at = 0; at < range.size(); at += kProbeStep) {
            BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
            const std::size_t step = std::min(kProbeStep, range.size() - at);
            crc = crc32(crc, range.data() + at, static_cast<uInt>(step));
        }
    }
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    return static_cast<std::uint32_t>(crc);
}

// `result` starts as Malformed, so each early return without a status reports a damaged stream and
// carries no bytes. Output passes through `scratch` and is appended in steps, which keeps memory
// tied to what the stream really produces rather than to a length it claims.
core::Result<InflatedProfile> inflate_icc_profile(std::span<const std::uint8_t> input,
                                                  const core::CancelToken& cancel) {
    InflatedProfile result;
    Inflater inflater;
    if (!inflater.ok()) return icc_allocation_error();
    z_stream& stream = inflater.stream();
    // zlib reads at most uInt bytes per call; the iCCP data is at most 8 MiB, well inside it.
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    std::array<std::uint8_t, kInflateStep> scratch{};
    std::vector<std::uint8_t> out;
    bool ended = false;
    for (;;) {
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        // At the top of the loop `out` holds at most 4,194,304 bytes, so `ask` is at least 1. A
        // profile of exactly 4 MiB gets one more round asking for a single byte: if it comes, the
        // profile is TooLarge; if not, it can be accepted.
        const std::size_t ask = std::min<std::size_t>(kInflateStep, kMaxIccProfileBytes + 1 - out.size());
        stream.next_out = scratch.data();
        stream.avail_out = static_cast<uInt>(ask);
        // After the end of the stream inflate is not called again; the untouched `avail_out` makes
        // `produced` 0 and leads to the final checks.
        const int status = ended ? Z_STREAM_END : inflate(&stream, Z_NO_FLUSH);
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        // Z_BUF_ERROR is let through because it only means no progress was possible. With all
        // input supplied at the start, a truncated stream then shows up as `produced` 0 without
        // `ended`.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return result;
        ended = ended || status == Z_STREAM_END;
        const std::size_t produced = ask - stream.avail_out;
        if (produced == 0) {
            // A stream that stopped early, produced nothing, or has bytes after its end.
            if (!ended || out.empty() || stream.avail_in != 0) return result;
            result.status = IccReadStatus::Present;
            result.bytes = std::move(out);
            return result;
        }
        BRIVANTA_TRY_VOID(grow_profile_buffer(out, out.size() + produced));
        out.insert(out.end(), scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(produced));
        if (out.size() > kMaxIccProfileBytes) {
            result.status = IccReadStatus::TooLarge;
            return result;
        }
    }
}

core::Result<IccpChunkResult> read_iccp_chunk(std::span<const std::uint8_t> data,
                                              std::uint32_t stored_crc,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    if (data.size() > kMaxImageMetadataBytes) return metadata_limit_error();
    IccpChunkResult result;
    // Set before any check, so the chunk's length is reported for a damaged profile too.
    result.chunk_data_length = data.size();
    static constexpr std::uint8_t kType[] = {'i', 'C', 'C', 'P'};
    // A PNG chunk's CRC covers its type bytes and its data but not the length field, so the type
    // goes in first.
    BRIVANTA_TRY(const std::uint32_t crc, crc32_chunks({kType, data}, cancel));
    if (crc != stored_crc) return result;
    // PNG allows a profile name of 1 to 79 bytes, so its terminating zero must lie within the
    // first 80. The compression method follows and must be 0, and the stream comes after it: with
    // a 3-byte name the zero is at 3, the method at 4 and the stream at 5.
    const auto name_area = data.first(std::min<std::size_t>(data.size(), 80));
    const auto nul = std::find(name_area.begin(), name_area.end(), std::uint8_t{0});
    const auto nul_at = static_cast<std::size_t>(nul - name_area.begin());
    if (nul == name_area.end() || nul_at == 0 || nul_at + 1 >= data.size() || data[nul_at + 1] != 0)
        return result;
    BRIVANTA_TRY(InflatedProfile inflated, inflate_icc_profile(data.subspan(nul_at + 2), cancel));
    result.status = inflated.status;
    if (inflated.status == IccReadStatus::Present) {
        result.profile_found = true;
        // The length has to be taken before the move below empties `inflated.bytes`.
        result.profile_length = inflated.bytes.size();
        result.profile = std::move(inflated.bytes);
    }
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    return result;
}

core::Result<std::vector<std::uint8_t>> copy_icc_bytes(std::span<const std::uint8_t> bytes,
                                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    std::vector<std::uint8_t> copy;
    try {
        copy.reserve(bytes.size());
    } catch (const std::bad_alloc&) {
        return icc_allocation_error();
    }
    for (std::size_t at = 0; at < bytes.size(); at += kProbeStep) {
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        const auto step = bytes.subspan(at, std::min(kProbeStep, bytes.size() - at));
        copy.insert(copy.end(), step.begin(), step.end());
    }
    return copy;
}

core::Result<ImageOrientation> read_exif_orientation(std::span<const std::uint8_t> tiff,
                                                     const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    if (tiff.size() < 8) return invalid_first_directory();
    TiffReader reader{tiff};
    if (starts_with(tiff, "MM"))
        reader.big_endian = true;
    else if (!starts_with(tiff, "II"))
        return invalid_first_directory();
    if (reader.u16(2) != 42) return invalid_first_directory();
    const std::uint64_t offset = reader.u32(4);
    // `offset` is 64 bits wide, so adding to a 32-bit value from the file cannot wrap around and
    // slip past the size check.
    if (offset < 8 || offset + 2 > tiff.size()) return invalid_first_directory();
    const std::uint32_t count = reader.u16(offset);
    if (count > kMaxFirstDirectoryEntries) return invalid_first_directory();
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link to the next one. One
    // entry at offset 8 needs 8 + 2 + 12 + 4 = 26 bytes. After this check the entry reads below
    // stay in range.
    if (offset + 2 + 12ULL * count + 4 > tiff.size()) return invalid_first_directory();
    std::optional<ImageOrientation> orientation;
    // The loop does not stop at the orientation: later entries are still validated, and a second
    // orientation tag is refused.
    for (std::uint32_t i = 0; i < count; ++i) {
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        const std::size_t entry = offset + 2 + 12ULL * i;
        const std::uint16_t tag = reader.u16(entry);
        const std::uint16_t type = reader.u16(entry + 2);
        const std::uint64_t values = reader.u32(entry + 4);
        const std::uint32_t type_size = tiff_type_size(type);
        if (type_size == 0) return invalid_first_directory();
        const std::uint64_t value_size = values * type_size;
        // Values of up to 4 bytes sit in the entry itself; larger ones are at an offset stored
        // there. One 8-byte rational at offset 100 needs at least 108 bytes. The product fits 64
        // bits, as a 32-bit count is multiplied by at most 8.
        if (value_size > 4 && std::uint64_t{reader.u32(entry + 8)} + value_size > tiff.size())
            return invalid_first_directory();
        if (tag != kOrientationTag) continue;
        if (orientation || type != kTypeShort || values != 1) return invalid_first_directory();
        // A single SHORT occupies the first two bytes of the 4-byte value field in either byte
        // order, so reading 16 bits at `entry + 8` is right for both "II" and "MM".
        orientation = orientation_from_exif(reader.u16(entry + 8));
        if (!orientation) return invalid_first_directory();
    }
    return orientation.value_or(ImageOrientation::NotRead);
}

core::Result<ExifPayloadFacts> record_exif_payload(bool already_recorded,
                                                   std::span<const std::uint8_t> payload,
                                                   const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    if (already_recorded)
        return Error::bad_input({"EXIF元数据重复", "Duplicate EXIF metadata"});
    // The limit counts the prefix as well, so a prefixed payload leaves 6 bytes less for the TIFF
    // block.
    if (payload.size() > kMaxExifPayloadBytes)
        return Error::budget({"EXIF超过256KiB上限", "EXIF exceeds the 256 KiB limit"});
    static constexpr std::uint8_t kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
    auto tiff = payload;
    if (payload.size() >= sizeof kPrefix &&
        std::memcmp(payload.data(), kPrefix, sizeof kPrefix) == 0)
        tiff = payload.subspan(sizeof kPrefix);
    BRIVANTA_TRY(const ImageOrientation orientation, read_exif_orientation(tiff, cancel));
    ExifPayloadFacts facts{orientation, tiff.size(), payload.size(),
                           extract_supported_exif(tiff, cancel)};
    // The extraction's outcome is stored in `facts` even when it is an error, so without this
    // check a cancellation during it would pass as a mere reason for missing fields.
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    return facts;
}

} // namespace brivanta::image
