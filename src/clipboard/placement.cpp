/*
 * Writes and reads the records that tie a screen placement to one exact PNG. placement_record
 * stores the PNG's length, digest and dimensions beside the layout, and read_placement_record
 * gives the layout back only if the PNG at hand matches them. A second reader takes a fixed
 * 56-byte binary form with the same kind of binding. Both readers answer nothing for a record they
 * cannot accept, without saying why, while validate_placement reports an error to the copying
 * side.
 */
#include "clipboard/placement.hpp"

#include <cmath>
#include <array>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/float_text.hpp"
#include "core/little_endian.hpp"
#include "image/byte_order.hpp"
#include "platform/crypto_library.hpp"

namespace brivanta::clipboard {

namespace {

constexpr std::size_t kMaxRecordBytes = 4096;
constexpr std::uint64_t kMaxPngBytes = 256ULL << 20;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// 8 bytes of magic, two 4-byte coordinates, an 8-byte PNG length and a 32-byte digest.
constexpr std::size_t kScreenPositionBytes = 56;
constexpr char kScreenPositionMagic[8] = {'L', 'M', 'T', 'P', 'O', 'S', '0', '1'};

// None when the hash library is missing: a record then binds no image, rather than every image
// to the same digest.
std::optional<std::array<std::uint8_t, 32>> sha256(std::span<const std::uint8_t> bytes) {
    const auto& crypto = platform::crypto();
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    // Requires success and the full 32 bytes, so a failed call cannot pass off the zero-filled
    // array as a digest.
    if (crypto.EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, crypto.EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        return std::nullopt;
    return digest;
}

// Empty when there is no digest, which no record's hexadecimal digest equals.
std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    const auto digest = sha256(bytes);
    std::string text;
    if (!digest) return text;
    text.reserve(64);
    // Two lower-case digits per byte, with the leading zero kept (10 becomes "0a"). The reader
    // compares text exactly, so a change of case or padding would reject existing records.
    for (const std::uint8_t byte : *digest) fmt::format_to(std::back_inserter(text), "{:02x}", byte);
    return text;
}

// Zero, negative, infinite and NaN scales fail, and so does enlargement: 1 is the top of the
// range.
bool valid_scale(float scale) { return std::isfinite(scale) && scale > 0.0F && scale <= 1.0F; }

// Gives the number only if T can hold it exactly. A JSON float such as 2.0 is refused, as is
// 3000000000 for a signed 32-bit T or -1 for an unsigned one.
template <class T>
std::optional<T> integer_of(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(number);
    }
    const auto number = value.get<std::int64_t>();
    // The upper bound is compared as unsigned, since the maximum of a 64-bit unsigned T would turn
    // into -1 as a signed number.
    if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (number > 0 && static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        return std::nullopt;
    return static_cast<T>(number);
}

// The length must match exactly, and one unsuitable element refuses the whole array.
template <std::size_t N>
std::optional<std::array<std::int32_t, N>> int32_array(const nlohmann::json& value) {
    if (!value.is_array() || value.size() != N) return std::nullopt;
    std::array<std::int32_t, N> numbers{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto number = integer_of<std::int32_t>(value[i]);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    return numbers;
}

// Expects "layout" to be present, which read_placement_record has checked; `at` would throw
// otherwise.
std::optional<ClipboardPlacement> layout_of(const nlohmann::json& record) {
    const auto& layout = record.at("layout");
    if (layout == "exact") {
        // Six common keys plus the layout's two make 8, so an unknown extra key refuses the
        // record. The presence checks must come before the indexing, because reading a missing key
        // of a const object is undefined.
        if (record.size() != 8 || !record.contains("origin") || !record.contains("scale")) return std::nullopt;
        const auto origin = int32_array<2>(record["origin"]);
        if (!origin || !record["scale"].is_number()) return std::nullopt;
        const double scale = record["scale"].get<double>();
        if (!(scale > 0.0 && scale <= 1.0)) return std::nullopt;
        return ExactPlacement{(*origin)[0], (*origin)[1], static_cast<float>(scale)};
    }
    if (layout == "scroll") {
        if (record.size() != 8 || !record.contains("axis") || !record.contains("region")) return std::nullopt;
        const auto& axis = record["axis"];
        const auto region = int32_array<4>(record["region"]);
        // The region is left, top, width, height; the corner may be negative, but the size must be
        // at least 1 by 1.
        if (!region || (*region)[2] < 1 || (*region)[3] < 1) return std::nullopt;
        if (axis != "vertical" && axis != "horizontal") return std::nullopt;
        return ScrollPlacement{axis == "vertical" ? ScrollAxis::Vertical : ScrollAxis::Horizontal,
                               (*region)[0], (*region)[1], (*region)[2], (*region)[3]};
    }
    return std::nullopt;
}

}  // namespace

Result<void> validate_placement(const ClipboardPlacement& placement) {
    const bool valid = std::visit(
        [](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            // A copy without a placement passes as valid, since there is nothing to check.
            if constexpr (std::is_same_v<P, ExactPlacement>) return valid_scale(p.scale);
            else if constexpr (std::is_same_v<P, ScrollPlacement>) return p.width >= 1 && p.height >= 1;
            else return true;
        },
        placement);
    if (!valid) return core::Error::untranslated(core::ErrorKind::bad_input, "贴图落点无效");
    return core::ok();
}

// The placement must be exact or scroll: the layout part also writes the closing brace. `png` must
// be the final bytes, as they are hashed here.
std::string placement_record(const ClipboardPlacement& placement, std::span<const std::uint8_t> png,
                             std::uint32_t width, std::uint32_t height) {
    std::string record;
    record.reserve(128);
    fmt::format_to(std::back_inserter(record),
                   R"({{"version":2,"png_bytes":{},"png_sha256":"{}","width":{},"height":{},)",
                   png.size(), sha256_hex(png), width, height);
    if (const auto* exact = std::get_if<ExactPlacement>(&placement)) {
        fmt::format_to(std::back_inserter(record), R"("layout":"exact","origin":[{},{}],"scale":{}}})",
                       exact->x, exact->y, core::float_text(exact->scale));
    } else if (const auto* scroll = std::get_if<ScrollPlacement>(&placement)) {
        fmt::format_to(std::back_inserter(record), R"("layout":"scroll","axis":"{}","region":[{},{},{},{}]}})",
                       scroll->axis == ScrollAxis::Vertical ? "vertical" : "horizontal", scroll->left,
                       scroll->top, scroll->width, scroll->height);
    }
    return record;
}

std::optional<PlacedImage> read_placement_record(std::span<const std::uint8_t> record,
                                                 std::span<const std::uint8_t> png) {
    if (png.empty() || png.size() > kMaxPngBytes) return std::nullopt;
    if (record.empty() || record.size() > kMaxRecordBytes) return std::nullopt;
    const auto* start = reinterpret_cast<const char*>(record.data());
    // Text ends at the first NUL or at the record's end, so a NUL-terminated record parses and one
    // without a terminator is not read past.
    const std::string_view text(start, ::strnlen(start, record.size()));
    // With exceptions turned off, malformed JSON comes back as a discarded value, tested next.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    for (const char* key : {"version", "png_bytes", "png_sha256", "width", "height", "layout"}) {
        if (!parsed.contains(key)) return std::nullopt;
    }
    const auto version = integer_of<std::uint32_t>(parsed["version"]);
    const auto png_bytes = integer_of<std::uint64_t>(parsed["png_bytes"]);
    const auto width = integer_of<std::uint32_t>(parsed["width"]);
    const auto height = integer_of<std::uint32_t>(parsed["height"]);
    if (!version || *version != 2 || !png_bytes || !width || !height) return std::nullopt;
    // 24 bytes reach through the height in IHDR, which keeps the fixed offsets read below in
    // bounds. The length may be less than the data given: with 1000 recorded and 1024 received,
    // only the first 1000 are hashed and the rest is ignored.
    if (*png_bytes < 24 || *png_bytes > png.size() || !parsed["png_sha256"].is_string()) return std::nullopt;
    const auto bound = png.first(static_cast<std::size_t>(*png_bytes));
    const std::string digest = sha256_hex(bound);
    // If hashing failed both when writing and now, the two texts would be equal; the test for an
    // empty digest stops that match.
    if (digest.empty() || parsed["png_sha256"].get<std::string>() != digest) return std::nullopt;
    // The signature, then IHDR's length (13) and type, then its width and height.
    if (std::memcmp(bound.data(), kPngSignature, 8) != 0 || image::read_be32(bound, 8) != 13 ||
        std::memcmp(bound.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // The record's own width and height must agree with the image header, even though the digest
    // already matched.
    if (image::read_be32(bound, 16) != *width || image::read_be32(bound, 20) != *height)
        return std::nullopt;
    auto placement = layout_of(parsed);
    if (!placement) return std::nullopt;
    return PlacedImage{std::move(*placement), *png_bytes};
}

std::optional<PlacedImage> read_screen_position_record(std::span<const std::uint8_t> record,
                                                       std::span<const std::uint8_t> png) {
    if (png.empty() || png.size() > kMaxPngBytes) return std::nullopt;
    // Bytes beyond the first 56 are allowed and ignored, up to the common record limit.
    if (record.size() < kScreenPositionBytes || record.size() > kMaxRecordBytes) return std::nullopt;
    if (std::memcmp(record.data(), kScreenPositionMagic, sizeof kScreenPositionMagic) != 0) return std::nullopt;
    // Coordinates are stored as unsigned bits and turned back to signed: 0xFFFFFFF6 becomes -10, a
    // point left of the origin.
    const auto x = static_cast<std::int32_t>(core::load_little_endian<std::uint32_t>(record.data() + 8));
    const auto y = static_cast<std::int32_t>(core::load_little_endian<std::uint32_t>(record.data() + 12));
    const auto length = core::load_little_endian<std::uint64_t>(record.data() + 16);
    if (length < 1 || length > png.size()) return std::nullopt;
    const auto digest = sha256(png.first(static_cast<std::size_t>(length)));
    // This form holds the digest as raw bytes, so it is compared without the hexadecimal step.
    if (!digest || std::memcmp(digest->data(), record.data() + 24, digest->size()) != 0) return std::nullopt;
    // The binary record has no scale field, so the image is placed at full size.
    return PlacedImage{ExactPlacement{x, y, 1.0F}, length};
}

}  // namespace brivanta::clipboard
