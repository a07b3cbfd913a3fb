/*
 * Walks the children of a meta box and turns them into the flat lists of one HeifParseState:
 * items, locations, extents, properties, associations and references. parse_meta_box hands each
 * child to a parser, which reads it through a BoxReader and pushes its results, with properties
 * built one at a time in parse_property. The children may come in any order, so a parser compares
 * ids with earlier entries of its own list and leaves links to other lists unresolved. The first
 * refusal travels straight up through BRIVANTA_TRY and leaves the lists partly filled, so a failed
 * state must not be used.
 */
#include <algorithm>
#include <cstring>

#include "core/checked_math.hpp"
#include "image/heif/heif_directory.hpp"
#include "image/heif/system_image_error.hpp"

// The meta box of a HEIF/AVIF still, read into the parse lists. Only a strict subset passes:
// every field the subset does not use must hold its neutral value, and any box outside it ends
// the parse. Cross-checks between the lists come after, in the preflight.
namespace brivanta::image {

namespace {

// Limit on the payload of a single hvcC box, tested before its contents are read.
constexpr std::uint64_t kMaxHvccBytes = 65'536;
// Limit on width times height in an ispe box: 8000 × 4000 still passes, 8001 × 4000 does not.
constexpr std::uint64_t kMaxPixels = 32'000'000;

// The refusal comes as a function, so an error is built only when the condition fails.
core::Result<void> require(bool condition, core::Error (*refusal)()) {
    if (!condition) return refusal();
    return {};
}

// Takes the reader by reference, so the caller goes on reading right behind the version and flags.
// The flags are compared as a number and not as a mask: a maximum of 1 admits exactly 0 and 1, and
// a higher maximum would let through every combination below it.
core::Result<BoxReader::FullBox> full_box_of(BoxReader& reader, std::uint8_t max_version,
                                             std::uint32_t max_flags, std::uint8_t min_version = 0) {
    BRIVANTA_TRY(const auto box, reader.full_box());
    if (box.version < min_version || box.version > max_version || box.flags > max_flags)
        return heif_unsupported();
    return box;
}

// A number of `wide ? 4 : 2` bytes: the id and count fields whose width a version picks.
core::Result<std::uint32_t> id_field(BoxReader& reader, bool wide) {
    BRIVANTA_TRY(const std::uint64_t value, reader.number(wide ? 4 : 2));
    // At most four bytes were read, so the narrowing loses nothing.
    return static_cast<std::uint32_t>(value);
}

core::Result<void> parse_hdlr(BoxReader reader) {
    BRIVANTA_TRY_VOID(full_box_of(reader, 0, 0));
    BRIVANTA_TRY(const std::uint64_t pre_defined, reader.number(4));
    BRIVANTA_TRY(const auto handler, reader.take(4));
    BRIVANTA_TRY(const auto reserved, reader.take(12));
    if (pre_defined != 0 || std::memcmp(handler.data(), "pict", 4) != 0 ||
        std::ranges::any_of(reserved, [](std::uint8_t b) { return b != 0; }))
        return heif_unsupported();
    // The name may be missing altogether. If it is there, it has to be the last thing in the box.
    if (reader.remaining() > 0) BRIVANTA_TRY_VOID(reader.string());
    return reader.expect_end();
}

core::Result<void> parse_pitm(HeifParseState& state, BoxReader reader) {
    BRIVANTA_TRY(const auto box, full_box_of(reader, 1, 0));
    BRIVANTA_TRY(const std::uint32_t id, id_field(reader, box.version == 1));
    BRIVANTA_TRY_VOID(reader.expect_end());
    // An id of 0 is not refused here. parse_infe admits no item with that id, so the preflight's
    // lookup of the primary item finds nothing and refuses the file there.
    state.primary = id;
    return {};
}

// Accepts versions 2 and 3, which differ here in the width of the id. The item is pushed only
// after the box has been read to its end and its id compared with the earlier ones, so the ids in
// state.items are unique and not zero; the lookups of the preflight rely on that.
core::Result<void> parse_infe(HeifParseState& state, BoxReader reader) {
    BRIVANTA_TRY(const auto box, full_box_of(reader, 3, 1, 2));
    BRIVANTA_TRY(const std::uint32_t id, id_field(reader, box.version == 3));
    if (id == 0) return heif_invalid();
    BRIVANTA_TRY(const std::uint64_t protection, reader.number(2));
    if (protection != 0) return heif_unsupported();
    BRIVANTA_TRY(const auto type_bytes, reader.take(4));
    const std::string_view type(reinterpret_cast<const char*>(type_bytes.data()), 4);
    // Exif is just a starting value: each accepted type below sets its own kind and the last
    // branch returns. The third field comes from bit 0 of the flags.
    HeifItemInfo item{id, HeifItemKind::Exif, (box.flags & 1) != 0};
    BRIVANTA_TRY_VOID(reader.string()); // item_name
    if (type == "av01") {
        item.kind = HeifItemKind::Av1Image;
    } else if (type == "hvc1") {
        item.kind = HeifItemKind::HevcImage;
    } else if (type == "grid") {
        item.kind = HeifItemKind::Grid;
    } else if (type == "Exif") {
        item.kind = HeifItemKind::Exif;
    } else if (type == "mime") {
        BRIVANTA_TRY(const std::string_view content_type, reader.string());
        if (content_type != "application/rdf+xml") return heif_unsupported();
        // A missing encoding and an empty one count the same; a named encoding is refused, since
        // the payload would then need decoding first.
        if (reader.remaining() > 0) {
            BRIVANTA_TRY(const std::string_view encoding, reader.string());
            if (!encoding.empty()) return heif_unsupported();
        }
        item.kind = HeifItemKind::Xmp;
    } else {
        return heif_unsupported();
    }
    BRIVANTA_TRY_VOID(reader.expect_end());
    // A pairwise search is cheap enough here: parse_iinf allows 128 entries, which makes at most
    // 8,128 comparisons for one box.
    for (const HeifItemInfo& other : state.items) {
        if (other.id == id) return heif_invalid();
    }
    return state.items.push(item);
}

core::Result<void> parse_iinf(HeifParseState& state, BoxReader reader) {
    BRIVANTA_TRY(const auto box, full_box_of(reader, 1, 0));
    BRIVANTA_TRY(const std::uint32_t count, id_field(reader, box.version == 1));
    if (count < 1 || count > 128) return heif_budget();
    // The entries are boxes of their own, so they are walked by file position while this reader
    // stands still. read_box_header moves the position past the box it returns.
    std::uint64_t position = reader.position();
    for (std::uint32_t i = 0; i < count; ++i) {
        BRIVANTA_TRY(const BoxHeader infe, read_box_header(state, position, reader.end()));
        if (!infe.is("infe")) return heif_unsupported();
        BRIVANTA_TRY_VOID(parse_infe(state, BoxReader(state.file, infe)));
    }
    // Brings the reader up to where the walk ended, so that expect_end refuses bytes left over
    // after the counted entries. Without the seek it would still see the whole list as unread.
    reader.seek(position);
    return reader.expect_end();
}

// Flattens the extents of all items into state.extents and gives each location a half-open index
// range into it. If three extents are already stored, an item with two gets first_extent 3 and
// end_extent 5. The extents of one item must therefore be pushed without others in between.
core::Result<void> parse_iloc(HeifParseState& state, BoxReader reader) {
    BRIVANTA_TRY(const auto box, full_box_of(reader, 2, 0));
    BRIVANTA_TRY(const std::uint64_t sizes, reader.number(2));
    // Each nibble gives the byte width of a later field. 0x4400 means four-byte offsets, four-byte
    // lengths and no base offset.
    const unsigned offset_size = (sizes >> 12) & 0xF;
    const unsigned length_size = (sizes >> 8) & 0xF;
    const unsigned base_offset_size = (sizes >> 4) & 0xF;
    const auto zero_four_eight = [](unsigned n) { return n == 0 || n == 4 || n == 8; };
    // Offsets may be left out with a width of 0, lengths may not. The lowest nibble has to be 0,
    // which is why the extent loop reads no index field.
    if (!zero_four_eight(offset_size) || (length_size != 4 && length_size != 8) ||
        !zero_four_eight(base_offset_size) || (sizes & 0xF) != 0)
        return heif_unsupported();
    BRIVANTA_TRY(const std::uint32_t count, id_field(reader, box.version == 2));
    if (count < 1 || count > 128) return heif_budget();
    const std::uint64_t file_length = state.file.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        BRIVANTA_TRY(const std::uint32_t id, id_field(reader, box.version == 2));
        if (id == 0) return heif_invalid();
        for (const HeifItemLocation& other : state.locations) {
            if (other.id == id) return heif_invalid();
        }
        bool in_idat = false;
        if (box.version >= 1) {
            // 0: in the file, 1: in the meta box's idat (a grid's descriptor).
            BRIVANTA_TRY(const std::uint64_t construction, reader.number(2));
            if (construction > 1) return heif_unsupported();
            in_idat = construction == 1;
        }
        BRIVANTA_TRY(const std::uint64_t data_reference, reader.number(2));
        if (data_reference != 0) return heif_unsupported();
        BRIVANTA_TRY(const std::uint64_t base_offset, reader.number(base_offset_size));
        BRIVANTA_TRY(const std::uint64_t extent_count, reader.number(2));
        // The constant that bounds an item's property associations also bounds its extents, so
        // changing it moves both limits.
        if (extent_count < 1 || extent_count > kMaxItemAssociations) return heif_budget();
        HeifItemLocation location{id, state.extents.size(), state.extents.size(), 0, in_idat};
        for (std::uint64_t e = 0; e < extent_count; ++e) {
            BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
            BRIVANTA_TRY(const std::uint64_t offset, reader.number(offset_size));
            BRIVANTA_TRY(const std::uint64_t length, reader.number(length_size));
            // Both additions are checked, since eight-byte offsets and lengths can wrap and make a
            // far extent look like a near one.
            const auto start = core::checked_add(base_offset, offset);
            if (!start) return heif_invalid();
            const auto end = core::checked_add(*start, length);
            // For an extent in the idat the offsets still count from the start of that box, so the
            // file length is only a first, wide bound. place_idat_extents applies the exact one,
            // as the idat may come after this box.
            if (!end || *end > file_length) return heif_invalid();
            if (length == 0) return heif_unsupported();
            // Each extent fits the file, but their sum need not, so the sum has an overflow check
            // of its own.
            const auto total = core::checked_add(location.total_length, length);
            if (!total) return heif_invalid();
            location.total_length = *total;
            BRIVANTA_TRY_VOID(state.extents.push({*start, *end}));
        }
        location.end_extent = state.extents.size();
        BRIVANTA_TRY_VOID(state.locations.push(location));
    }
    return reader.expect_end();
}

// Exactly four bytes are accepted, so a configuration with OBUs appended to the fixed fields is
// refused.
core::Result<void> parse_av1c(HeifProperty& property, BoxReader reader) {
    if (reader.remaining() != 4) return heif_unsupported();
    // The range is taken before the reads move the reader, so it covers the whole payload.
    // assemble_coded_item cuts the configuration out of the file with it.
    property.payload_start = reader.position();
    property.payload_end = reader.end();
    BRIVANTA_TRY(const auto bytes, reader.take(4));
    // The last byte is either zero or has the presence bit 0x10 set with a delay in its low four
    // bits; the three bits above must be clear.
    const bool delay_ok = bytes[3] == 0 || (bytes[3] >= 0x10 && bytes[3] <= 0x1F);
    // The profile sits in the top three bits of the second byte, so 0x5F is the largest value with
    // profile 2 and higher profiles fail.
    if (bytes[0] != 0x81 || bytes[1] > 0x5F || !delay_ok) return heif_invalid();
    property.kind = HeifPropertyKind::Av1Config;
    return {};
}

// Checks the fixed 23-byte head and then walks the arrays of NAL units behind it. Nothing is
// copied: the property keeps the payload's range, and the walk proves that the lengths inside add
// up exactly to the end of the box.
core::Result<void> parse_hvcc(HeifProperty& property, BoxReader reader) {
    const std::uint64_t length = reader.remaining();
    if (length < 23) return heif_invalid();
    if (length > kMaxHvccBytes) return heif_budget();
    property.payload_start = reader.position();
    property.payload_end = reader.end();
    BRIVANTA_TRY(const auto head, reader.take(23));
    // These are reserved high bits that must all be ones: at least 0xF0 means the top four are
    // set, 0xFC the top six and 0xF8 the top five.
    if (head[0] != 1 || head[13] < 0xF0 || head[15] < 0xFC || head[16] < 0xFC || head[17] < 0xF8 ||
        head[18] < 0xF8)
        return heif_invalid();
    const unsigned arrays = head[22];
    if (arrays > 32) return heif_budget();
    std::uint32_t nal_units = 0;
    for (unsigned a = 0; a < arrays; ++a) {
        BRIVANTA_TRY(const std::uint64_t array_byte, reader.number(1));
        if ((array_byte & 0x40) != 0) return heif_invalid();
        const unsigned type = array_byte & 0x3F;
        // Parameter sets (32 VPS, 33 SPS, 34 PPS) and the two SEI types, 39 and 40, may appear in
        // the configuration.
        if (type != 32 && type != 33 && type != 34 && type != 39 && type != 40)
            return heif_unsupported();
        BRIVANTA_TRY(const std::uint64_t count, reader.number(2));
        // The total is tested after each array. It was at most 256 before and a count is at most
        // 65,535, so the addition cannot wrap.
        nal_units += static_cast<std::uint32_t>(count);
        if (nal_units > 256) return heif_budget();
        for (std::uint64_t n = 0; n < count; ++n) {
            BRIVANTA_TRY(const std::uint64_t nal_length, reader.number(2));
            // A NAL unit header takes two bytes; the test also makes sure that nal[0] exists
            // below.
            if (nal_length < 2) return heif_invalid();
            BRIVANTA_TRY(const auto nal, reader.take(nal_length));
            // The type lies in bits 1 to 6 of the first byte: 0x40 gives 32, which belongs in an
            // array of type 32.
            if (((nal[0] >> 1) & 0x3F) != type) return heif_invalid();
        }
    }
    BRIVANTA_TRY_VOID(reader.expect_end());
    property.kind = HeifPropertyKind::HevcConfig;
    return {};
}

core::Result<void> parse_colr(HeifProperty& property, BoxReader reader) {
    const std::uint64_t length = reader.remaining();
    if (length < 4) return heif_invalid();
    // The stored range includes the four bytes of the colour type. heif_item_icc_profile skips
    // them, so the two must change together.
    property.payload_start = reader.position();
    property.payload_end = reader.end();
    BRIVANTA_TRY(const auto colour_type, reader.take(4));
    const std::string_view type(reinterpret_cast<const char*>(colour_type.data()), 4);
    if (type == "nclx") {
        // Four bytes of type, three two-byte codes and one byte for the range make 11.
        if (length != 11) return heif_unsupported();
        BRIVANTA_TRY(const std::uint64_t primaries, reader.number(2));
        BRIVANTA_TRY(const std::uint64_t transfer, reader.number(2));
        BRIVANTA_TRY(const std::uint64_t matrix, reader.number(2));
        BRIVANTA_TRY(const std::uint64_t range, reader.number(1));
        // Just the top bit carries the range flag, so 0x80 is stored as 1 and 0x00 as 0; the other
        // seven bits must be clear.
        if ((range & 0x7F) != 0) return heif_unsupported();
        property.nclx = {static_cast<std::uint16_t>(primaries),
                         static_cast<std::uint16_t>(transfer), static_cast<std::uint16_t>(matrix),
                         static_cast<std::uint8_t>(range >> 7)};
        property.kind = HeifPropertyKind::ColourNclx;
        return {};
    }
    if (type == "prof" || type == "rICC") {
        // At least one byte of profile must follow the type. The profile itself is neither read
        // nor copied here, only its range is kept.
        if (length < 5 || length > kMaxHeifIccProfile + 4) return heif_unsupported();
        property.kind = HeifPropertyKind::ColourIcc;
        return {};
    }
    return heif_unsupported();
}

core::Result<void> parse_ispe(HeifParseState& state, HeifProperty& property, BoxReader reader) {
    BRIVANTA_TRY_VOID(full_box_of(reader, 0, 0));
    if (reader.remaining() != 8) return heif_invalid();
    BRIVANTA_TRY(const std::uint64_t width, reader.number(4));
    BRIVANTA_TRY(const std::uint64_t height, reader.number(4));
    // The limits on each side stand first, so the products are formed from values up to 65,535 and
    // cannot wrap. The last test asks for four bytes per pixel: 4000 × 3000 needs a byte budget of
    // 48,000,000.
    if (width < 1 || width > 65'535 || height < 1 || height > 65'535 ||
        width * height > kMaxPixels || width * height * 4 > state.byte_budget)
        return heif_budget();
    property.width = static_cast<std::uint32_t>(width);
    property.height = static_cast<std::uint32_t>(height);
    property.kind = HeifPropertyKind::SpatialExtents;
    return {};
}

core::Result<void> parse_pixi(HeifProperty& property, BoxReader reader) {
    BRIVANTA_TRY_VOID(full_box_of(reader, 0, 0));
    if (reader.remaining() < 1) return heif_invalid();
    BRIVANTA_TRY(const std::uint64_t channels, reader.number(1));
    // The limit stands before the loop because the channel count becomes the index into
    // property.bits.
    if (channels < 1 || channels > 4) return heif_unsupported();
    BRIVANTA_TRY(const auto bits, reader.take(channels));
    for (std::size_t c = 0; c < bits.size(); ++c) {
        if (bits[c] < 1 || bits[c] > 16) return heif_unsupported();
        property.bits[c] = bits[c];
    }
    BRIVANTA_TRY_VOID(reader.expect_end());
    property.channels = static_cast<std::uint8_t>(channels);
    property.kind = HeifPropertyKind::PixelInfo;
    return {};
}

core::Result<void> parse_clap(HeifProperty& property, BoxReader reader) {
    if (reader.remaining() != 32) return heif_invalid();
    std::array<std::uint32_t, 8> fields{};
    for (auto& field : fields) {
        BRIVANTA_TRY(const std::uint64_t value, reader.number(4));
        field = static_cast<std::uint32_t>(value);
    }
    HeifCleanAperture& a = property.aperture;
    // The two offset numerators are signed, so 0xFFFFFFFF becomes -1; sizes and denominators stay
    // unsigned.
    a = {fields[0], fields[1], fields[2], fields[3], static_cast<std::int32_t>(fields[4]), fields[5],
         static_cast<std::int32_t>(fields[6]), fields[7]};
    // apply_clean_aperture divides by these denominators without testing them again.
    if (a.width_d == 0 || a.height_d == 0 || a.left_d == 0 || a.top_d == 0) return heif_invalid();
    property.kind = HeifPropertyKind::CleanAperture;
    return {};
}

// The auxiliary type of an auxiliary image: alpha planes are used, other kinds (depth, gain
// maps) are recognised and left undecoded.
core::Result<void> parse_auxc(HeifProperty& property, BoxReader reader) {
    BRIVANTA_TRY_VOID(full_box_of(reader, 0, 0));
    BRIVANTA_TRY(const std::string_view type, reader.string());
    // Whatever follows the type is subtype data of that kind, unread.
    property.alpha = type == "urn:mpeg:hevc:2015:auxid:1" ||
                     type == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
    // Other auxiliary types are kept as properties with alpha false, and alpha_plane_of passes
    // over them later.
    property.kind = HeifPropertyKind::Auxiliary;
    return {};
}

core::Result<void> parse_property(HeifParseState& state, const BoxHeader& box) {
    HeifProperty property;
    property.type = box.type;
    property.box_start = box.start;
    property.box_end = box.end;
    BoxReader reader(state.file, box);
    if (box.is("av1C")) {
        BRIVANTA_TRY_VOID(parse_av1c(property, reader));
    } else if (box.is("hvcC")) {
        BRIVANTA_TRY_VOID(parse_hvcc(property, reader));
    } else if (box.is("colr")) {
        BRIVANTA_TRY_VOID(parse_colr(property, reader));
    } else if (box.is("ispe")) {
        BRIVANTA_TRY_VOID(parse_ispe(state, property, reader));
    } else if (box.is("pixi")) {
        BRIVANTA_TRY_VOID(parse_pixi(property, reader));
    } else if (box.is("clap")) {
        BRIVANTA_TRY_VOID(parse_clap(property, reader));
    } else if (box.is("auxC")) {
        BRIVANTA_TRY_VOID(parse_auxc(property, reader));
    } else if (box.is("irot")) {
        // A rotation is accepted only if it turns nothing, so the decoded picture needs no turning
        // for it.
        BRIVANTA_TRY(const auto angle, reader.take(reader.remaining()));
        if (angle.size() != 1 || angle[0] != 0) return heif_unsupported();
        property.kind = HeifPropertyKind::Ignorable;
    } else if (box.is("pasp")) {
        if (reader.remaining() != 8) return heif_invalid();
        BRIVANTA_TRY(const std::uint64_t h_spacing, reader.number(4));
        BRIVANTA_TRY(const std::uint64_t v_spacing, reader.number(4));
        // Equal spacings, such as 1:1 or 72:72, mean square pixels, which change nothing on
        // output.
        if (h_spacing == 0 || h_spacing != v_spacing) return heif_unsupported();
        property.kind = HeifPropertyKind::Ignorable;
    } else {
        return heif_unsupported();
    }
    return state.properties.push(property);
}

// The ipco has no version field, so the walk starts right at the payload. An empty one passes
// here; image items then fail in the preflight for want of a size property.
core::Result<void> parse_ipco(HeifParseState& state, const BoxHeader& ipco) {
    std::uint64_t position = ipco.payload;
    while (position < ipco.end) {
        BRIVANTA_TRY(const BoxHeader box, read_box_header(state, position, ipco.end));
        BRIVANTA_TRY_VOID(parse_property(state, box));
    }
    return {};
}

// Stores the raw property indexes without testing them against state.properties, since the ipma
// may come before the ipco. validate_associations tests them once both are read.
core::Result<void> parse_ipma(HeifParseState& state, BoxReader reader) {
    BRIVANTA_TRY(const auto box, full_box_of(reader, 1, 1));
    const bool wide_index = (box.flags & 1) != 0;
    BRIVANTA_TRY(const std::uint64_t count, reader.number(4));
    if (count < 1 || count > 128) return heif_budget();
    for (std::uint64_t i = 0; i < count; ++i) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        HeifItemAssociations entry;
        BRIVANTA_TRY(entry.id, id_field(reader, box.version == 1));
        if (entry.id == 0) return heif_invalid();
        for (const HeifItemAssociations& other : state.associations) {
            if (other.id == entry.id) return heif_invalid();
        }
        BRIVANTA_TRY(const std::uint64_t associations, reader.number(1));
        // Must come before the loop, which uses the count as an index into entry.list. A count of
        // 0 is accepted and gives an entry without properties.
        if (associations > kMaxItemAssociations) return heif_budget();
        for (std::uint64_t a = 0; a < associations; ++a) {
            BRIVANTA_TRY(const std::uint64_t value, reader.number(wide_index ? 2 : 1));
            const unsigned top = wide_index ? 15 : 7;
            // The top bit is a flag and the rest is the index. In the narrow form 0x83 gives index
            // 3 with the flag set; the wide form writes the same as 0x8003.
            entry.list[a] = {static_cast<std::uint16_t>(value & ((1u << top) - 1)),
                             ((value >> top) & 1) != 0};
        }
        entry.count = static_cast<std::uint8_t>(associations);
        BRIVANTA_TRY_VOID(state.associations.push(entry));
    }
    return reader.expect_end();
}

core::Result<void> parse_iprp(HeifParseState& state, const BoxHeader& iprp) {
    bool ipco_seen = false;
    bool ipma_seen = false;
    std::uint64_t position = iprp.payload;
    while (position < iprp.end) {
        BRIVANTA_TRY(const BoxHeader box, read_box_header(state, position, iprp.end));
        if (box.is("ipco")) {
            if (ipco_seen) return heif_invalid();
            ipco_seen = true;
            BRIVANTA_TRY_VOID(parse_ipco(state, box));
        } else if (box.is("ipma")) {
            if (ipma_seen) return heif_invalid();
            ipma_seen = true;
            BRIVANTA_TRY_VOID(parse_ipma(state, BoxReader(state.file, box)));
        } else {
            return heif_unsupported();
        }
    }
    // Both containers must be there once, in either order.
    return require(ipco_seen && ipma_seen, heif_unsupported);
}

// Turns each reference box into one entry per target, all with the same source and kind and in
// file order. An iref without children passes and adds nothing.
core::Result<void> parse_iref(HeifParseState& state, const BoxHeader& iref) {
    BoxReader reader(state.file, iref);
    BRIVANTA_TRY(const auto box, full_box_of(reader, 1, 0));
    const bool wide = box.version == 1;
    std::uint64_t position = reader.position();
    while (position < iref.end) {
        BRIVANTA_TRY(const BoxHeader child, read_box_header(state, position, iref.end));
        // The starting value stands for cdsc, the one type the chain below lets through without
        // setting a kind.
        HeifReferenceKind kind = HeifReferenceKind::Describes;
        if (child.is("dimg")) {
            kind = HeifReferenceKind::Tile;
        } else if (child.is("auxl")) {
            kind = HeifReferenceKind::Auxiliary;
        } else if (child.is("thmb")) {
            kind = HeifReferenceKind::Thumbnail;
        } else if (!child.is("cdsc")) {
            return heif_unsupported();
        }
        BoxReader refs(state.file, child);
        BRIVANTA_TRY(const std::uint32_t from, id_field(refs, wide));
        BRIVANTA_TRY(const std::uint64_t count, refs.number(2));
        if (count < 1 || count > 128) return heif_budget();
        // One box of each kind per item: a grid's tile order lives in exactly one list.
        for (const HeifContentReference& other : state.references) {
            if (other.from == from && other.kind == kind) return heif_invalid();
        }
        // Marks where the entries of this box begin, so the search for repeated targets does not
        // reach into other boxes.
        const std::size_t first = state.references.size();
        for (std::uint64_t i = 0; i < count; ++i) {
            BRIVANTA_TRY(const std::uint32_t to, id_field(refs, wide));
            // A grid may repeat a tile; no other list names an item twice.
            if (kind != HeifReferenceKind::Tile) {
                for (std::size_t r = first; r < state.references.size(); ++r) {
                    if (state.references[r].to == to) return heif_invalid();
                }
            }
            BRIVANTA_TRY_VOID(state.references.push({from, to, kind}));
        }
        BRIVANTA_TRY_VOID(refs.expect_end());
    }
    return {};
}

} // namespace

core::Result<void> parse_meta_box(HeifParseState& state, const BoxHeader& meta) {
    BoxReader reader(state.file, meta);
    BRIVANTA_TRY_VOID(full_box_of(reader, 0, 0));
    // The order matters: iref and idat must stay the last two names, because the final check
    // leaves out the last two places of seen.
    constexpr std::string_view kChildren[] = {"hdlr", "pitm", "iinf", "iloc", "iprp", "iref", "idat"};
    std::array<bool, std::size(kChildren)> seen{};
    std::vector<std::array<char, 4>> types;
    std::uint64_t position = reader.position();
    while (position < meta.end) {
        BRIVANTA_TRY(const BoxHeader box, read_box_header(state, position, meta.end));
        // A second child of the same type is refused, so the parsers above need no guard against
        // running twice for one meta box.
        if (std::ranges::find(types, box.type) != types.end()) return heif_invalid();
        if (types.size() == 8) return heif_budget();
        types.push_back(box.type);
        const auto known = std::ranges::find_if(kChildren, [&](auto name) { return box.is(name); });
        if (known == std::end(kChildren)) return heif_unsupported();
        seen[static_cast<std::size_t>(known - std::begin(kChildren))] = true;
        const BoxReader payload(state.file, box);
        if (box.is("hdlr")) {
            BRIVANTA_TRY_VOID(parse_hdlr(payload));
        } else if (box.is("pitm")) {
            BRIVANTA_TRY_VOID(parse_pitm(state, payload));
        } else if (box.is("iinf")) {
            BRIVANTA_TRY_VOID(parse_iinf(state, payload));
        } else if (box.is("iloc")) {
            BRIVANTA_TRY_VOID(parse_iloc(state, payload));
        } else if (box.is("iprp")) {
            BRIVANTA_TRY_VOID(parse_iprp(state, box));
        } else if (box.is("iref")) {
            BRIVANTA_TRY_VOID(parse_iref(state, box));
        } else {
            // Keeps only the payload's range. An iloc read earlier may already point into it, so
            // the extents are moved later, in place_idat_extents.
            state.idat = MdatRange{box.payload, box.end};
        }
    }
    // Every child but iref and idat is required.
    return require(std::all_of(seen.begin(), seen.end() - 2, [](bool b) { return b; }),
                   heif_unsupported);
}

} // namespace brivanta::image
