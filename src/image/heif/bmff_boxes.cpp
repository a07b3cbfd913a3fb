/*
 * Reads the box structure of a HEIF file: bounded field reads through BoxReader, box headers
 * through read_box_header, and the top-level walk in walk_heif_boxes. The walk requires ftyp
 * first, records the payload range of each mdat and passes the single meta box to parse_meta_box.
 * HeifParseState is shared by all these steps and carries the file, the cancel token and the
 * running counts that limit how many headers and directory bytes one file may use.
 */
#include <cstring>

#include "image/byte_order.hpp"
#include "image/heif/heif_directory.hpp"
#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

core::Error heif_unsupported() {
    return unsupported_system_image(
        {"系统图片预检仅支持有完整尺寸关联的独立静态图项；此结构暂不支持",
         "System image preflight requires independent still items with complete dimension "
         "associations; this structure is unsupported"});
}

core::Error heif_invalid() {
    return invalid_system_image({"系统图片BMFF目录、关联或范围无效",
                                 "Invalid system image BMFF directory, association, or range"});
}

core::Error heif_budget() {
    return system_image_message({"系统图片声明尺寸或目录超过预检预算",
                                 "System image dimensions or directory exceed the preflight "
                                 "budget"});
}

// Comparing with the bytes left, instead of adding n to position_, keeps a huge n from wrapping.
// On failure position_ does not move.
core::Result<std::span<const std::uint8_t>> BoxReader::take(std::uint64_t n) {
    if (n > end_ - position_) return heif_invalid();
    const auto bytes = file_.subspan(position_, n);
    position_ += n;
    return bytes;
}

// Reads a big-endian number of 0 to 8 bytes: 01 02 gives 258, and a width of 0 gives 0 and
// consumes nothing.
core::Result<std::uint64_t> BoxReader::number(unsigned n) {
    if (n > 8) return heif_unsupported();
    BRIVANTA_TRY(const auto bytes, take(n));
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
    return value;
}

// One 32-bit word holds the version in its top byte and the flags in the lower 24 bits.
core::Result<BoxReader::FullBox> BoxReader::full_box() {
    BRIVANTA_TRY(const std::uint64_t word, number(4));
    return FullBox{static_cast<std::uint8_t>(word >> 24),
                   static_cast<std::uint32_t>(word & 0xFF'FFFF)};
}

core::Result<std::string_view> BoxReader::string() {
    constexpr std::uint64_t kMaxString = 4096;
    // The extra byte leaves room for the terminator after 4096 characters. The search stops at the
    // box's end, so a string without a terminator there is refused and never read on into the next
    // box.
    const std::uint64_t window = std::min<std::uint64_t>(remaining(), kMaxString + 1);
    const auto* begin = file_.data() + position_;
    const void* nul = std::memchr(begin, 0, window);
    if (nul == nullptr) return heif_unsupported();
    const auto length = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(nul) - begin);
    position_ += length + 1;
    // The view points into the file's bytes and is valid only as long as they are.
    return std::string_view(reinterpret_cast<const char*>(begin), length);
}

core::Result<void> BoxReader::expect_end() const {
    if (position_ != end_) return heif_invalid();
    return {};
}

// On success `position` moves to the end of the box, so repeated calls step over siblings; a
// caller that wants the contents uses header.payload and header.end.
core::Result<BoxHeader> read_box_header(HeifParseState& state, std::uint64_t& position,
                                        std::uint64_t enclosing_end) {
    BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
    if (state.box_headers >= kMaxBoxHeaders) return heif_budget();
    ++state.box_headers;
    if (position > enclosing_end || enclosing_end - position < 8) return heif_invalid();
    BoxHeader header;
    header.start = position;
    std::uint64_t size = read_be32(state.file, position);
    std::memcpy(header.type.data(), state.file.data() + position + 4, 4);
    header.payload = position + 8;
    // A size of 1 means that the real 64-bit size follows the type, making the header 16 bytes
    // long.
    if (size == 1) {
        if (enclosing_end - position < 16) return heif_invalid();
        size = (std::uint64_t{read_be32(state.file, position + 8)} << 32) |
               read_be32(state.file, position + 12);
        header.payload = position + 16;
    } else if (size == 0) {
        // Only the last mdat may run to the end of the file.
        if (!header.is("mdat") || enclosing_end != state.file.size()) return heif_unsupported();
        size = enclosing_end - position;
    }
    // The size includes the header, so an ordinary box of size 7 is refused. This also guarantees
    // that each box moves the walk forward by at least 8 bytes.
    if (size < header.payload - position || size > enclosing_end - position) return heif_invalid();
    header.end = position + size;
    position = header.end;
    return header;
}

// directory_bytes never exceeds the limit, so the subtraction cannot wrap; a refused charge is not
// added.
core::Result<void> charge_directory_bytes(HeifParseState& state, std::uint64_t n) {
    if (n > kMaxDirectoryBytes - state.directory_bytes) return heif_budget();
    state.directory_bytes += n;
    return {};
}

bool any_sequence_brand(std::span<const std::uint8_t> ftyp_payload) {
    const auto sequence = [&](std::size_t at) {
        for (const char* brand : {"msf1", "hevc", "hevx", "avis"}) {
            if (std::memcmp(ftyp_payload.data() + at, brand, 4) == 0) return true;
        }
        return false;
    };
    if (ftyp_payload.size() >= 4 && sequence(0)) return true;
    // Offset 0 holds the major brand and offset 4 the minor version, which is not a brand and is
    // skipped. A 16-byte payload is tested at 0, 8 and 12.
    for (std::size_t at = 8; at + 4 <= ftyp_payload.size(); at += 4) {
        if (sequence(at)) return true;
    }
    return false;
}

core::Result<void> walk_heif_boxes(HeifParseState& state) {
    const std::uint64_t file_end = state.file.size();
    std::uint64_t position = 0;
    BRIVANTA_TRY(const BoxHeader ftyp, read_box_header(state, position, file_end));
    if (!ftyp.is("ftyp")) return heif_unsupported();
    const auto brands = state.file.subspan(ftyp.payload, ftyp.end - ftyp.payload);
    if (any_sequence_brand(brands)) return heif_unsupported();
    BRIVANTA_TRY_VOID(charge_directory_bytes(state, ftyp.end - ftyp.start));
    if (position == file_end) return heif_unsupported();
    bool meta_seen = false;
    while (position < file_end) {
        BRIVANTA_TRY(const BoxHeader box, read_box_header(state, position, file_end));
        if (box.is("ftyp")) return heif_invalid();
        if (box.is("free") || box.is("skip")) {
            BRIVANTA_TRY_VOID(charge_directory_bytes(state, box.end - box.start));
        } else if (box.is("mdat")) {
            // Only the range is kept, and media bytes are not charged to the directory budget.
            BRIVANTA_TRY_VOID(state.mdats.push({box.payload, box.end}));
        } else if (box.is("meta")) {
            if (meta_seen) return heif_invalid();
            meta_seen = true;
            BRIVANTA_TRY_VOID(charge_directory_bytes(state, box.end - box.start));
            // Parsed as soon as it is met, so an mdat later in the file is not yet in state.mdats
            // at this point.
            BRIVANTA_TRY_VOID(parse_meta_box(state, box));
        } else {
            return heif_unsupported();
        }
    }
    if (!meta_seen || state.mdats.size() == 0) return heif_unsupported();
    return {};
}

} // namespace brivanta::image
