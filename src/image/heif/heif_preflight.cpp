#include "image/heif/heif_preflight.hpp"

#include <algorithm>

#include "core/checked_math.hpp"
#include "image/byte_order.hpp"
#include "image/decode/metadata_payloads.hpp"
#include "image/heif/bmff_recognition.hpp"
#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint64_t kCeiling = kSystemImageCeiling;
constexpr std::uint64_t kMaxExifItem = 262'148;
constexpr std::uint64_t kMaxXmpItem = 1'048'576;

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

HeifItemKind expected_kind(BmffImageKind kind) {
    return kind == BmffImageKind::Avif ? HeifItemKind::Av1Image : HeifItemKind::HevcImage;
}

core::Result<void> validate_locations(HeifParseState& state) {
    std::uint64_t coded_total = 0;
    for (const HeifItemLocation& location : state.locations) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const HeifItemInfo* item = find_item(state, location.id);
        if (item == nullptr) return heif_invalid();
        const std::uint64_t length = location.total_length;
        if (is_coded_image(item->kind)) {
            if (length > kCeiling || length > kCeiling - coded_total) return heif_budget();
            coded_total += length;
        } else {
            const std::uint64_t limit = item->kind == HeifItemKind::Exif ? kMaxExifItem : kMaxXmpItem;
            if (length > limit) return heif_budget();
            BRIVANTA_TRY_VOID(charge_directory_bytes(state, length));
        }
    }
    for (const HeifExtent& extent : state.extents) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const bool inside = std::ranges::any_of(state.mdats, [&](const MdatRange& mdat) {
            return extent.start >= mdat.start && extent.end <= mdat.end;
        });
        if (!inside) return heif_invalid();
    }
    return {};
}

core::Result<void> validate_associations(HeifParseState& state) {
    for (const HeifItemAssociations& entry : state.associations) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const HeifItemInfo* item = find_item(state, entry.id);
        if (item == nullptr) return heif_invalid();
        unsigned extents = 0;
        unsigned configurations = 0;
        const auto list = entry.associations();
        for (std::size_t a = 0; a < list.size(); ++a) {
            const std::uint16_t index = list[a].property;
            for (std::size_t b = 0; b < a; ++b) {
                if (list[b].property == index) return heif_invalid();
            }
            if (index == 0) continue;
            if (index > state.properties.size()) return heif_invalid();
            const HeifPropertyKind kind = state.properties[index - 1u].kind;
            if (kind == HeifPropertyKind::Av1Config && item->kind != HeifItemKind::Av1Image)
                return heif_unsupported();
            if (kind == HeifPropertyKind::HevcConfig && item->kind != HeifItemKind::HevcImage)
                return heif_unsupported();
            extents += kind == HeifPropertyKind::SpatialExtents;
            configurations +=
                kind == HeifPropertyKind::Av1Config || kind == HeifPropertyKind::HevcConfig;
        }
        const bool coded = is_coded_image(item->kind);
        if (coded ? (extents != 1 || configurations != 1) : (extents != 0 || configurations != 0))
            return heif_unsupported();
    }
    return {};
}

core::Result<void> validate_heif_directory(HeifParseState& state, HeifItemKind expected) {
    const HeifItemInfo* primary = state.primary ? find_item(state, *state.primary) : nullptr;
    if (primary == nullptr || !is_coded_image(primary->kind)) return heif_unsupported();
    if (state.items.size() != state.locations.size()) return heif_unsupported();
    BRIVANTA_TRY_VOID(validate_locations(state));
    BRIVANTA_TRY_VOID(validate_associations(state));
    for (const HeifItemInfo& item : state.items) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        if (find_location(state, item.id) == nullptr) return heif_unsupported();
        if (is_coded_image(item.kind) &&
            (find_associations(state, item.id) == nullptr || item.kind != expected))
            return heif_unsupported();
    }
    for (const HeifContentReference& reference : state.references) {
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const HeifItemInfo* from = find_item(state, reference.from);
        const HeifItemInfo* to = find_item(state, reference.to);
        if (from == nullptr || to == nullptr) return heif_invalid();
        if (is_coded_image(from->kind) || !is_coded_image(to->kind)) return heif_unsupported();
    }
    return check_system_cancel(state.cancel);
}

// What one coded item's associations declare.
struct ItemProperties {
    const HeifProperty* extents = nullptr;
    const HeifProperty* configuration = nullptr;
    const HeifProperty* pixel_info = nullptr;
    std::optional<std::size_t> icc;
    std::optional<CicpColour> nclx;
};

core::Result<ItemProperties> gather_properties(const HeifParseState& state,
                                               const HeifItemAssociations& entry) {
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
        case HeifPropertyKind::Ignorable: break;
        }
    }
    if (found.extents == nullptr || found.configuration == nullptr) return heif_unsupported();
    return found;
}

// Copies an Exif item's extents into one buffer, 64 KiB between cancel probes.
core::Result<std::vector<std::uint8_t>> copy_exif_item(const HeifParseState& state,
                                                       const HeifItemLocation& location) {
    if (location.total_length > kMaxExifItem) return heif_budget();
    const auto extents = state.extents.span().subspan(
        location.first_extent, location.end_extent - location.first_extent);
    BRIVANTA_TRY(const ItemBitstream data, open_item_bitstream(state.file, extents));
    if (data.length != location.total_length) return heif_invalid();
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(data.length);
    } catch (const std::bad_alloc&) {
        return heif_budget();
    }
    BRIVANTA_TRY_VOID(copy_item_bitstream(data, bytes, state.cancel));
    return bytes;
}

core::Result<std::optional<ImageOrientation>> item_exif_orientation(const HeifParseState& state,
                                                                    std::uint32_t id) {
    const HeifItemInfo* exif = nullptr;
    for (const HeifContentReference& reference : state.references) {
        if (reference.to != id) continue;
        BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
        const HeifItemInfo* from = find_item(state, reference.from);
        if (from == nullptr) return heif_invalid();
        if (from->kind == HeifItemKind::Xmp) continue;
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

core::Result<void> check_pixel_info(const HeifItemInfo& item, const ItemProperties& properties,
                                    const CodedPictureInfo& picture,
                                    std::span<const std::uint8_t> file) {
    if (properties.pixel_info == nullptr) return {};
    const bool monochrome = item.kind == HeifItemKind::Av1Image &&
                            (file[properties.configuration->payload_start + 2] & 0x10) != 0;
    const HeifProperty& pixi = *properties.pixel_info;
    if (pixi.channels != (monochrome ? 1 : 3)) return heif_invalid();
    for (unsigned c = 0; c < pixi.channels; ++c) {
        if (pixi.bits[c] != picture.bit_depth) return heif_invalid();
    }
    return {};
}

core::Result<void> assemble_item(const HeifParseState& state, const HeifItemInfo& item,
                                 HeifDirectory& directory) {
    BRIVANTA_TRY_VOID(check_system_cancel(state.cancel));
    const HeifItemLocation* location = find_location(state, item.id);
    const HeifItemAssociations* entry = find_associations(state, item.id);
    if (location == nullptr || entry == nullptr) return heif_invalid();
    BRIVANTA_TRY(const ItemProperties properties, gather_properties(state, *entry));
    if (location->end_extent > state.extents.size() || location->first_extent > location->end_extent)
        return heif_invalid();
    const auto extents = state.extents.span().subspan(
        location->first_extent, location->end_extent - location->first_extent);
    BRIVANTA_TRY(const ItemBitstream bitstream, open_item_bitstream(state.file, extents));
    if (bitstream.length != location->total_length) return heif_invalid();
    const HeifProperty& configuration = *properties.configuration;
    const auto config = state.file.subspan(configuration.payload_start,
                                           configuration.payload_end - configuration.payload_start);
    const std::uint32_t width = properties.extents->width;
    const std::uint32_t height = properties.extents->height;
    BRIVANTA_TRY(const CodedPictureInfo picture,
                 check_coded_image_item(item.kind, config, bitstream, width, height,
                                        state.byte_budget, state.cancel));
    if (picture.output_width != width || picture.output_height != height) return heif_invalid();
    if (picture.sample_model == CodedSampleModel::Rgb && !properties.nclx && !properties.icc)
        return unsupported_system_image({"RGB图项缺少颜色声明，暂不支持",
                                         "RGB image items without a color declaration are "
                                         "unsupported"});
    BRIVANTA_TRY_VOID(check_pixel_info(item, properties, picture, state.file));
    if (location->total_length > kCeiling - directory.coded_bytes) return heif_budget();
    directory.coded_bytes += location->total_length;
    BRIVANTA_TRY(const std::uint64_t buffers, check_picture_buffer_budget(picture));
    const auto buffer_total = core::checked_add(directory.picture_buffer_bytes, buffers);
    if (!buffer_total) return heif_budget();
    directory.picture_buffer_bytes = *buffer_total;
    directory.largest_output = std::max(directory.largest_output,
                                        std::uint64_t{picture.output_width} * picture.output_height * 4);
    if (directory.pictures.size() >= 128) return heif_budget();
    directory.pictures.push_back(picture);
    BRIVANTA_TRY(const auto orientation, item_exif_orientation(state, item.id));
    if (item.hidden && item.id != *state.primary) return {};
    if (directory.candidates.size() >= 128) return heif_budget();
    directory.candidates.push_back({item.id, item.kind, picture, properties.nclx, properties.icc,
                                    orientation, item.hidden, *entry, location->total_length,
                                    location->first_extent, location->end_extent});
    return {};
}

} // namespace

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
    directory.pictures.reserve(16);
    for (const HeifItemInfo& item : state.items) {
        if (is_coded_image(item.kind)) BRIVANTA_TRY_VOID(assemble_item(state, item, directory));
    }
    if (directory.pictures.empty()) return heif_unsupported();
    auto& candidates = directory.candidates;
    const auto primary = std::ranges::find_if(
        candidates, [&](const HeifImageItem& c) { return c.id == *state.primary; });
    if (primary == candidates.end()) return heif_invalid();
    std::rotate(candidates.begin(), primary, primary + 1);
    directory.properties.assign(state.properties.begin(), state.properties.end());
    directory.extents.assign(state.extents.begin(), state.extents.end());
    directory.directory_bytes = state.directory_bytes;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        BRIVANTA_TRY_VOID(check_heif_item_budget(directory, i));
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    }
    return directory;
}

core::Result<std::uint64_t> estimate_heif_directory_memory(const HeifDirectory& directory) {
    std::uint64_t total = 0;
    const auto add = [&total](std::uint64_t capacity, std::uint64_t element) {
        const auto product = core::checked_mul(capacity, element);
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
         {buffers, 16 * pixels, item.coded_length, directory.directory_bytes, memory}) {
        if (term > kCeiling - total) return heif_budget();
        total += term;
    }
    return total;
}

core::Result<std::optional<std::span<const std::uint8_t>>>
heif_item_icc_profile(const HeifDirectory& directory, std::size_t index) {
    if (index >= directory.candidates.size()) return heif_invalid();
    const HeifImageItem& item = directory.candidates[index];
    if (!item.icc_property) return std::optional<std::span<const std::uint8_t>>{};
    const HeifProperty& colour = directory.properties[*item.icc_property];
    const std::uint64_t start = colour.payload_start + 4;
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
    const std::uint64_t start = 4 + std::uint64_t{read_be32(exif, 0)};
    if (start > exif.size()) return bad_offset();
    auto orientation = read_exif_orientation(exif.subspan(start), cancel);
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    if (!orientation) return invalid_system_image(orientation.error().message());
    return *orientation;
}

} // namespace brivanta::image
