/*
 * Rewrites one coded item of a parsed HEIF directory as a file of its own, holding ftyp, meta and
 * mdat. Planning validates the item and works out every variable box size before anything is
 * written, since box headers and the item location need sizes and offsets of data that comes
 * later. Writing reserves the planned total, emits the boxes in order and compares the bytes
 * written with the plan where the coded data starts and ends. Both steps gather the kept
 * properties through the same function, so their order and sizes agree. A change to a box must be
 * made in the plan and in the writer together.
 */
#include "image/heif/single_item_heif.hpp"

#include <cstring>
#include <string_view>

#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

// Sums made through add_checked stay at or below this, so planned sizes and offsets fit the 32-bit
// fields they are written to.
constexpr std::uint64_t kCeiling = 268'435'456;
// Made up of 12 + 33 + 14 + 35 + 30 bytes, matching the sizes written in write_boxes.
constexpr std::uint64_t kMetaFixedBytes = 124; // meta header, hdlr, pitm, iinf, iloc

// The length is given because the four type bytes carry no terminator.
bool is_type(const HeifProperty& property, std::string_view type) {
    return std::string_view(property.type.data(), 4) == type;
}

// The item's associations that the rewritten file keeps, in association order: everything but
// the ignorable irot and pasp.
struct CopiedProperty {
    // Points into the directory's property list, so the directory must outlive the copied list.
    const HeifProperty* property;
    bool essential;
};

core::Result<std::vector<CopiedProperty>> copied_properties(const HeifDirectory& directory,
                                                            const HeifImageItem& item) {
    std::vector<CopiedProperty> copied;
    copied.reserve(item.associations.count);
    for (const HeifAssociation& association : item.associations.associations()) {
        // Index 0 means no property. Others count from one, so association 1 names the first entry
        // of the list.
        if (association.property == 0) continue;
        if (association.property > directory.properties.size()) return heif_invalid();
        const HeifProperty& property = directory.properties[association.property - 1u];
        if (is_type(property, "irot") || is_type(property, "pasp")) continue;
        // Later code subtracts these bounds and takes a subspan of the file with them, so a bad
        // range must stop here.
        if (property.box_end < property.box_start || property.box_end > directory.file.size())
            return heif_invalid();
        copied.push_back({&property, association.essential});
    }
    return copied;
}

// Appends to a vector the caller has already reserved, refusing whatever would exceed the planned
// size or the reserved capacity. It keeps references to the vector and the cancel token, so both
// must outlive it.
class FileWriter {
public:
    FileWriter(std::vector<std::uint8_t>& out, std::uint64_t planned, const core::CancelToken& cancel)
        : out_(out), planned_(planned), cancel_(cancel) {}

    core::Result<void> bytes(std::span<const std::uint8_t> data) {
        // The subtraction cannot wrap: output starts empty and every append passes this test
        // first.
        if (data.size() > planned_ - out_.size()) return heif_invalid();
        // Staying inside the capacity keeps the vector from reallocating, which would briefly hold
        // two copies of the output.
        if (data.size() > out_.capacity() - out_.size()) return heif_budget();
        for (std::size_t at = 0; at < data.size(); at += kSystemCopyChunk) {
            BRIVANTA_TRY_VOID(check_system_cancel(cancel_));
            const std::size_t n = std::min(kSystemCopyChunk, data.size() - at);
            out_.insert(out_.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        return {};
    }
    core::Result<void> number(std::uint64_t value, unsigned width) {
        // Holds four bytes, so the width must not exceed 4. The value is written big-endian and
        // bits above the width are dropped: 0x4400 in two bytes gives 44 00.
        std::array<std::uint8_t, 4> big{};
        for (unsigned i = 0; i < width; ++i)
            big[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
        return bytes(std::span(big).first(width));
    }
    core::Result<void> text(std::string_view four) {
        return bytes({reinterpret_cast<const std::uint8_t*>(four.data()), four.size()});
    }
    // The size counts the whole box, including the eight bytes written here.
    core::Result<void> box(std::uint64_t size, std::string_view type) {
        if (size > 0xFFFF'FFFFu) return heif_budget();
        BRIVANTA_TRY_VOID(number(size, 4));
        return text(type);
    }
    core::Result<void> full_box(std::uint64_t size, std::string_view type, std::uint8_t version) {
        BRIVANTA_TRY_VOID(box(size, type));
        // The version takes the top byte and the flags below it stay zero, so version 2 is written
        // as 02 00 00 00. A full box header is thus 12 bytes.
        return number(std::uint64_t{version} << 24, 4);
    }
    std::uint64_t written() const { return out_.size(); }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t planned_;
    const core::CancelToken& cancel_;
};

core::Result<std::uint64_t> add_checked(std::uint64_t a, std::uint64_t b) {
    // Testing the second operand first keeps the subtraction from wrapping.
    if (b > kCeiling || a > kCeiling - b) return heif_budget();
    return a + b;
}

core::Result<void> write_boxes(FileWriter& out, const HeifDirectory& directory,
                               const HeifImageItem& item, const SingleItemHeifPlan& plan,
                               std::span<const CopiedProperty> copied) {
    const bool av1 = item.kind == HeifItemKind::Av1Image;
    const std::string_view major(plan.major_brand.data(), 4);
    // Eight header bytes, the major brand, a zero minor version and two compatible brands make 24
    // bytes; the extra brand for AV1 makes 28.
    BRIVANTA_TRY_VOID(out.box(plan.ftyp, "ftyp"));
    BRIVANTA_TRY_VOID(out.text(major));
    BRIVANTA_TRY_VOID(out.number(0, 4));
    BRIVANTA_TRY_VOID(out.text(major));
    BRIVANTA_TRY_VOID(out.text("mif1"));
    if (av1) BRIVANTA_TRY_VOID(out.text("miaf"));

    BRIVANTA_TRY_VOID(out.full_box(plan.meta, "meta", 0));
    // 12 header bytes, 4 zero bytes, the handler type, 12 reserved bytes and an empty name's
    // terminator add up to 33.
    BRIVANTA_TRY_VOID(out.full_box(33, "hdlr", 0));
    BRIVANTA_TRY_VOID(out.number(0, 4));
    BRIVANTA_TRY_VOID(out.text("pict"));
    for (int i = 0; i < 3; ++i) BRIVANTA_TRY_VOID(out.number(0, 4));
    BRIVANTA_TRY_VOID(out.number(0, 1));
    // The one item gets ID 1, which infe, iloc and ipma below repeat; its ID in the source file is
    // not kept.
    BRIVANTA_TRY_VOID(out.full_box(14, "pitm", 0));
    BRIVANTA_TRY_VOID(out.number(1, 2));
    // 12 header bytes, a 2-byte count and the 21 bytes of the infe box inside.
    BRIVANTA_TRY_VOID(out.full_box(35, "iinf", 0));
    BRIVANTA_TRY_VOID(out.number(1, 2));
    BRIVANTA_TRY_VOID(out.full_box(21, "infe", 2));
    BRIVANTA_TRY_VOID(out.number(1, 2));
    BRIVANTA_TRY_VOID(out.number(0, 2));
    BRIVANTA_TRY_VOID(out.text(av1 ? "av01" : "hvc1"));
    BRIVANTA_TRY_VOID(out.number(0, 1));
    BRIVANTA_TRY_VOID(out.full_box(30, "iloc", 0));
    // Four-byte offsets and lengths with no base offset. The numbers after it are one item, ID 1,
    // data reference 0 and one extent, because mdat holds the source extents joined together.
    BRIVANTA_TRY_VOID(out.number(0x4400, 2));
    BRIVANTA_TRY_VOID(out.number(1, 2));
    BRIVANTA_TRY_VOID(out.number(1, 2));
    BRIVANTA_TRY_VOID(out.number(0, 2));
    BRIVANTA_TRY_VOID(out.number(1, 2));
    // Both values go into 4-byte fields, and number would silently drop higher bits.
    if (plan.data_offset > 0xFFFF'FFFFu || item.coded_length > 0xFFFF'FFFFu) return heif_budget();
    BRIVANTA_TRY_VOID(out.number(plan.data_offset, 4));
    BRIVANTA_TRY_VOID(out.number(item.coded_length, 4));

    BRIVANTA_TRY_VOID(out.box(plan.iprp, "iprp"));
    BRIVANTA_TRY_VOID(out.box(plan.ipco, "ipco"));
    for (const CopiedProperty& copy : copied) {
        const HeifProperty& property = *copy.property;
        // Each property is copied with its own box header, so its type and size need no rewriting.
        BRIVANTA_TRY_VOID(out.bytes(directory.file.subspan(
            property.box_start, property.box_end - property.box_start)));
    }
    if (plan.synthesized_pixi_channels != 0) {
        // 12 header bytes, one channel count and one depth byte a channel: three channels make 16
        // bytes. The plan adds the same figure.
        BRIVANTA_TRY_VOID(out.full_box(13u + plan.synthesized_pixi_channels, "pixi", 0));
        BRIVANTA_TRY_VOID(out.number(plan.synthesized_pixi_channels, 1));
        for (unsigned c = 0; c < plan.synthesized_pixi_channels; ++c)
            BRIVANTA_TRY_VOID(out.number(item.picture.bit_depth, 1));
    }
    BRIVANTA_TRY_VOID(out.full_box(plan.ipma, "ipma", 0));
    BRIVANTA_TRY_VOID(out.number(1, 4));
    BRIVANTA_TRY_VOID(out.number(1, 2));
    BRIVANTA_TRY_VOID(out.number(plan.association_count, 1));
    for (std::size_t i = 0; i < plan.association_count; ++i) {
        // Properties are numbered from one in the order they were just written to ipco. A
        // synthesized pixi comes last, beyond the copied list, and is marked non-essential.
        const std::size_t index = i + 1;
        if (index > 127) return heif_invalid();
        const bool essential = i < copied.size() && copied[i].essential;
        // The low seven bits hold the index and the top bit the essential flag, hence the limit of
        // 127 above. An essential third property is written as 0x83.
        BRIVANTA_TRY_VOID(out.number(index | (essential ? 0x80u : 0u), 1));
    }

    BRIVANTA_TRY_VOID(out.box(8 + item.coded_length, "mdat"));
    // The item location already written promises the coded data at this offset, so a wrong box
    // size earlier shows up here before the data is copied.
    if (out.written() != plan.data_offset) return heif_invalid();
    for (const HeifExtent& extent : directory.extents_of(item)) {
        if (extent.end > directory.file.size() || extent.start > extent.end) return heif_invalid();
        BRIVANTA_TRY_VOID(out.bytes(directory.file.subspan(extent.start, extent.end - extent.start)));
    }
    if (out.written() != plan.total) return heif_invalid();
    return {};
}

} // namespace

core::Result<SingleItemHeifPlan> plan_single_item_heif(const HeifDirectory& directory,
                                                       std::size_t index) {
    if (index >= directory.candidates.size()) return heif_invalid();
    const HeifImageItem& item = directory.candidates[index];
    // A composed item's parts live in other items: one item cannot hold it.
    if (item.composed()) return heif_unsupported();
    BRIVANTA_TRY(const auto copied, copied_properties(directory, item));
    // An item left without properties has no decoder configuration, so there is nothing to build a
    // file from.
    if (copied.empty()) return heif_invalid();
    SingleItemHeifPlan plan;
    std::uint64_t property_bytes = 0;
    const HeifProperty* configuration = nullptr;
    bool pixi = false;
    // Adds up the boxes to copy, notes whether a pixi is among them and remembers the
    // configuration. If several are associated, the last one is used.
    for (const CopiedProperty& copy : copied) {
        BRIVANTA_TRY(property_bytes,
                     add_checked(property_bytes, copy.property->box_end - copy.property->box_start));
        pixi = pixi || copy.property->kind == HeifPropertyKind::PixelInfo;
        if (copy.property->kind == HeifPropertyKind::Av1Config ||
            copy.property->kind == HeifPropertyKind::HevcConfig)
            configuration = copy.property;
    }
    plan.association_count = static_cast<std::uint32_t>(copied.size());
    const bool av1 = item.kind == HeifItemKind::Av1Image;
    // AV1 items that lack a pixi box get one made for them, with the channel count taken from the
    // configuration.
    if (av1 && !pixi) {
        if (configuration == nullptr || configuration->kind != HeifPropertyKind::Av1Config)
            return heif_invalid();
        const std::uint64_t at = configuration->payload_start + 2;
        if (at >= directory.file.size()) return heif_invalid();
        // Bit 0x10 of the third av1C payload byte is the monochrome flag: one channel when set,
        // three otherwise.
        plan.synthesized_pixi_channels = (directory.file[at] & 0x10) != 0 ? 1 : 3;
        BRIVANTA_TRY(property_bytes,
                     add_checked(property_bytes, 13u + plan.synthesized_pixi_channels));
        ++plan.association_count;
    }
    // Tested after the synthesized pixi is counted, since it takes an association too.
    if (plan.association_count > kMaxItemAssociations) return heif_budget();
    if (av1) {
        std::memcpy(plan.major_brand.data(), "avif", 4);
        plan.ftyp = 28;
    } else {
        if (configuration == nullptr || configuration->kind != HeifPropertyKind::HevcConfig)
            return heif_invalid();
        const std::uint64_t at = configuration->payload_start + 1;
        if (at >= directory.file.size()) return heif_invalid();
        // The low five bits of the second hvcC payload byte hold the profile number; the bits
        // above are profile space and tier.
        const unsigned profile = directory.file[at] & 0x1F;
        if (profile < 1 || profile > 4) return heif_invalid();
        // Main 10 and the range extensions (4:0:0 stills) are "heix".
        std::memcpy(plan.major_brand.data(), profile == 2 || profile == 4 ? "heix" : "heic", 4);
        plan.ftyp = 24;
    }
    std::uint64_t coded = 0;
    for (const HeifExtent& extent : directory.extents_of(item)) {
        if (extent.end < extent.start || extent.end > directory.file.size()) return heif_invalid();
        // Subtracting the sum so far from the ceiling keeps the addition below from overflowing.
        if (extent.end - extent.start > kCeiling - coded) return heif_budget();
        coded += extent.end - extent.start;
    }
    // The writer puts the item's recorded length into iloc and mdat, so it must equal what its
    // extents really hold.
    if (coded == 0 || coded != item.coded_length) return heif_invalid();
    // Sizes build from the inside out. An HEVC item with three properties of 100 bytes in all
    // gives ipco 108, ipma 22, iprp 138 and meta 262. With ftyp 24 and the mdat header, the data
    // starts at 294, and 5000 coded bytes make a total of 5294.
    BRIVANTA_TRY(plan.ipco, add_checked(8, property_bytes));
    BRIVANTA_TRY(plan.ipma, add_checked(19, plan.association_count));
    BRIVANTA_TRY(const std::uint64_t properties_box, add_checked(plan.ipco, plan.ipma));
    BRIVANTA_TRY(plan.iprp, add_checked(8, properties_box));
    BRIVANTA_TRY(plan.meta, add_checked(kMetaFixedBytes, plan.iprp));
    BRIVANTA_TRY(const std::uint64_t before_mdat, add_checked(plan.ftyp, plan.meta));
    BRIVANTA_TRY(plan.data_offset, add_checked(before_mdat, 8));
    BRIVANTA_TRY(plan.total, add_checked(plan.data_offset, coded));
    return plan;
}

core::Result<std::uint64_t> check_single_item_heif(const HeifDirectory& directory,
                                                   std::size_t index) {
    // Runs every planning check but writes no output, so a caller learns the size or the refusal
    // in advance.
    BRIVANTA_TRY(const SingleItemHeifPlan plan, plan_single_item_heif(directory, index));
    return plan.total;
}

core::Result<SingleItemHeif> write_single_item_heif(const HeifDirectory& directory,
                                                    std::size_t index,
                                                    const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    auto plan = plan_single_item_heif(directory, index);
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    if (!plan) return std::unexpected(std::move(plan).error());
    const HeifImageItem& item = directory.candidates[index];
    BRIVANTA_TRY(const auto copied, copied_properties(directory, item));
    SingleItemHeif result{{}, item};
    try {
        // Reserving the whole planned size up front is what lets the writer append without growing
        // the vector.
        result.bytes.reserve(plan->total);
    } catch (const std::bad_alloc&) {
        return heif_budget();
    }
    // A reserve may grant more than was asked for, so the real capacity is held to the ceiling as
    // well.
    if (result.bytes.capacity() > kCeiling) return heif_budget();
    FileWriter out(result.bytes, plan->total, cancel);
    BRIVANTA_TRY_VOID(write_boxes(out, directory, item, *plan, copied));
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    return result;
}

} // namespace brivanta::image
