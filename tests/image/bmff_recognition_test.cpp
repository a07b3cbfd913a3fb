/*
 * Checks how input is told apart by its leading `ftyp` box: a HEIF or AVIF still, something else,
 * or a damaged box that is refused with a set message. The helpers build the bytes, and one
 * table-driven test runs each row through `detect_image_format`.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/heif/bmff_recognition.hpp"

namespace brivanta::image {
namespace {

// The tail is copied by its length, so zero bytes inside it survive.
std::vector<std::uint8_t> bytes_of(std::initializer_list<std::uint8_t> head,
                                   const std::string& tail = "") {
    std::vector<std::uint8_t> bytes(head);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// An `ftyp` box of `size` (as its size field says) with the given brands after the header.
std::vector<std::uint8_t> ftyp(std::uint32_t size, const std::string& major,
                               const std::string& compatible, std::size_t total_length) {
    // The size is big-endian, and the four zero bytes after the major brand fill the minor version
    // field.
    auto bytes =
        bytes_of({static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                  static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)},
                 "ftyp" + major + std::string(4, '\0') + compatible);
    // Pads or cuts, whatever the size field claims: a length of 12 ends the data right after the
    // major brand.
    bytes.resize(total_length, 0);
    return bytes;
}

struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<BmffImageKind> kind; // none: refused with `refusal`
    // Null when `kind` is set, and not read then.
    const char* refusal;
};

TEST(BmffRecognition, TellsStillsFromOtherInputAndRefusesDamagedBoxes) {
    // A size field of 1 means that a 64-bit size follows the type: 4 + 4 + 8 + 4 + 4 = 24 bytes,
    // with the major brand at offset 16.
    auto extended = bytes_of({0, 0, 0, 1}, "ftyp");
    extended.insert(extended.end(), {0, 0, 0, 0, 0, 0, 0, 24});
    extended.insert(extended.end(), {'m', 'i', 'f', '1', 0, 0, 0, 0});
    // Here "ftyp" stands at offset 12, not at offset 4 where a leading box has its type.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                           0,    0,   0,   0,   'f',  't',  'y',  'p'};
    // "ft" could still grow into `ftyp` and counts as truncated, while "fx" cannot. The 4100-byte
    // box is complete and a multiple of 4, so only the 4096-byte cap refuses it.
    const Case cases[] = {
        {"ftyp cut in its type", bytes_of({0, 0, 0, 0x18}, "ft"), std::nullopt,
         "Truncated image ftyp header"},
        {"other short input", bytes_of({0, 0, 0, 0x18}, "fx"), BmffImageKind::NotBmff, nullptr},
        {"brand table past the input", ftyp(20, "heic", "", 12), std::nullopt,
         "Truncated image ftyp brand table"},
        {"64-bit size", extended, BmffImageKind::Heif, nullptr},
        {"box over 4 KiB", ftyp(4100, "heic", "", 4200), std::nullopt,
         "Image ftyp brand table exceeds 4 KiB"},
        {"size not a multiple of 4", ftyp(18, "heic", "", 18), std::nullopt,
         "Invalid image ftyp length"},
        {"size 0", ftyp(0, "heic", "", 24), std::nullopt, "Invalid image ftyp length"},
        {"AVIF among HEIF brands", ftyp(20, "mif1", "avif", 20), BmffImageKind::Avif, nullptr},
        {"HEIC", ftyp(24, "heic", "mif1heic", 24), BmffImageKind::Heif, nullptr},
        {"an MP4 video", ftyp(20, "isom", "mp41", 20), BmffImageKind::NotBmff, nullptr},
        {"a PNG is never read as a box", png, BmffImageKind::NotBmff, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kind = detect_image_format(c.bytes);
        if (c.kind) {
            // Fatal, because the next line dereferences the result.
            ASSERT_TRUE(kind) << kind.error().message().en;
            EXPECT_EQ(*kind, *c.kind);
        } else {
            ASSERT_FALSE(kind);
            EXPECT_EQ(kind.error().message().en, c.refusal);
        }
    }
}

} // namespace
} // namespace brivanta::image
