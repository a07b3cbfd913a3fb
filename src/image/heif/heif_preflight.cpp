/*
 * Turns the bytes of a HEIF or AVIF file into a HeifDirectory: the images that can be shown,
 * primary first, with checked sizes, colour, orientation, alpha link and costs.
 * preflight_system_image has the boxes parsed into a HeifParseState and its lists checked against
 * each other, then assembles coded items, grids and candidates in that order, because each stage
 * looks up results of the one before. The state ends with the call, so properties and extents are
 * copied into the directory. The file is not copied: its bytes must outlive the directory and the
 * ICC spans taken from it. The later functions work from the directory alone.
 */
#include "image/heif/heif_preflight.hpp"

#include <algorithm>

#include "core/checked_math.hpp"
#include "image/byte_order.hpp"
#include "image/decode/metadata_payloads.hpp"
#include "image/heif/bmff_recognition.hpp"
#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

// One ceiling serves for the file size, the coded bytes and the memory total of a candidate.
constexpr std::uint64_t kCeiling = kSystemImageCeiling;
// 256 KiB plus four bytes, which leaves room for the offset field that read_heif_exif_orientation
// expects at the front.
constexpr std::uint64_t kMaxExifItem = 262'148;
constexpr std::uint64_t kMaxXmpItem = 1'048'576;

// Gives the first match or null. The pointer leads into the list's own storage, so it must not be
// kept while that list can still grow; after parsing, the code here adds nothing to the lists.
template <class T, class Predicate>
const T* find_in(const CappedList<T>& list, Predicate predicate) {
    const auto found = std::ranges::find_if(list, predicate);
    return found == list.end() ? nullptr : &*found;
}

const HeifItemInfo* find_item(const HeifParseState& state, std::uint32_t id) {
    return find_in(state.items, [id](const HeifItemInfo& item) { return item.id == id; });
}
const HeifItemLocation* find_location(const HeifParseState& state, std::uint32_t id) {
    return find_in(state.locations, [id](const HeifItemLocation& l) { return l.id == id; });
}
const HeifItemAssociations* find_associations(const HeifParseState& state, std::uint32_t id) {
    return find_in(state.associations, [id](const HeifItemAssociations& a) { return a.id == id; });
}

// Whatever is not Avif maps to HEVC. The caller has turned away NotBmff before this is reached.
HeifItemKind expected_kind(BmffImageKind kind) {
    return kind == BmffImageKind::Avif ? HeifItemKind::Av1Image : HeifItemKind::HevcImage;
}

// Extents stored in the idat become file ranges inside it; only a grid's descriptor lives there.
core::Result<void> place_idat_extents(HeifParseState& state, const HeifItemLocation& location,
                                      const HeifItemInfo& item) {
    if (!location.in_idat) return {};
    if (item.kind != HeifItemKind::Grid) return heif_unsupported();
    if (!state.idat) return heif_invalid();
    // Rewrites the extents in place, so it must run exactly once per location: a second run would
    // add the start of the idat again. With an idat payload at 1000 to 1008, the extent 0 to 8
    // becomes 1000 to 1008.
    for (std::size_t e = location.first_extent; e < location.end_extent; ++e) {
        HeifExtent& extent = state.extents[e];
        const std::uint64_t length = state.idat->end - state.idat->start;
        // parse_iloc built the end as start plus length without overflow, so testing the end
        // covers the start too.
        if (extent.end > length) return heif_invalid();
        extent = {state.idat->start + extent.start, state.idat->start + extent.end};
    }
    return {};
}

// Works in two passes. The first ties each location to its item, moves idat extents to file
// positions and adds up sizes; the second checks where the remaining extents lie.
core::Result<void> validate_locations(HeifParseState& state) {
    std::uint64_t coded_total = 0;
    for (const HeifItemLocation& location : state.locations) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const HeifItemInfo* item = find_item(state, location.id);
        if (item == nullptr) return heif_invalid();
        BRIVANTA_TRY_VOID(place_idat_extents(state, location, *item));
        const std::uint64_t length = location.total_length;
        if (is_coded_image(item->kind)) {
            // coded_total stays at or below the ceiling, so the subtraction cannot wrap, whereas
            // adding first could.
            if (length > kCeiling || length > kCeiling - coded_total) return heif_budget();
            coded_total += length;
        } else {
            // A grid's descriptor falls under the XMP limit here; its exact length of 8 or 12
            // bytes is tested in read_grid_layout.
            const std::uint64_t limit = item->kind == HeifItemKind::Exif ? kMaxExifItem : kMaxXmpItem;
            if (length > limit) return heif_budget();
            // Metadata and grid descriptors count towards the directory's bytes. Coded images have
            // their own total above.
            BRIVANTA_TRY_VOID(charge_directory_bytes(state, length));
        }
    }
    for (const HeifItemLocation& location : state.locations) {
        // These extents were already held against the idat's bounds in the first pass, and they
        // lie outside the mdat boxes.
        if (location.in_idat) continue;
        for (std::size_t e = location.first_extent; e < location.end_extent; ++e) {
            BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
            const HeifExtent& extent = state.extents[e];
            // An extent has to fit into a single mdat. One that runs from the end of one into the
            // next is refused, even if the two are neighbours.
            const bool inside = std::ranges::any_of(state.mdats, [&](const MdatRange& mdat) {
                return extent.start >= mdat.start && extent.end <= mdat.end;
            });
            if (!inside) return heif_invalid();
        }
    }
    return {};
}

// Counts, for each item, the properties that decide whether it can be decoded, and compares the
// counts with what its kind needs. Repeated pixel information and colour are left to
// gather_properties.
core::Result<void> validate_associations(HeifParseState& state) {
    for (const HeifItemAssociations& entry : state.associations) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const HeifItemInfo* item = find_item(state, entry.id);
        if (item == nullptr) return heif_invalid();
        unsigned extents = 0;
        unsigned configurations = 0;
        unsigned apertures = 0;
        unsigned auxiliaries = 0;
        const auto list = entry.associations();
        for (std::size_t a = 0; a < list.size(); ++a) {
            const std::uint16_t index = list[a].property;
            // This stands before the test for index 0, so naming index 0 twice is refused as well.
            for (std::size_t b = 0; b < a; ++b) {
                if (list[b].property == index) return heif_invalid();
            }
            // Index 0 stands for no property. Real indexes count from 1, so index 1 is
            // state.properties[0].
            if (index == 0) continue;
            if (index > state.properties.size()) return heif_invalid();
            const HeifPropertyKind kind = state.properties[index - 1u].kind;
            if (kind == HeifPropertyKind::Av1Config && item->kind != HeifItemKind::Av1Image)
                return heif_unsupported();
            if (kind == HeifPropertyKind::HevcConfig && item->kind != HeifItemKind::HevcImage)
                return heif_unsupported();
            // A comparison adds 0 or 1, which makes each line a count of matching properties.
            extents += kind == HeifPropertyKind::SpatialExtents;
            configurations +=
                kind == HeifPropertyKind::Av1Config || kind == HeifPropertyKind::HevcConfig;
            apertures += kind == HeifPropertyKind::CleanAperture;
            auxiliaries += kind == HeifPropertyKind::Auxiliary;
        }
        if (apertures > 1 || auxiliaries > 1) return heif_invalid();
        const bool coded = is_coded_image(item->kind);
        const bool image = is_image_item(item->kind);
        if (!image && (apertures != 0 || auxiliaries != 0)) return heif_unsupported();
        // A coded image needs one size and one configuration, a grid one size and no
        // configuration, and an Exif or XMP item neither.
        if (extents != (image ? 1u : 0u) || configurations != (coded ? 1u : 0u))
            return heif_unsupported();
    }
    return {};
}

// Makes the lists agree before anything is assembled. It changes the state as well, because
// validate_locations moves idat extents, so it has to run once and before any extent is opened.
core::Result<void> validate_heif_directory(HeifParseState& state, HeifItemKind expected) {
    const HeifItemInfo* primary = state.primary ? find_item(state, *state.primary) : nullptr;
    if (primary == nullptr || !is_image_item(primary->kind)) return heif_unsupported();
    // Ids are unique in both lists and each location must name an item, so equal sizes make the
    // match one to one.
    if (state.items.size() != state.locations.size()) return heif_unsupported();
    BRIVANTA_TRY_VOID(validate_locations(state));
    BRIVANTA_TRY_VOID(validate_associations(state));
    for (const HeifItemInfo& item : state.items) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        if (find_location(state, item.id) == nullptr) return heif_unsupported();
        if (is_image_item(item.kind) && find_associations(state, item.id) == nullptr)
            return heif_unsupported();
        // Holds for unused items too: one HEVC item in an AVIF file refuses the whole file.
        if (is_coded_image(item.kind) && item.kind != expected) return heif_unsupported();
    }
    for (const HeifContentReference& reference : state.references) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const HeifItemInfo* from = find_item(state, reference.from);
        const HeifItemInfo* to = find_item(state, reference.to);
        if (from == nullptr || to == nullptr) return heif_invalid();
        bool allowed = false;
        switch (reference.kind) {
        // Metadata points at the image it describes, not the other way round.
        // item_exif_orientation follows these references backwards.
        case HeifReferenceKind::Describes:
            allowed = !is_image_item(from->kind) && is_image_item(to->kind);
            break;
        case HeifReferenceKind::Tile: // tiles are coded: grids do not nest
            allowed = from->kind == HeifItemKind::Grid && is_coded_image(to->kind);
            break;
        case HeifReferenceKind::Auxiliary:
        case HeifReferenceKind::Thumbnail:
            // Comparing the pointers is enough to rule out a reference to itself, as both lead
            // into state.items, where an id occurs once.
            allowed = is_image_item(from->kind) && is_image_item(to->kind) && from != to;
            break;
        }
        if (!allowed) return heif_unsupported();
    }
    return check_system_cancel(state.cancel);
}

// What one coded item's associations declare.
struct ItemProperties {
    // The pointers lead into state.properties and hold as long as the parse state does.
    const HeifProperty* extents = nullptr;
    const HeifProperty* configuration = nullptr;
    const HeifProperty* pixel_info = nullptr;
    // An index and not a pointer, because it goes into the directory, whose property list is a
    // copy in the same order.
    std::optional<std::size_t> icc;
    std::optional<CicpColour> nclx;
    const HeifProperty* aperture = nullptr;
    const HeifProperty* auxiliary = nullptr;
};

// Sorts an item's associated properties by kind. Size, configuration, aperture and auxiliary type
// are assigned without a test for repeats, since validate_associations has already counted them.
// Pixel information, ICC and nclx are tested here, and a second one is refused even if it says the
// same.
core::Result<ItemProperties> gather_properties(const HeifParseState& state,
                                               const HeifItemAssociations& entry, bool coded) {
    ItemProperties found;
    for (const HeifAssociation& association : entry.associations()) {
        if (association.property == 0) continue;
        if (association.property > state.properties.size()) return heif_invalid();
        const std::size_t index = association.property - 1u;
        const HeifProperty& property = state.properties[index];
        switch (property.kind) {
        case HeifPropertyKind::SpatialExtents: found.extents = &property; break;
        case HeifPropertyKind::PixelInfo:
            if (found.pixel_info != nullptr) return heif_invalid();
            found.pixel_info = &property;
            break;
        case HeifPropertyKind::ColourIcc:
            // One ICC profile may stand beside one nclx description; only two of the same kind
            // conflict.
            if (found.icc)
                return unsupported_system_image({"图项关联了多份ICC配置，暂不支持",
                                                 "Multiple ICC profiles associated with an item "
                                                 "are unsupported"});
            found.icc = index;
            break;
        case HeifPropertyKind::ColourNclx:
            if (found.nclx) return heif_invalid();
            found.nclx = property.nclx;
            break;
        case HeifPropertyKind::Av1Config:
        case HeifPropertyKind::HevcConfig: found.configuration = &property; break;
        case HeifPropertyKind::CleanAperture: found.aperture = &property; break;
        case HeifPropertyKind::Auxiliary: found.auxiliary = &property; break;
        case HeifPropertyKind::Ignorable: break;
        }
    }
    // Callers use extents, and for coded items configuration, without a null test of their own;
    // this line is what permits it.
    if (found.extents == nullptr || (coded && found.configuration == nullptr)) return heif_unsupported();
    return found;
}

// Copies an Exif item's extents into one buffer, 64 KiB between cancel probes.
core::Result<std::vector<std::uint8_t>> copy_exif_item(const HeifParseState& state,
                                                       const HeifItemLocation& location) {
    // Tested before the allocation, so the buffer stays within the Exif limit.
    if (location.total_length > kMaxExifItem) return heif_budget();
    const auto extents = state.extents.span().subspan(
        location.first_extent, location.end_extent - location.first_extent);
    BRIVANTA_TRY(const ItemBitstream data, open_item_bitstream(state.file, extents));
    if (data.length != location.total_length) return heif_invalid();
    std::vector<std::uint8_t> bytes;
    // A failed allocation becomes an ordinary budget refusal instead of an exception that leaves
    // the preflight.
    try {
        bytes.resize(data.length);
    } catch (const std::bad_alloc&) {
        return heif_budget();
    }
    BRIVANTA_TRY_VOID(copy_item_bitstream(data, bytes, state.cancel));
    return bytes;
}

// Looks for the Exif item that describes the image with this id. No such item gives an empty
// result, while an Exif block that cannot be read is an error, and that error refuses the whole
// file through add_candidate.
core::Result<std::optional<ImageOrientation>> item_exif_orientation(const HeifParseState& state,
                                                                    std::uint32_t id) {
    const HeifItemInfo* exif = nullptr;
    for (const HeifContentReference& reference : state.references) {
        if (reference.to != id || reference.kind != HeifReferenceKind::Describes) continue;
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const HeifItemInfo* from = find_item(state, reference.from);
        if (from == nullptr) return heif_invalid();
        // validate_heif_directory lets only metadata items describe an image, so what remains
        // after XMP is Exif.
        if (from->kind == HeifItemKind::Xmp) continue;
        // Two Exif items are refused without comparing them, even if both would give the same
        // orientation.
        if (exif != nullptr)
            return unsupported_system_image({"图项关联了多份EXIF，无法确定方向",
                                             "Multiple EXIF items leave image orientation "
                                             "ambiguous"});
        exif = from;
    }
    if (exif == nullptr) return std::optional<ImageOrientation>{};
    const HeifItemLocation* location = find_location(state, exif->id);
    if (location == nullptr) return heif_invalid();
    BRIVANTA_TRY(const auto bytes, copy_exif_item(state, *location));
    BRIVANTA_TRY(const ImageOrientation orientation, read_heif_exif_orientation(bytes, state.cancel));
    return std::optional<ImageOrientation>(orientation);
}

// Pixel information is optional, but if declared it must match the coded picture: one channel for
// grayscale, three otherwise, each with the coded bit depth. A 10-bit colour picture must declare
// 10, 10, 10.
core::Result<void> check_pixel_info(const ItemProperties& properties, const CodedPictureInfo& picture) {
    if (properties.pixel_info == nullptr) return {};
    const bool monochrome = picture.sample_model == CodedSampleModel::Grayscale;
    const HeifProperty& pixi = *properties.pixel_info;
    if (pixi.channels != (monochrome ? 1 : 3)) return heif_invalid();
    for (unsigned c = 0; c < pixi.channels; ++c) {
        if (pixi.bits[c] != picture.bit_depth) return heif_invalid();
    }
    return {};
}

// One image item after its own checks, before the candidates are chosen.
struct CheckedImage {
    // The pointers lead into the lists of the parse state, so a CheckedImage must not outlive it.
    const HeifItemInfo* info = nullptr;
    const HeifItemLocation* location = nullptr;
    const HeifItemAssociations* entry = nullptr;
    ItemProperties properties;
    CodedPictureInfo picture;       // a grid's: its composed canvas, one buffer
    std::uint64_t coded_length = 0; // a grid's: its tiles'
    // Stays 0 for a coded item. For a grid it holds the buffers of the tiles that are decoded at
    // the same time, on top of the canvas.
    std::uint64_t component_bytes = 0;
};

// The pointer leads into the vector itself and would dangle if the vector were reallocated. The
// caller reserves room for one entry per item beforehand.
const CheckedImage* find_image(const std::vector<CheckedImage>& images, std::uint32_t id) {
    const auto found = std::ranges::find_if(images, [id](const CheckedImage& c) { return c.info->id == id; });
    return found == images.end() ? nullptr : &*found;
}

// The start common to coded items and grids: finds location and associations, gathers the
// properties and checks the extent range. Callers may then form a subspan from the two extent
// indexes without further tests.
core::Result<CheckedImage> open_checked_image(const HeifParseState& state, const HeifItemInfo& item) {
    BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
    CheckedImage image;
    image.info = &item;
    image.location = find_location(state, item.id);
    image.entry = find_associations(state, item.id);
    if (image.location == nullptr || image.entry == nullptr) return heif_invalid();
    BRIVANTA_TRY(image.properties, gather_properties(state, *image.entry, is_coded_image(item.kind)));
    if (image.location->end_extent > state.extents.size() ||
        image.location->first_extent > image.location->end_extent)
        return heif_invalid();
    return image;
}

// Only RGB pictures must declare their colour; an nclx or an ICC profile will do. For a grid this
// runs after the tiles' declarations were taken over, so those count too.
core::Result<void> check_colour_declaration(const CheckedImage& image) {
    if (image.picture.sample_model == CodedSampleModel::Rgb && !image.properties.nclx &&
        !image.properties.icc)
        return unsupported_system_image({"RGB图项缺少颜色声明，暂不支持",
                                         "RGB image items without a color declaration are "
                                         "unsupported"});
    return check_pixel_info(image.properties, image.picture);
}

// Checks one coded item against its declared properties and adds its costs to the directory. This
// happens for tiles, alpha planes and thumbnails as well as for images shown on their own. A
// refusal may leave the totals half updated, but the directory is then given up with it.
core::Result<CheckedImage> assemble_coded_item(const HeifParseState& state, const HeifItemInfo& item,
                                               HeifDirectory& directory) {
    BRIVANTA_TRY(CheckedImage image, open_checked_image(state, item));
    const HeifItemLocation* location = image.location;
    const auto extents = state.extents.span().subspan(
        location->first_extent, location->end_extent - location->first_extent);
    BRIVANTA_TRY(const ItemBitstream bitstream, open_item_bitstream(state.file, extents));
    if (bitstream.length != location->total_length) return heif_invalid();
    const HeifProperty& configuration = *image.properties.configuration;
    // The configuration is handed over as a view of the file, cut out by the range stored in
    // parse_av1c or parse_hvcc.
    const auto config = state.file.subspan(configuration.payload_start,
                                           configuration.payload_end - configuration.payload_start);
    const std::uint32_t width = image.properties.extents->width;
    const std::uint32_t height = image.properties.extents->height;
    BRIVANTA_TRY(image.picture, check_coded_image_item(item.kind, config, bitstream, width, height,
                                                       state.byte_budget, state.cancel));
    // The size found in the coded data must equal the declared one exactly; no scaling or cropping
    // is assumed to close a gap.
    if (image.picture.output_width != width || image.picture.output_height != height)
        return heif_invalid();
    BRIVANTA_TRY_VOID(check_colour_declaration(image));
    // coded_bytes never passes the ceiling, so the subtraction cannot wrap.
    if (location->total_length > kCeiling - directory.coded_bytes) return heif_budget();
    directory.coded_bytes += location->total_length;
    image.coded_length = location->total_length;
    BRIVANTA_TRY(const std::uint64_t buffers, check_picture_buffer_budget(image.picture));
    const auto buffer_total = core::checked_add(directory.picture_buffer_bytes, buffers);
    if (!buffer_total) return heif_budget();
    directory.picture_buffer_bytes = *buffer_total;
    // Keeps the maximum, not a sum, at four bytes per pixel: 4000 × 3000 gives 48,000,000. The
    // width is widened first, so the product is formed in 64 bits.
    directory.largest_output = std::max(directory.largest_output, std::uint64_t{width} * height * 4);
    if (directory.pictures.size() >= 128) return heif_budget();
    directory.pictures.push_back(image.picture);
    return image;
}

// The grid descriptor: version 0, a flag for 32-bit sizes, rows and columns less one, the
// output size.
struct GridLayout {
    // The file stores rows and columns less one, so a byte from 0 to 255 gives 1 to 256 and a grid
    // has at least one tile.
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

core::Result<GridLayout> read_grid_layout(const HeifParseState& state, const HeifItemLocation& location) {
    const auto extents = state.extents.span().subspan(location.first_extent,
                                                      location.end_extent - location.first_extent);
    BRIVANTA_TRY(const ItemBitstream data, open_item_bitstream(state.file, extents));
    if (data.length != 8 && data.length != 12) return heif_invalid();
    // Sized for the long form. The short form fills eight bytes, and the zeros behind them are not
    // used.
    std::array<std::uint8_t, 12> bytes{};
    BRIVANTA_TRY_VOID(copy_item_bitstream(data, std::span(bytes).first(data.length), state.cancel));
    if (bytes[0] != 0 || (bytes[1] & 0xFE) != 0) return heif_unsupported();
    const bool wide = (bytes[1] & 1) != 0;
    // The flag, not the length, picks the form, so a length that belongs to the other form is
    // refused before the fields are read.
    if (data.length != (wide ? 12u : 8u)) return heif_invalid();
    const std::span<const std::uint8_t> fields(bytes);
    // In the short form the bytes 00 00 01 02 04 00 03 00 give 2 rows, 3 columns and an output of
    // 1024 × 768.
    return GridLayout{bytes[2] + 1u, bytes[3] + 1u, wide ? read_be32(fields, 4) : read_be16(fields, 4),
                      wide ? read_be32(fields, 8) : read_be16(fields, 6)};
}

// Builds a grid's canvas from tiles that have been checked already. The result describes the
// composed picture as one buffer, while the cost of decoding the tiles goes into component_bytes
// and their coded size into coded_length.
core::Result<CheckedImage> assemble_grid_item(const HeifParseState& state, const HeifItemInfo& item,
                                              const std::vector<CheckedImage>& coded) {
    BRIVANTA_TRY(CheckedImage image, open_checked_image(state, item));
    BRIVANTA_TRY(const GridLayout layout, read_grid_layout(state, *image.location));
    const std::uint32_t width = image.properties.extents->width;
    const std::uint32_t height = image.properties.extents->height;
    // The size is written twice, in the descriptor and in the ispe property, and both must agree.
    if (layout.width != width || layout.height != height) return heif_invalid();
    std::vector<const CheckedImage*> tiles;
    for (const HeifContentReference& reference : state.references) {
        // The references keep their file order, so tiles ends up in that order too. A tile named
        // twice appears twice and its coded length is counted twice.
        if (reference.from != item.id || reference.kind != HeifReferenceKind::Tile) continue;
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const CheckedImage* tile = find_image(coded, reference.to);
        if (tile == nullptr) return heif_invalid();
        tiles.push_back(tile);
    }
    // Rows and columns are at least 1, so after this test tiles is not empty and front() below is
    // valid.
    if (tiles.size() != std::uint64_t{layout.rows} * layout.columns) return heif_invalid();
    const CodedPictureInfo& first = tiles.front()->picture;
    std::uint64_t largest_buffers = 0;
    for (const CheckedImage* tile : tiles) {
        const CodedPictureInfo& p = tile->picture;
        // Tiles must match the first one in size, depth and sample model, because the canvas takes
        // its format from that tile.
        if (p.output_width != first.output_width || p.output_height != first.output_height ||
            p.bit_depth != first.bit_depth || p.sample_model != first.sample_model)
            return heif_unsupported();
        if (tile->coded_length > kCeiling - image.coded_length) return heif_budget();
        image.coded_length += tile->coded_length;
        BRIVANTA_TRY(const std::uint64_t buffers, check_picture_buffer_budget(p));
        largest_buffers = std::max(largest_buffers, buffers);
    }
    // Every tile lies at least partly inside the output, and together they cover it.
    const std::uint64_t covered_width = std::uint64_t{layout.columns} * first.output_width;
    const std::uint64_t covered_height = std::uint64_t{layout.rows} * first.output_height;
    // For an output 1000 wide and tiles 512 wide, two columns cover 1024 and pass. Three columns
    // are refused, as the last would start at 1024, beyond the edge.
    if (covered_width < width || covered_height < height ||
        covered_width - first.output_width >= width || covered_height - first.output_height >= height)
        return heif_invalid();
    // Depth, sample model and the other format fields come from the first tile; the sizes, crop
    // and buffer count are then replaced by the canvas's own.
    image.picture = first;
    image.picture.coded_width = static_cast<std::uint32_t>(std::min<std::uint64_t>(covered_width, 65'536));
    image.picture.coded_height = static_cast<std::uint32_t>(std::min<std::uint64_t>(covered_height, 65'536));
    image.picture.output_width = width;
    image.picture.output_height = height;
    image.picture.crop_left = 0;
    image.picture.crop_top = 0;
    image.picture.picture_buffers = 1;
    BRIVANTA_TRY_VOID(check_picture_buffer_budget(image.picture));
    // Charges the most expensive tile as many times as tiles are in flight at once; a grid with
    // fewer tiles is charged for those it has.
    image.component_bytes = largest_buffers * std::min<std::uint64_t>(tiles.size(), kHeifTilesInFlight);
    // The grid's own colour declarations win; without them, its tiles'.
    if (!image.properties.nclx) image.properties.nclx = tiles.front()->properties.nclx;
    // ICC and nclx fall back separately, and both from the first tile alone. The index stays right
    // because all items share one property list.
    if (!image.properties.icc) image.properties.icc = tiles.front()->properties.icc;
    BRIVANTA_TRY_VOID(check_colour_declaration(image));
    return image;
}

// The clean aperture's size and offset on a `width` × `height` image; only whole-pixel
// apertures inside the image pass.
core::Result<void> apply_clean_aperture(const HeifCleanAperture& a, CodedPictureInfo& picture) {
    // Signed 64-bit values are needed below, since offsets may be negative and the products exceed
    // 32 bits.
    const std::int64_t width = picture.output_width;
    const std::int64_t height = picture.output_height;
    // A size of 3000/2 is 1500 whole pixels and passes, 3001/2 is refused. parse_clap has already
    // ruled out zero denominators.
    if (a.width_n % a.width_d != 0 || a.height_n % a.height_d != 0) return heif_unsupported();
    const std::int64_t crop_width = a.width_n / a.width_d;
    const std::int64_t crop_height = a.height_n / a.height_d;
    if (crop_width < 1 || crop_width > width || crop_height < 1 || crop_height > height)
        return heif_invalid();
    // The aperture's centre lies (offset) from the image's centre: left = offset + (W - w) / 2.
    const auto origin = [](std::int64_t offset_n, std::int64_t offset_d, std::int64_t free) -> std::optional<std::int64_t> {
        // Twice the origin, scaled by the denominator, avoids fractions. For an image 4000 wide,
        // an aperture of 3000 and an offset of -100/1, this is -200 + 1000 = 800, and 800 / 2 puts
        // the left edge at 400. A centred aperture with an odd number of free pixels leaves a
        // remainder and is refused.
        const std::int64_t twice = 2 * offset_n + offset_d * free;
        if (twice % (2 * offset_d) != 0) return std::nullopt;
        return twice / (2 * offset_d);
    };
    const auto left = origin(a.left_n, a.left_d, width - crop_width);
    const auto top = origin(a.top_n, a.top_d, height - crop_height);
    if (!left || !top) return heif_unsupported();
    // A valid size can still be pushed over an edge by its offset, so the position is tested
    // separately.
    if (*left < 0 || *top < 0 || *left + crop_width > width || *top + crop_height > height)
        return heif_invalid();
    picture.output_width = static_cast<std::uint32_t>(crop_width);
    picture.output_height = static_cast<std::uint32_t>(crop_height);
    return {};
}

// as_source picks the end that is compared. A tile is the target of its grid's reference, while an
// auxiliary image or thumbnail is the source of its own.
bool has_reference(const HeifParseState& state, HeifReferenceKind kind, std::uint32_t id, bool as_source) {
    return std::ranges::any_of(state.references, [&](const HeifContentReference& r) {
        return r.kind == kind && (as_source ? r.from : r.to) == id;
    });
}

// The alpha plane of a candidate: at most one, of the candidate's size.
core::Result<const CheckedImage*> alpha_plane_of(const HeifParseState& state,
                                                 const std::vector<CheckedImage>& images,
                                                 const CheckedImage& master) {
    const CheckedImage* alpha = nullptr;
    for (const HeifContentReference& reference : state.references) {
        if (reference.kind != HeifReferenceKind::Auxiliary || reference.to != master.info->id) continue;
        const CheckedImage* plane = find_image(images, reference.from);
        if (plane == nullptr) return heif_invalid();
        const HeifProperty* type = plane->properties.auxiliary;
        // An item used as an auxiliary image must say of what type it is, or it cannot be told
        // whether it holds alpha.
        if (type == nullptr) return heif_invalid();
        // Other auxiliary kinds are passed over before the size test, so a depth map may be
        // smaller than its image.
        if (!type->alpha) continue;
        if (alpha != nullptr)
            return unsupported_system_image({"图项关联了多份透明通道，暂不支持",
                                             "Multiple alpha planes associated with an item are "
                                             "unsupported"});
        // Both sizes are the ones before any clean aperture, since add_candidate crops its own
        // copy and leaves the entries of images alone.
        if (plane->picture.output_width != master.picture.output_width ||
            plane->picture.output_height != master.picture.output_height)
            return unsupported_system_image({"透明通道尺寸与图片不一致，暂不支持",
                                             "Alpha planes of another size than their image are "
                                             "unsupported"});
        alpha = plane;
    }
    return alpha;
}

// Tiles, auxiliary images and thumbnails are parts of other images, never candidates.
core::Result<void> add_candidate(const HeifParseState& state, const std::vector<CheckedImage>& images,
                                 const CheckedImage& image, HeifDirectory& directory) {
    BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
    const std::uint32_t id = image.info->id;
    const bool part = has_reference(state, HeifReferenceKind::Tile, id, false) ||
                      has_reference(state, HeifReferenceKind::Auxiliary, id, true) ||
                      has_reference(state, HeifReferenceKind::Thumbnail, id, true);
    // state.primary is known to be set: validate_heif_directory refuses a file without a primary
    // item.
    const bool primary = id == *state.primary;
    if (part) {
        // A part may not be the primary image, nor carry a clean aperture. Otherwise it is left
        // out of the candidates without an error.
        if (primary) return heif_invalid();
        if (image.properties.aperture != nullptr) return heif_unsupported();
        return {};
    }
    // A hidden image is left out too, unless it is the primary one.
    if (image.info->hidden && !primary) return {};
    BRIVANTA_TRY(const CheckedImage* alpha, alpha_plane_of(state, images, image));
    HeifImageItem candidate{id, image.info->kind, image.picture, image.properties.nclx,
                            image.properties.icc, std::nullopt, image.info->hidden, *image.entry,
                            image.coded_length, image.location->first_extent,
                            image.location->end_extent, std::nullopt, false, 0};
    BRIVANTA_TRY(candidate.exif_orientation, item_exif_orientation(state, id));
    candidate.component_bytes = image.component_bytes;
    if (alpha != nullptr) {
        // An alpha plane costs its own buffers plus, if it is itself a grid, those of its tiles.
        // Both are added to the candidate, because image and alpha are budgeted together.
        BRIVANTA_TRY(const std::uint64_t buffers, check_picture_buffer_budget(alpha->picture));
        const auto parts = core::checked_add(buffers, alpha->component_bytes);
        const auto total = parts ? core::checked_add(candidate.component_bytes, *parts) : std::nullopt;
        if (!total || *total > kCeiling || alpha->coded_length > kCeiling - candidate.coded_length)
            return heif_budget();
        candidate.component_bytes = *total;
        candidate.coded_length += alpha->coded_length;
        candidate.alpha_id = alpha->info->id;
    }
    if (image.properties.aperture != nullptr) {
        // Shrinks the output size of the candidate's copy, so the pixel count in
        // check_heif_item_budget is that of the cropped image.
        BRIVANTA_TRY_VOID(apply_clean_aperture(image.properties.aperture->aperture, candidate.picture));
        candidate.cropped = true;
    }
    if (directory.candidates.size() >= 128) return heif_budget();
    directory.candidates.push_back(candidate);
    return {};
}

} // namespace

// Needs no cleanup on failure: state, images and directory are local, and the directory is handed
// out only after the last budget check. The first error refuses the whole file, even if it
// concerns an image other than the primary.
core::Result<HeifDirectory> preflight_system_image(std::span<const std::uint8_t> file,
                                                   std::uint64_t byte_budget,
                                                   const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    if (file.size() > kCeiling) return heif_budget();
    BRIVANTA_TRY(const BmffImageKind kind, detect_image_format(file));
    if (kind == BmffImageKind::NotBmff) return heif_unsupported();
    HeifParseState state;
    state.file = file;
    state.cancel = cancel;
    state.byte_budget = byte_budget;
    BRIVANTA_TRY_VOID(walk_heif_boxes(state));
    BRIVANTA_TRY_VOID(validate_heif_directory(state, expected_kind(kind)));

    HeifDirectory directory;
    directory.file = file;
    // Reserved places count as memory in estimate_heif_directory_memory, so even a file with one
    // picture is charged for at least sixteen.
    directory.pictures.reserve(16);
    // Coded items first, so that every grid finds its checked tiles.
    std::vector<CheckedImage> images;
    // Room for one entry per item means that push_back does not move the entries while images is
    // being filled.
    images.reserve(state.items.size());
    for (const HeifItemInfo& item : state.items) {
        if (!is_coded_image(item.kind)) continue;
        BRIVANTA_TRY(CheckedImage image, assemble_coded_item(state, item, directory));
        images.push_back(std::move(image));
    }
    // A file made of grids and metadata alone has nothing to decode.
    if (directory.pictures.empty()) return heif_unsupported();
    for (const HeifItemInfo& item : state.items) {
        if (item.kind != HeifItemKind::Grid) continue;
        BRIVANTA_TRY(CheckedImage grid, assemble_grid_item(state, item, images));
        images.push_back(std::move(grid));
    }
    for (const HeifItemInfo& item : state.items) {
        if (!is_image_item(item.kind)) continue;
        // The two loops above have stored the coded items and the grids, so the lookup succeeds
        // and its result is used without a null test.
        BRIVANTA_TRY_VOID(add_candidate(state, images, *find_image(images, item.id), directory));
    }
    auto& candidates = directory.candidates;
    const auto primary = std::ranges::find_if(
        candidates, [&](const HeifImageItem& c) { return c.id == *state.primary; });
    if (primary == candidates.end()) return heif_invalid();
    // Moves the primary to the front and keeps the order of the others: A, B, P, C becomes P, A,
    // B, C. Indexes into candidates taken before this line would no longer fit.
    std::rotate(candidates.begin(), primary, primary + 1);
    // Both lists are copied whole and in order, so the property and extent indexes stored in the
    // candidates stay valid.
    directory.properties.assign(state.properties.begin(), state.properties.end());
    directory.extents.assign(state.extents.begin(), state.extents.end());
    directory.directory_bytes = state.directory_bytes;
    // Runs after the lists are in place, because each candidate's budget includes the memory of
    // the finished directory.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        BRIVANTA_TRY_VOID(check_heif_item_budget(directory, i));
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    }
    return directory;
}

// Counts the capacity of the four vectors and not their size, since reserved but unused places
// take memory as well.
core::Result<std::uint64_t> estimate_heif_directory_memory(const HeifDirectory& directory) {
    std::uint64_t total = 0;
    const auto add = [&total](std::uint64_t capacity, std::uint64_t element) {
        const auto product = core::checked_mul(capacity, element);
        // The total stays at or below the ceiling, so the subtraction cannot wrap, and a product
        // that overflows is refused like one that is too large.
        if (!product || *product > kCeiling || *product > kCeiling - total) return false;
        total += *product;
        return true;
    };
    if (!add(directory.pictures.capacity(), sizeof(CodedPictureInfo)) ||
        !add(directory.candidates.capacity(), sizeof(HeifImageItem)) ||
        !add(directory.properties.capacity(), sizeof(HeifProperty)) ||
        !add(directory.extents.capacity(), sizeof(HeifExtent)))
        return heif_budget();
    return total;
}

// Adds up what one candidate costs: picture buffers, tile and alpha parts, 16 bytes per output
// pixel, coded bytes and the directory itself. Candidates are judged one at a time and their costs
// are not summed. At 4000 × 3000 the pixel term alone is 192,000,000 bytes.
core::Result<std::uint64_t> check_heif_item_budget(const HeifDirectory& directory,
                                                   std::size_t index) {
    if (index >= directory.candidates.size()) return heif_invalid();
    const HeifImageItem& item = directory.candidates[index];
    const std::uint64_t pixels = std::uint64_t{item.picture.output_width} * item.picture.output_height;
    if (pixels >= (std::uint64_t{1} << 62)) return heif_budget();
    BRIVANTA_TRY(const std::uint64_t buffers, check_picture_buffer_budget(item.picture));
    BRIVANTA_TRY(const std::uint64_t memory, estimate_heif_directory_memory(directory));
    std::uint64_t total = 0;
    for (const std::uint64_t term :
         {buffers, item.component_bytes, 16 * pixels, item.coded_length, directory.directory_bytes,
          memory}) {
        // Comparing with what is left under the ceiling keeps the sum from wrapping.
        if (term > kCeiling - total) return heif_budget();
        total += term;
    }
    return total;
}

core::Result<std::optional<std::span<const std::uint8_t>>>
heif_item_icc_profile(const HeifDirectory& directory, std::size_t index) {
    // The result is a view into the file, not a copy. An image without a profile gives an empty
    // optional, which is not an error.
    if (index >= directory.candidates.size()) return heif_invalid();
    const HeifImageItem& item = directory.candidates[index];
    if (!item.icc_property) return std::optional<std::span<const std::uint8_t>>{};
    const HeifProperty& colour = directory.properties[*item.icc_property];
    // Skips the colour type that parse_colr left inside the range: a payload from 500 to 1104
    // holds a profile from 504 to 1104, 600 bytes long.
    const std::uint64_t start = colour.payload_start + 4;
    // The first comparison catches a start that wrapped when 4 was added. Together the three tests
    // make the subtraction and the subspan below stay in range.
    if (start < colour.payload_start || colour.payload_end > directory.file.size() ||
        start > colour.payload_end)
        return heif_invalid();
    const std::uint64_t length = colour.payload_end - start;
    if (length < 1 || length > kMaxHeifIccProfile) return heif_budget();
    return std::optional(directory.file.subspan(start, length));
}

core::Result<ImageOrientation> read_heif_exif_orientation(std::span<const std::uint8_t> exif,
                                                          const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    const auto bad_offset = [] {
        return invalid_system_image({"HEIF EXIF的TIFF偏移无效或被截断",
                                     "Invalid or truncated HEIF EXIF TIFF offset"});
    };
    if (exif.size() < 4) return bad_offset();
    // The first four bytes give the distance from the end of that field to the TIFF header. A
    // value of 6 puts the start at 10. The sum is formed in 64 bits, so a value near 4 GiB cannot
    // wrap to a small start.
    const std::uint64_t start = 4 + std::uint64_t{read_be32(exif, 0)};
    // A start equal to the size passes and hands an empty span to read_exif_orientation.
    if (start > exif.size()) return bad_offset();
    // The result is kept instead of being returned at once, so that a cancel during the read is
    // reported as a cancel and not as a broken EXIF block.
    auto orientation = read_exif_orientation(exif.subspan(start), cancel);
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    if (!orientation) return invalid_system_image(orientation.error().message());
    return *orientation;
}

} // namespace brivanta::image
