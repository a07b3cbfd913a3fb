#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/image_orientation.hpp"

namespace brivanta::image {

// The records of a checked HEIF/AVIF container. Every record keeps offsets into the file, which
// must outlive them; nothing of the file is copied while it is parsed.

// Colour code points of ITU-T H.273. `full_range`: 0 limited, 1 full, 2 not signalled.
struct CicpColour {
    std::uint16_t primaries = 0;
    std::uint16_t transfer = 0;
    std::uint16_t matrix = 0;
    std::uint8_t full_range = 2;
    friend bool operator==(const CicpColour&, const CicpColour&) = default;
};

enum class CodedSampleModel : std::uint8_t { Grayscale = 0, Rgb = 1, Ycc = 2, Unknown = 3 };

// What a bitstream check learnt of one coded picture.
struct CodedPictureInfo {
    std::uint32_t coded_width = 0;
    std::uint32_t coded_height = 0;
    std::uint32_t output_width = 0;
    std::uint32_t output_height = 0;
    std::uint32_t crop_left = 0;
    std::uint32_t crop_top = 0;
    CicpColour colour;
    CodedSampleModel sample_model = CodedSampleModel::Unknown;
    std::uint8_t bit_depth = 0;
    std::uint8_t picture_buffers = 0;
    friend bool operator==(const CodedPictureInfo&, const CodedPictureInfo&) = default;
};

// `Grid`: a derived image of equal coded tiles (its data, the grid descriptor, names no codec).
enum class HeifItemKind : std::uint8_t { Av1Image, HevcImage, Exif, Xmp, Grid };

inline bool is_coded_image(HeifItemKind kind) {
    return kind == HeifItemKind::Av1Image || kind == HeifItemKind::HevcImage;
}
inline bool is_image_item(HeifItemKind kind) { return is_coded_image(kind) || kind == HeifItemKind::Grid; }

struct HeifItemInfo {
    std::uint32_t id = 0;
    HeifItemKind kind = HeifItemKind::Exif;
    bool hidden = false;
};

// [start, end) in the file; start < end <= the file's length.
struct HeifExtent {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

struct HeifItemLocation {
    std::uint32_t id = 0;
    std::size_t first_extent = 0; // the item's run in the extent list
    std::size_t end_extent = 0;
    std::uint64_t total_length = 0;
    bool in_idat = false; // extents are offsets into the meta box's idat until validated
};

inline constexpr std::size_t kMaxItemAssociations = 64;

struct HeifAssociation {
    std::uint16_t property = 0; // 1-based into the property list; 0 names no property
    bool essential = false;
};

struct HeifItemAssociations {
    std::uint32_t id = 0;
    std::uint8_t count = 0;
    std::array<HeifAssociation, kMaxItemAssociations> list{};
    std::span<const HeifAssociation> associations() const { return {list.data(), count}; }
};

// cdsc (metadata describing an image), dimg (a grid's tiles, in tile order), auxl (an auxiliary
// image of a master) and thmb (a thumbnail of a master).
enum class HeifReferenceKind : std::uint8_t { Describes, Tile, Auxiliary, Thumbnail };

struct HeifContentReference {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    HeifReferenceKind kind = HeifReferenceKind::Describes;
};

enum class HeifPropertyKind : std::uint8_t {
    SpatialExtents, // ispe
    Av1Config,      // av1C
    HevcConfig,     // hvcC
    PixelInfo,      // pixi
    ColourNclx,     // colr nclx
    ColourIcc,      // colr prof / rICC
    Ignorable,      // irot 0, pasp 1:1: accepted and left out of a rewritten file
    CleanAperture,  // clap
    Auxiliary,      // auxC
};

// A clap box's four fractions, numerator and denominator each.
struct HeifCleanAperture {
    std::uint32_t width_n = 0, width_d = 0, height_n = 0, height_d = 0;
    std::int32_t left_n = 0;
    std::uint32_t left_d = 0;
    std::int32_t top_n = 0;
    std::uint32_t top_d = 0;
};

struct HeifProperty {
    HeifPropertyKind kind = HeifPropertyKind::Ignorable;
    std::array<char, 4> type{};
    std::uint64_t box_start = 0; // the whole property box, header included
    std::uint64_t box_end = 0;
    // The configuration record of av1C or hvcC, or the colr payload of an ICC colour.
    std::uint64_t payload_start = 0;
    std::uint64_t payload_end = 0;
    std::uint32_t width = 0;  // ispe
    std::uint32_t height = 0; // ispe
    std::uint8_t channels = 0;               // pixi
    std::array<std::uint8_t, 4> bits{};      // pixi, one per channel
    CicpColour nclx;                         // colr nclx
    HeifCleanAperture aperture;              // clap
    bool alpha = false;                      // auxC naming an alpha plane
};

// The three refusals of the container preflight.
core::Error heif_unsupported();
core::Error heif_invalid();
core::Error heif_budget();

// A list of the parse state: grows by doubling from 16 elements, never past its cap; a push
// beyond the cap is the budget refusal.
template <class T>
class CappedList {
public:
    explicit CappedList(std::size_t cap) : cap_(cap) {}
    core::Result<void> push(const T& value);
    std::size_t size() const { return items_.size(); }
    std::size_t capacity() const { return items_.capacity(); }
    std::size_t cap() const { return cap_; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T& operator[](std::size_t i) { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::span<const T> span() const { return items_; }

private:
    std::vector<T> items_;
    std::size_t cap_;
};

template <class T>
core::Result<void> CappedList<T>::push(const T& value) {
    if (items_.size() >= cap_) return heif_budget();
    if (items_.size() == items_.capacity()) {
        const std::size_t grown = items_.empty() ? 16 : items_.capacity() * 2;
        try {
            items_.reserve(grown < cap_ ? grown : cap_);
        } catch (const std::bad_alloc&) {
            return heif_budget();
        }
    }
    items_.push_back(value);
    return {};
}

struct MdatRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// The ceiling of every sum of the route: 256 MiB.
inline constexpr std::uint64_t kSystemImageCeiling = 268'435'456;
inline constexpr std::uint64_t kMaxHeifIccProfile = 4'194'304;
// Data is copied in pieces of this size, the cancel flag probed before each.
inline constexpr std::size_t kSystemCopyChunk = 65'536;
inline constexpr std::uint32_t kMaxBoxHeaders = 4096;
inline constexpr std::uint64_t kMaxDirectoryBytes = 8'388'608;

// One preflight's parse: the file, its budgets and the lists the meta box fills.
struct HeifParseState {
    std::span<const std::uint8_t> file;
    core::CancelToken cancel;
    std::uint64_t byte_budget = 0; // the caller's visible-buffer budget
    std::uint32_t box_headers = 0;
    std::uint64_t directory_bytes = 0;
    CappedList<HeifItemInfo> items{128};
    CappedList<HeifProperty> properties{1024};
    CappedList<HeifItemAssociations> associations{128};
    CappedList<HeifItemLocation> locations{128};
    CappedList<HeifExtent> extents{8192};
    CappedList<MdatRange> mdats{128};
    CappedList<HeifContentReference> references{1024};
    std::optional<std::uint32_t> primary;
    std::optional<MdatRange> idat; // payload of the meta box's idat
};

struct BoxHeader {
    std::uint64_t start = 0;
    std::uint64_t payload = 0;
    std::uint64_t end = 0;
    std::array<char, 4> type{};
    bool is(std::string_view name) const { return std::string_view(type.data(), 4) == name; }
};

// Reads a view of the file [start, end) front to back; every number is big-endian.
class BoxReader {
public:
    BoxReader(std::span<const std::uint8_t> file, std::uint64_t start, std::uint64_t end)
        : file_(file), end_(end), position_(start) {}
    explicit BoxReader(std::span<const std::uint8_t> file, const BoxHeader& box)
        : BoxReader(file, box.payload, box.end) {}

    core::Result<std::span<const std::uint8_t>> take(std::uint64_t n);
    // n from 0 to 8 (0 reads nothing and gives 0); 9 or more is the unsupported refusal.
    core::Result<std::uint64_t> number(unsigned n);
    struct FullBox {
        std::uint8_t version = 0;
        std::uint32_t flags = 0;
    };
    core::Result<FullBox> full_box();
    // A NUL-terminated string of at most 4096 bytes; the position moves past its NUL.
    core::Result<std::string_view> string();
    core::Result<void> expect_end() const;

    std::uint64_t position() const { return position_; }
    std::uint64_t end() const { return end_; }
    std::uint64_t remaining() const { return end_ - position_; }
    void seek(std::uint64_t position) { position_ = position; }

private:
    std::span<const std::uint8_t> file_;
    std::uint64_t end_;
    std::uint64_t position_;
};

// The next box header at `position` inside a range ending at `enclosing_end`; `position` moves
// to the box's end. Checks the cancel flag and counts the header against 4096.
core::Result<BoxHeader> read_box_header(HeifParseState& state, std::uint64_t& position,
                                        std::uint64_t enclosing_end);

// Adds n to the directory bytes: at most 8 MiB in all.
core::Result<void> charge_directory_bytes(HeifParseState& state, std::uint64_t n);

// Whether an ftyp payload names an image-sequence brand ("msf1", "hevc", "hevx", "avis").
bool any_sequence_brand(std::span<const std::uint8_t> ftyp_payload);

// The top-level walk: ftyp, then free/skip, mdat and one meta (parsed into the lists).
core::Result<void> walk_heif_boxes(HeifParseState& state);

// Parses the one meta box into the parse lists.
core::Result<void> parse_meta_box(HeifParseState& state, const BoxHeader& meta);

} // namespace brivanta::image
