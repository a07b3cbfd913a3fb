/*
 * Reads the directory of an icon or cursor file, chooses its best entry, and decodes one entry to
 * pixels. `read_icon_directory` refuses a broken header outright but keeps a broken entry with its
 * error, so the rest of the file stays usable and indices still match the file.
 * `decode_icon_entry` copies the chosen payload behind a new one-entry icon header, checks it
 * against the entry, hands it to the PNG or bitmap payload decoder and compares the resulting
 * dimensions with the directory. The directory refers to the caller's bytes rather than owning
 * them, so they must outlive it.
 */
#include "image/icon/directory.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/byte_order.hpp"
#include "image/icon/payload.hpp"

namespace brivanta::image {

namespace {

using core::BilingualText;
using core::Error;

// Limits both the length of a source file and the sum of storage that `check_icon_residency` adds
// up.
constexpr std::uint64_t kMaxSource = 268'435'456;
constexpr std::uint64_t kMaxPayload = 268'435'434; // 256 MiB less the one-entry header
// The 6-byte directory header plus one 16-byte entry; also the payload's offset in the wrapped
// file.
constexpr std::size_t kWrappedHeader = 22;
constexpr std::uint64_t kEntryRecordBytes = 80; // what one directory entry is counted at
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

Error icon_error(const char* zh, const char* en) { return Error::bad_input({zh, en}); }
Error icon_budget(const char* zh, const char* en) { return Error::budget({zh, en}); }

Error size_mismatch() {
    return icon_error("ICO图像尺寸与目录不一致", "ICO image dimensions do not match its directory");
}

core::Result<void> check_icon_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled())
        return Error(core::ErrorKind::cancelled, {"ICO读取已取消", "ICO reading canceled"});
    return {};
}

bool is_png(std::span<const std::uint8_t> payload) {
    return payload.size() >= 8 && std::equal(std::begin(kPngSignature), std::end(kPngSignature),
                                             payload.begin());
}

// The 12-byte header is left out on purpose: `check_icon_payload_header` admits it separately
// because its size fields are 16 bits wide.
bool is_dib_header_size(std::uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The caller must have checked that the whole directory lies inside `bytes`, since the record is
// sliced without a test: index 2 starts at 6 + 32 = 38.
IconDirectoryEntry read_entry(std::span<const std::uint8_t> bytes, std::size_t index,
                              IconKind kind, std::uint64_t directory_end) {
    const auto raw = bytes.subspan(6 + 16 * index, 16);
    IconDirectoryEntry entry;
    entry.index = index;
    std::copy(raw.begin(), raw.end(), entry.raw_entry.begin());
    // One byte cannot hold 256, so the format writes that size as 0.
    entry.width = raw[0] == 0 ? 256 : raw[0];
    entry.height = raw[1] == 0 ? 256 : raw[1];
    entry.kind = kind;
    // These two words depend on the kind: colour planes and bit count for an icon, hotspot x and y
    // for a cursor.
    const std::uint16_t first = read_le16(raw, 4);
    const std::uint16_t second = read_le16(raw, 6);
    entry.payload_size = read_le32(raw, 8);
    entry.payload_offset = read_le32(raw, 12);
    // A payload must not be empty, overlap the directory or run past the end of the file.
    // `decode_icon_entry` slices the source on the strength of this test.
    bool valid = raw[3] == 0 && entry.payload_size != 0 && entry.payload_offset >= directory_end &&
                 entry.payload_offset + entry.payload_size <= bytes.size();
    if (kind == IconKind::Icon) {
        entry.bit_count = second;
        valid = valid && first <= 256 && second <= 256;
    } else {
        entry.hotspot_x = first;
        entry.hotspot_y = second;
        // The hotspot must be a pixel of the image: for a width of 32, x = 31 passes and 32 does
        // not.
        valid = valid && first < entry.width && second < entry.height;
    }
    // Recorded rather than returned, so the failure surfaces only when this entry is the one to be
    // decoded.
    if (!valid)
        entry.error = BilingualText{"图标或光标目录项范围或声明无效",
                                    "Invalid icon or cursor entry range or declaration"};
    return entry;
}

// The width and height a payload's own header declares, checked against its entry.
core::Result<void> check_icon_payload_header(std::span<const std::uint8_t> payload,
                                             const IconDirectoryEntry& entry) {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    if (is_png(payload)) {
        const std::uint8_t ihdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        // A PNG has to open with a 13-byte IHDR chunk. Signature, length, type, data and checksum
        // take 8 + 4 + 4 + 13 + 4 = 33 bytes, hence more than 32.
        if (payload.size() <= 32 || !std::equal(std::begin(ihdr), std::end(ihdr), payload.begin() + 8))
            return icon_error("ICO内PNG头无效", "Invalid PNG header inside ICO");
        width = read_be32(payload, 16);
        height = read_be32(payload, 20);
    } else {
        if (payload.size() <= 3) return icon_error("ICO图像负载被截断", "Truncated ICO image payload");
        const std::uint32_t header = read_le32(payload, 0);
        // Requiring the whole declared header here is what keeps the field reads below inside the
        // payload.
        if ((header != 12 && !is_dib_header_size(header)) || payload.size() < header)
            return icon_error("ICO内DIB头不受支持或被截断", "Unsupported or truncated ICO DIB header");
        std::int64_t doubled = 0;
        if (header == 12) {
            width = read_le16(payload, 4);
            doubled = read_le16(payload, 6);
        } else {
            const auto signed_width = static_cast<std::int32_t>(read_le32(payload, 4));
            doubled = static_cast<std::int32_t>(read_le32(payload, 8));
            if (signed_width < 1 || doubled < 1)
                return icon_error("ICO内DIB须为正向尺寸", "ICO DIB dimensions must be positive");
            width = static_cast<std::uint64_t>(signed_width);
        }
        // The header counts colour and mask rows together, so 64 stands for an image 32 pixels
        // high.
        if (doubled == 0 || doubled % 2 != 0)
            return icon_error("ICO内DIB高度必须为正偶数", "ICO DIB height must be positive and even");
        height = static_cast<std::uint64_t>(doubled / 2);
    }
    // The payload must agree exactly with the directory; later steps rely on this and compute with
    // the entry's dimensions instead of reading the header again.
    if (width < 1 || width > 256 || height < 1 || height > 256 || width != entry.width ||
        height != entry.height)
        return size_mismatch();
    return {};
}

core::Result<void> check_cursor_payload(std::span<const std::uint8_t> payload) {
    // Bytes 24 and 25 are the IHDR bit depth and colour type; 8 and 6 mean 8-bit RGBA.
    const bool png_ok = is_png(payload) && payload.size() > 32 && payload[24] == 8 && payload[25] == 6;
    const bool dib_ok = !is_png(payload) && payload.size() > 39 &&
                        is_dib_header_size(read_le32(payload, 0)) && read_le16(payload, 14) == 32 &&
                        read_le32(payload, 16) == 0;
    if (png_ok || dib_ok) return {};
    return icon_error("CUR仅支持8位RGBA PNG或无压缩32位DIB；其它光标像素操作暂不支持",
                      "CUR supports RGBA8 PNG or uncompressed 32-bit DIB only; other cursor pixel "
                      "operations are unsupported");
}

// A 32-bit DIB whose alpha bytes are all zero takes its transparency from the AND mask, which the
// bitmap decoder applies; what it cannot honour is refused here: colour tables or profiles beside
// the pixels, and a mask cut short.
core::Result<void> check_zero_alpha_payload(std::span<const std::uint8_t> payload,
                                            const IconDirectoryEntry& entry,
                                            const core::CancelToken& cancel) {
    // PNG payloads and bitmaps other than uncompressed 32-bit pass untouched, because the rule
    // concerns only alpha stored in the pixels.
    if (is_png(payload) || payload.size() < 40) return {};
    const std::uint32_t header = read_le32(payload, 0);
    if (!is_dib_header_size(header) || read_le16(payload, 14) != 32 || read_le32(payload, 16) != 0)
        return {};
    // Four bytes per pixel need no row padding. Using the entry's size is valid only after
    // `check_icon_payload_header` has matched it to the payload.
    const std::uint64_t row = std::uint64_t{entry.width} * 4;
    const std::uint64_t colour = row * entry.height;
    if (header + colour > payload.size())
        return icon_error("ICO像素负载被截断", "Truncated ICO pixel payload");
    for (std::uint32_t y = 0; y < entry.height; ++y) {
        BRIVANTA_TRY_VOID(check_icon_cancel(cancel));
        const auto pixels = payload.subspan(header + y * row, row);
        for (std::size_t a = 3; a < pixels.size(); a += 4) {
            // The first non-zero alpha settles the matter: the image has transparency of its own
            // and the checks below do not apply.
            if (pixels[a] != 0) return {};
        }
    }
    // Bytes 112 and 116 are read only for the 124-byte header, the one long enough to contain
    // these profile fields.
    const bool extras = read_le32(payload, 32) != 0 ||
                        (header == 124 && (read_le32(payload, 112) != 0 || read_le32(payload, 116) != 0));
    if (extras)
        return icon_error("ICO零alpha兼容格式不支持附加颜色表或配置",
                          "Zero-alpha ICO compatibility does not support extra color tables or "
                          "profiles");
    // One bit per pixel, with rows padded to 4 bytes: a 48 by 48 image takes 8 bytes a row and 384
    // in all.
    const std::uint64_t mask = ((std::uint64_t{entry.width} + 31) / 32) * 4 * entry.height;
    const std::uint64_t after = payload.size() - header - colour;
    // No bytes after the pixels means no mask, which is accepted; a mask that is begun must be
    // complete.
    if (after != 0 && after < mask) return icon_error("ICO的AND掩码被截断", "Truncated ICO AND mask");
    return {};
}

// Adds the caller's resident bytes, the directory's storage, the error texts and the payload
// buffer, and returns the sum or a budget error.
core::Result<std::uint64_t> check_icon_residency(const IconDirectory& directory,
                                                 std::uint64_t resident, std::uint64_t buffer) {
    std::uint64_t total = resident;
    const auto add = [&total](std::uint64_t term) {
        // Compares against the room left before adding, so the total neither passes the limit nor
        // wraps. The second test cannot underflow because the first has bounded `term`.
        if (term > kMaxSource || total > kMaxSource - term) return false;
        total += term;
        return true;
    };
    // Counts capacity, not size, since that is what the vector really occupies.
    bool fits = add(kEntryRecordBytes * directory.entries.capacity()) && add(buffer);
    for (const IconDirectoryEntry& entry : directory.entries) {
        if (entry.error) fits = fits && add(entry.error->zh.capacity() + entry.error->en.capacity());
    }
    if (!fits) return icon_budget("ICO输入驻留量超过256MiB预算", "ICO input storage exceeds the 256 MiB budget");
    return total;
}

} // namespace

// Looks at the first four bytes only; a kind returned here does not mean that the directory is
// valid.
std::optional<IconKind> icon_kind_of(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0 || bytes[1] != 0 || bytes[3] != 0) return std::nullopt;
    if (bytes[2] == 1) return IconKind::Icon;
    if (bytes[2] == 2) return IconKind::Cursor;
    return std::nullopt;
}

// Nothing of the payloads is decoded here. Cancellation is looked at on entry, before each record
// and once more at the end, so a cancelled read does not return a directory.
core::Result<IconDirectory> read_icon_directory(std::span<const std::uint8_t> bytes, IconKind kind,
                                                const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_icon_cancel(cancel));
    if (bytes.size() > kMaxSource)
        return icon_budget("ICO文件超过256MiB读入上限", "ICO file exceeds the 256 MiB input limit");
    if (bytes.size() <= 5) return icon_error("ICO目录头被截断", "Truncated ICO directory header");
    const std::uint16_t type = kind == IconKind::Icon ? 1 : 2;
    const std::uint16_t count = read_le16(bytes, 4);
    if (read_le16(bytes, 0) != 0 || read_le16(bytes, 2) != type || count == 0 || count > 256)
        return icon_error("图标或光标目录头无效，仅支持1至256项",
                          "Invalid icon or cursor directory; expected 1 to 256 entries");
    // Three entries end at 6 + 48 = 54, the earliest offset at which a payload may start.
    const std::uint64_t directory_end = 6 + 16 * std::uint64_t{count};
    if (bytes.size() < directory_end) return icon_error("ICO目录被截断", "Truncated ICO directory");
    IconDirectory directory;
    directory.source = bytes;
    directory.kind = kind;
    try {
        // Reserving up front confines allocation failure for the entry array to this block and
        // spares the loop from reallocating it.
        directory.entries.reserve(count);
    } catch (const std::bad_alloc&) {
        return icon_error("ICO目录分配失败", "ICO directory allocation failed");
    }
    for (std::size_t i = 0; i < count; ++i) {
        BRIVANTA_TRY_VOID(check_icon_cancel(cancel));
        directory.entries.push_back(read_entry(bytes, i, kind, directory_end));
    }
    BRIVANTA_TRY_VOID(check_icon_cancel(cancel));
    return directory;
}

// The directory must have at least one entry, as `read_icon_directory` guarantees; with none,
// `size() - 1` would wrap.
std::size_t pick_best_icon_entry(const IconDirectory& directory) {
    const auto& entries = directory.entries;
    // If no entry is valid, all become eligible, so the search still ends and the caller gets an
    // entry whose error it can report.
    const bool any_valid = std::ranges::any_of(entries, [](const auto& e) { return !e.error; });
    const auto eligible = [&](const IconDirectoryEntry& e) { return !any_valid || !e.error; };
    const auto area = [](const IconDirectoryEntry& e) { return std::uint64_t{e.width} * e.height; };
    // The last eligible entry starts; an earlier one replaces it only when strictly better.
    std::size_t best = entries.size() - 1;
    while (!eligible(entries[best])) --best;
    // Entries after this one are ineligible, so the scan need not go further.
    const std::size_t last = best;
    for (std::size_t i = 0; i < last; ++i) {
        const IconDirectoryEntry& e = entries[i];
        if (!eligible(e)) continue;
        const IconDirectoryEntry& b = entries[best];
        // Bit count decides before area: a 32 by 32 entry of 32 bits beats a 48 by 48 one of 8.
        // Among three equal entries the last stays; if the last is worse, the first of the equal
        // ones before it wins.
        if (e.bit_count > b.bit_count || (e.bit_count == b.bit_count && area(e) > area(b))) best = i;
    }
    return best;
}

core::Result<DecodedImage> decode_icon_entry(const IconDirectory& directory,
                                             const IconDecodeRequest& request,
                                             const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_icon_cancel(cancel));
    if (request.index >= directory.entries.size())
        return icon_error("ICO尺寸索引越界", "ICO size index is out of range");
    const IconDirectoryEntry& entry = directory.entries[request.index];
    if (entry.error) return Error::bad_input(*entry.error);
    // The output is counted at 4 bytes per pixel, so a 256 by 256 entry needs 262,144 bytes.
    // Checked before any buffer is allocated.
    if (std::uint64_t{entry.width} * entry.height * 4 > request.output_budget)
        return icon_budget("ICO图像超过当前读取预算", "ICO image exceeds the current output budget");
    if (entry.payload_size > kMaxPayload)
        return icon_budget("ICO所选负载超过256MiB上限", "Selected ICO payload exceeds 256 MiB");
    const std::uint64_t buffer_size = entry.payload_size + kWrappedHeader;
    // Checked with the requested size first, so that a payload over the budget is refused before
    // memory is taken for it.
    BRIVANTA_TRY_VOID(check_icon_residency(directory, request.resident_bytes, buffer_size));
    std::vector<std::uint8_t> buffer;
    try {
        buffer.reserve(buffer_size);
    } catch (const std::bad_alloc&) {
        return icon_error("ICO负载分配失败", "ICO payload allocation failed");
    }
    // Repeated with the real capacity, as `reserve` may give more than asked. The sum goes on to
    // the payload decoder as what is already held.
    BRIVANTA_TRY(const std::uint64_t resident,
                 check_icon_residency(directory, request.resident_bytes, buffer.capacity()));
    BRIVANTA_TRY_VOID(check_icon_cancel(cancel));
    // A one-entry icon header in front of the payload: whatever the source kind, the bitmap
    // decoder then reads a valid one-image icon file.
    buffer.insert(buffer.end(), {0, 0, 1, 0, 1, 0});
    // The record fills bytes 6 to 21 with its size fields intact; the words that do not suit the
    // new file are patched below.
    buffer.insert(buffer.end(), entry.raw_entry.begin(), entry.raw_entry.end());
    // In a cursor record bytes 10 to 13 are the hotspot, which an icon reader would take for
    // planes and bit count. They become 1 and 0; the hotspot itself stays in `entry`.
    if (entry.kind == IconKind::Cursor) {
        const std::uint8_t planes_and_bits[4] = {1, 0, 0, 0};
        std::copy(std::begin(planes_and_bits), std::end(planes_and_bits), buffer.begin() + 10);
    }
    const std::uint8_t offset[4] = {kWrappedHeader, 0, 0, 0};
    // The offset field is at 6 + 12 = 18 and must point at the payload's new place, just behind
    // the 22-byte header.
    std::copy(std::begin(offset), std::end(offset), buffer.begin() + 18);
    const auto source = directory.source.subspan(entry.payload_offset, entry.payload_size);
    // Fits the reserved capacity exactly as computed, so the buffer does not move and the capacity
    // counted above still holds.
    buffer.insert(buffer.end(), source.begin(), source.end());
    // A view into `buffer`, which must not grow from here on.
    const auto payload = std::span<const std::uint8_t>(buffer).subspan(kWrappedHeader);

    BRIVANTA_TRY_VOID(check_icon_payload_header(payload, entry));
    if (entry.kind == IconKind::Cursor) BRIVANTA_TRY_VOID(check_cursor_payload(payload));
    BRIVANTA_TRY_VOID(check_zero_alpha_payload(payload, entry, cancel));
    BRIVANTA_TRY_VOID(check_icon_cancel(cancel));
    const bool own = request.mode == DecodeBudgetMode::Own;
    core::Result<DecodedImage> decoded = [&] {
        // A PNG is passed bare, without the wrapping header, while a bitmap goes as the complete
        // one-entry file. Each is given with the size that matches: payload length or buffer
        // capacity.
        if (is_png(payload)) {
            const IconPayload png{payload, payload.size(), request.output_budget, resident};
            return own ? decode_icon_png_payload(png, cancel) : decode_icon_png_payload_shared(png, cancel);
        }
        const IconPayload dib{buffer, buffer.capacity(), request.output_budget, resident};
        return own ? decode_icon_dib_payload(dib, cancel) : decode_icon_dib_payload_shared(dib, cancel);
    }();
    // Tested before the result, so a cancelled job reports cancellation even if the decoder
    // returned another error.
    BRIVANTA_TRY_VOID(check_icon_cancel(cancel));
    if (!decoded) return decoded;
    const DecodedImage& image = *decoded;
    // The decoder's own view of the size is compared as well: encoded, final and pixel dimensions
    // must all equal the entry's, so a result that was scaled or turned to other dimensions is
    // refused.
    if (image.encoded_width != entry.width || image.encoded_height != entry.height ||
        image.width != entry.width || image.height != entry.height ||
        image.pixels.width != entry.width || image.pixels.height != entry.height)
        return size_mismatch();
    // Describes the file the user opened, not the wrapped copy: the size is that of the whole
    // source, and the format is Ico even for a PNG payload.
    decoded->encoded_size = directory.source.size();
    decoded->source_format = ImageSourceFormat::Ico;
    return decoded;
}

} // namespace brivanta::image
