#include "image/heif/bmff_recognition.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "image/codecs/decoder.hpp"
#include "image/codecs/decoder_table.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::string_view kFtyp = "ftyp";
constexpr std::uint64_t kMaxFtypBytes = 4096;

bool brand_is(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view brand) {
    return std::memcmp(bytes.data() + at, brand.data(), 4) == 0;
}

bool is_avif_brand(std::span<const std::uint8_t> bytes, std::size_t at) {
    return brand_is(bytes, at, "avif") || brand_is(bytes, at, "avis");
}

bool is_heif_brand(std::span<const std::uint8_t> bytes, std::size_t at) {
    constexpr std::string_view kBrands[] = {"mif1", "msf1", "heic", "heix", "hevc", "hevx"};
    return std::ranges::any_of(kBrands,
                               [&](std::string_view brand) { return brand_is(bytes, at, brand); });
}

// An input of 5 to 7 bytes: a type field cut short that still reads as the start of "ftyp" is a
// truncated header, anything else is no box of ours.
core::Result<BmffImageKind> short_input(std::span<const std::uint8_t> bytes) {
    const std::size_t tail = bytes.size() - 4;
    if (std::memcmp(bytes.data() + 4, kFtyp.data(), tail) == 0) {
        return Error::bad_input({"图片ftyp头被截断", "Truncated image ftyp header"});
    }
    return BmffImageKind::NotBmff;
}

} // namespace

core::Result<BmffImageKind> detect_image_format(std::span<const std::uint8_t> bytes) {
    if (find_decoder(bytes) != nullptr) return BmffImageKind::NotBmff;
    if (bytes.size() < 5) return BmffImageKind::NotBmff;
    if (bytes.size() < 8) return short_input(bytes);
    if (std::memcmp(bytes.data() + 4, kFtyp.data(), 4) != 0) return BmffImageKind::NotBmff;
    std::uint64_t size = read_be32(bytes, 0);
    std::size_t header = 8;
    if (size == 1) {
        if (bytes.size() < 16)
            return Error::bad_input(
                {"图片ftyp扩展头被截断", "Truncated extended image ftyp header"});
        size = (std::uint64_t{read_be32(bytes, 8)} << 32) | read_be32(bytes, 12);
        header = 16;
    }
    // A size of 0 ("to the end of the file") is refused here too: a brand list has a length.
    if (size % 4 != 0 || size < header + 8)
        return Error::bad_input({"图片ftyp长度无效", "Invalid image ftyp length"});
    if (size > kMaxFtypBytes) {
        return Error::bad_input({"图片ftyp品牌表超过4KiB", "Image ftyp brand table exceeds 4 KiB"});
    }
    if (size > bytes.size())
        return Error::bad_input({"图片ftyp品牌表被截断", "Truncated image ftyp brand table"});
    bool avif = is_avif_brand(bytes, header);
    bool heif = is_heif_brand(bytes, header);
    // The minor version follows the major brand; the compatible brands run to the end of the box.
    for (std::size_t at = header + 8; at + 4 <= size; at += 4) {
        avif = avif || is_avif_brand(bytes, at);
        heif = heif || is_heif_brand(bytes, at);
    }
    if (avif) return BmffImageKind::Avif;
    if (heif) return BmffImageKind::Heif;
    return BmffImageKind::NotBmff;
}

} // namespace brivanta::image
