/*
 * Turns a length-prefixed HEVC image item into one Annex B access unit and checks that decoding it
 * to P010 fits in memory. native_hevc_item gathers the item's bitstream, config and picture facts;
 * the config and parameter sets stay views into the directory's file, which must outlive them.
 * Measuring and building both run check_native_hvcc before walking the units, because the walk
 * takes four-byte length prefixes for granted. The measured size is then handed to the build,
 * which makes the same walk and fails unless it fills exactly that many bytes.
 */
#include "image/heif/hevc_access_unit.hpp"

#include <algorithm>
#include <new>

#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint64_t kCeiling = kSystemImageCeiling;
constexpr std::uint32_t kMaxUnits = 4096;
constexpr std::uint64_t kFixedReserve = 66'048;
constexpr std::uint8_t kStartCode[4] = {0, 0, 0, 1};

// Has no bounds check: the caller must know that `at + 1` is inside `bytes`. The bytes 01 00 give
// 256.
std::uint32_t big16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 8 | bytes[at + 1];
}

// Adds 4 + `length` to `size`, refusing a total past 256 MiB.
core::Result<void> add_unit(std::uint64_t& size, std::uint64_t length) {
    if (length > kCeiling || size > kCeiling - 4 - length) return coded_canvas_budget_error();
    size += 4 + length;
    return {};
}

// Walks the item's length-prefixed units in stream order, handing each to `visit`.
template <class Visit>
core::Result<void> walk_units(const NativeHevcItem& item, const core::CancelToken& cancel,
                              Visit visit) {
    const ItemBitstream& stream = item.bitstream;
    if (stream.length == 0) return invalid_native_hevc();
    std::uint64_t at = 0;
    for (std::uint32_t units = 0; at < stream.length; ++units) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        // Exactly 4096 units pass; a further one is refused, as are one to three stray bytes where
        // a prefix should start.
        if (units == kMaxUnits || stream.length - at < 4) return invalid_native_hevc();
        std::uint64_t length = 0;
        for (int i = 0; i < 4; ++i) {
            // Read byte by byte through the stream, since the item's data may be split over
            // extents, even in mid-prefix.
            BRIVANTA_TRY(const std::uint8_t byte, item_bitstream_byte(stream, at + static_cast<std::uint64_t>(i)));
            length = length << 8 | byte;
        }
        at += 4;
        // Comparing with what is left avoids adding an unchecked length. A unit needs at least 2
        // bytes, the size of the HEVC unit header.
        if (length > stream.length - at || length < 2) return invalid_native_hevc();
        BRIVANTA_TRY(const ItemBitstream unit, item_bitstream_range(stream, at, at + length));
        BRIVANTA_TRY_VOID(visit(unit));
        at += length;
    }
    return {};
}

} // namespace

core::Result<NativeHevcItem> native_hevc_item(const HeifDirectory& directory,
                                              const HeifImageItem& item) {
    NativeHevcItem native;
    BRIVANTA_TRY(native.bitstream, open_item_bitstream(directory.file, directory.extents_of(item)));
    for (const HeifAssociation& association : item.associations.associations()) {
        // Property numbers start at 1, so 0 and numbers past the list name nothing and are passed
        // over.
        if (association.property == 0 || association.property > directory.properties.size()) continue;
        const HeifProperty& property = directory.properties[association.property - 1u];
        if (property.kind != HeifPropertyKind::HevcConfig) continue;
        // With several HEVC configs associated, the last one wins.
        native.hvcc = directory.file.subspan(static_cast<std::size_t>(property.payload_start),
                                             static_cast<std::size_t>(property.payload_end - property.payload_start));
    }
    if (native.hvcc.empty()) return native_hdr_refusal();
    native.picture = item.picture;
    native.container_colour = item.container_colour;
    return native;
}

core::Error native_hdr_refusal() {
    return unsupported_system_image({"原生HDR路径仅支持独立HEVC Main10/4:2:0与P010输出",
                                     "Native HDR requires an independent HEVC Main10/4:2:0 image "
                                     "and P010 output"});
}

core::Error invalid_native_hevc() {
    return invalid_system_image({"HEVC原生图片数据或输出无效", "Invalid native HEVC image data or output"});
}

core::Result<NativeParameterSets> check_native_hvcc(std::span<const std::uint8_t> payload) {
    // Byte 1 must give profile 2 (Main 10), byte 16 chroma format 1 (4:2:0), bytes 17 and 18 a
    // depth of 8 + 2 bits, byte 21 a length size of 3 + 1 bytes, and byte 22 three arrays.
    if (payload.size() < 23 || payload.size() > 65'536 || payload[0] != 1 ||
        (payload[1] & 0x1F) != 2 || (payload[16] & 3) != 1 || (payload[17] & 7) != 2 ||
        (payload[18] & 7) != 2 || (payload[21] & 3) != 3 || payload[22] != 3)
        return native_hdr_refusal();
    NativeParameterSets sets;
    std::size_t at = 23;
    for (int array = 0; array < 3; ++array) {
        if (at + 3 > payload.size()) return invalid_native_hevc();
        const std::uint8_t header = payload[at];
        const unsigned type = header & 0x3F;
        if ((header & 0x40) != 0 || type < 32 || type > 34) return invalid_native_hevc();
        // Slots go by type, 32 VPS, 33 SPS, 34 PPS, so the sets come out in that order however the
        // file lists them. Three arrays with no slot filled twice also mean that none is missing.
        std::span<const std::uint8_t>& slot = sets[type - 32];
        if (big16(payload, at + 1) != 1 || !slot.empty() || at + 5 > payload.size())
            return invalid_native_hevc();
        const std::size_t length = big16(payload, at + 3);
        at += 5;
        if (length < 2 || length > payload.size() - at) return invalid_native_hevc();
        // The unit's own header must agree with its array: a first byte of 0x42 gives type 33,
        // which belongs in slot 1.
        if (((payload[at] >> 1) & 0x3F) != type) return invalid_native_hevc();
        slot = payload.subspan(at, length);
        at += length;
    }
    if (at != payload.size()) return invalid_native_hevc();
    return sets;
}

// Each unit counts its length plus a 4-byte start code: sets of 24, 40 and 8 bytes and one
// 1000-byte unit make 28 + 44 + 12 + 1004 = 1088.
core::Result<std::uint64_t> measure_annexb_access_unit(const NativeHevcItem& item,
                                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    BRIVANTA_TRY(const NativeParameterSets sets, check_native_hvcc(item.hvcc));
    std::uint64_t size = 0;
    for (const auto& set : sets) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        BRIVANTA_TRY_VOID(add_unit(size, set.size()));
    }
    BRIVANTA_TRY_VOID(walk_units(item, cancel, [&size](const ItemBitstream& unit) {
        return add_unit(size, unit.length);
    }));
    return size;
}

core::Result<std::vector<std::uint8_t>> build_annexb_access_unit(const NativeHevcItem& item,
                                                                 std::uint64_t measured,
                                                                 const core::CancelToken& cancel) {
    BRIVANTA_TRY(const NativeParameterSets sets, check_native_hvcc(item.hvcc));
    std::vector<std::uint8_t> unit;
    try {
        unit.reserve(static_cast<std::size_t>(measured));
    } catch (const std::bad_alloc&) {
        return coded_canvas_budget_error();
    }
    // An allocator that reserves more than asked is refused too, so the buffer never holds more
    // than was budgeted.
    if (measured > kCeiling || unit.capacity() > measured) return coded_canvas_budget_error();
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    // Room for the start code and `length` bytes, grown in pieces between cancel probes.
    const auto open_unit = [&](std::uint64_t length) -> core::Result<std::span<std::uint8_t>> {
        // Checked before growing, so the vector stays within its reserved capacity and does not
        // reallocate.
        if (unit.size() + 4 + length > measured) return invalid_native_hevc();
        unit.insert(unit.end(), std::begin(kStartCode), std::end(kStartCode));
        const std::size_t start = unit.size();
        for (std::uint64_t left = length; left > 0;) {
            BRIVANTA_TRY_VOID(check_system_cancel(cancel));
            const std::uint64_t step = std::min<std::uint64_t>(left, kSystemCopyChunk);
            unit.resize(unit.size() + static_cast<std::size_t>(step));
            left -= step;
        }
        return std::span<std::uint8_t>(unit).subspan(start, static_cast<std::size_t>(length));
    };
    for (const auto& set : sets) {
        BRIVANTA_TRY(const auto room, open_unit(set.size()));
        std::ranges::copy(set, room.begin());
    }
    BRIVANTA_TRY_VOID(walk_units(item, cancel, [&](const ItemBitstream& piece) -> core::Result<void> {
        BRIVANTA_TRY(const auto room, open_unit(piece.length));
        return copy_item_bitstream(piece, room, cancel);
    }));
    // Units that add up to less than the measured size are an error as well.
    if (unit.size() != measured) return invalid_native_hevc();
    return unit;
}

// P010 takes 2 bytes a sample and half as many chroma as luma samples, so 3 bytes a pixel: 4x2
// needs 16 + 8 = 24. Halved chroma is why both sides must be even.
core::Result<std::uint64_t> p010_frame_bytes(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width % 2 != 0 || height % 2 != 0) return native_hdr_refusal();
    return std::uint64_t{width} * height * 3;
}

std::uint32_t native_output_allowance(const CodedPictureInfo& picture) {
    return picture.coded_width * picture.coded_height * 8u + 65'536u;
}

core::Result<void> check_native_decode_budget(const NativeHevcItem& item, std::uint64_t held,
                                              std::uint64_t first, std::uint64_t second,
                                              std::uint64_t allowance, std::uint64_t frame_bytes,
                                              std::uint64_t output_budget) {
    const CodedPictureInfo& picture = item.picture;
    BRIVANTA_TRY(const std::uint64_t output,
                 check_decoded_canvas_budget(picture.output_width, picture.output_height, output_budget));
    // Only a limit on the coded size; its result is dropped, and the coded picture enters the sum
    // through `buffers`.
    BRIVANTA_TRY_VOID(check_decoded_canvas_budget(picture.coded_width, picture.coded_height, kCeiling));
    BRIVANTA_TRY(const std::uint64_t buffers, check_picture_buffer_budget(picture));
    std::uint64_t total = 0;
    for (const std::uint64_t term : {held, kFixedReserve, first, second, buffers, allowance, frame_bytes}) {
        // `total` never passes the ceiling, so the subtraction cannot wrap.
        if (term > kCeiling - total) return coded_canvas_budget_error();
        total += term;
    }
    // The output counts four times, and dividing the remainder avoids overflow: with 56 MiB of the
    // 256 taken, 200 are left and the output may be at most 50 MiB.
    if (output > (kCeiling - total) / 4) return coded_canvas_budget_error();
    return {};
}

} // namespace brivanta::image
