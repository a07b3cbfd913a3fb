/*
 * Builds ICC profiles byte by byte and checks what validate_icc_profile reports for sound ones and
 * which exact English message it gives for faulty ones. Faults that the builder can express go in
 * through its arguments: version, length, tag offset and size. The others are patched into the
 * finished bytes, since the builder keeps the declared length, the file signature and the tag
 * count consistent.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/colour/icc_profile_validation.hpp"
#include "image/decode_corpus.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of the tag table, written as given and without checks, so a test can describe a tag that
// lies outside the profile. The signature must be four characters, the width of its field.
struct Tag {
    std::string signature;
    std::uint32_t offset;
    std::uint32_t size;
};

void set_be32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // Most significant byte first, as ICC stores its numbers: 4097 becomes 00 00 10 01.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A profile of `length` bytes (declared as such) with the tag table `tags`; every tag's data
// starts with the type signature "data" and four zero bytes, the rest is zero.
Bytes profile(std::uint8_t major, std::uint32_t length, const std::vector<Tag>& tags) {
    // The writes below are unchecked, so length must be at least 132 and must also hold the table,
    // 12 bytes per tag.
    Bytes bytes(length, 0);
    set_be32(bytes, 0, length);
    bytes[8] = major;
    // Three four-character fields in a row: device class at 12, colour space at 16, connection
    // space at 20. The trailing spaces belong to the values.
    const std::string head = "mntrRGB XYZ ";
    std::copy(head.begin(), head.end(), bytes.begin() + 12);
    const std::string acsp = "acsp";
    std::copy(acsp.begin(), acsp.end(), bytes.begin() + 36);
    set_be32(bytes, 128, static_cast<std::uint32_t>(tags.size()));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::size_t entry = 132 + 12 * i;
        std::copy(tags[i].signature.begin(), tags[i].signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(entry));
        set_be32(bytes, entry + 4, tags[i].offset);
        set_be32(bytes, entry + 8, tags[i].size);
        const std::uint64_t table_end = 132 + 12 * tags.size();
        // Data is stamped only where it fits behind the table. Offset 136 with one tag lies before
        // the table end, 144, and stamping there would overwrite the entry's own offset field;
        // 0xfffffff0 would land far outside the buffer. The sum is 64-bit so that it cannot wrap.
        if (tags[i].offset >= table_end && std::uint64_t{tags[i].offset} + 4 <= length)
            std::copy(std::begin("data"), std::begin("data") + 4, bytes.begin() + tags[i].offset);
    }
    return bytes;
}

TEST(IccProfileValidation, SummarisesAValidProfile) {
    // 132 bytes is the smallest accepted length: the 128-byte header and a tag count of zero.
    const auto bare = validate_icc_profile(profile(2, 132, {}));
    ASSERT_TRUE(bare) << bare.error().message().en;
    EXPECT_EQ(bare->declared_size, 132u);
    EXPECT_EQ(bare->tag_count, 0u);
    EXPECT_EQ(bare->major_version, 2);
    EXPECT_EQ(std::string(bare->device_class.begin(), bare->device_class.end()), "mntr");
    EXPECT_EQ(std::string(bare->colour_space.begin(), bare->colour_space.end()), "RGB ");
    EXPECT_EQ(std::string(bare->connection_space.begin(), bare->connection_space.end()), "XYZ ");
    // Two tags sharing one data block, as the three tone curves of a display profile do.
    const auto shared = validate_icc_profile(
        profile(4, 200, {{"rTRC", 168, 14}, {"gTRC", 168, 14}, {"desc", 184, 16}}));
    // The table of three tags ends at 132 + 36 = 168, exactly where the shared block starts. That
    // block ends at 182, two zero bytes pad it to 184, and the last tag ends at 200, the profile
    // length.
    ASSERT_TRUE(shared) << shared.error().message().en;
    EXPECT_EQ(shared->tag_count, 3u);
    // 4 MiB itself is still accepted; the refusal test takes one byte more.
    EXPECT_TRUE(validate_icc_profile(profile(2, 4'194'304, {})));
}

TEST(IccProfileValidation, RefusesEachStructuralFault) {
    Bytes declared = profile(2, 200, {});
    set_be32(declared, 0, 199);
    Bytes no_acsp = profile(2, 200, {});
    no_acsp[36] = 'x';
    // Such a table would not fit in 200 bytes either, so the expected message also shows that the
    // count limit is tested before the table range.
    Bytes too_many = profile(2, 200, {});
    set_be32(too_many, 128, 4097);
    // Six entries need 132 + 72 = 204 bytes, four more than the profile has; five would fit.
    Bytes truncated_table = profile(2, 200, {});
    set_be32(truncated_table, 128, 6);
    // The type signature fills 160 to 163 and the reserved bytes 164 to 167, so 165 is one of
    // them.
    Bytes reserved = profile(2, 200, {{"desc", 160, 20}});
    reserved[165] = 1;
    // The tag ends at 160 + 38 = 198, which leaves 198 and 199 as padding up to the next multiple
    // of four.
    Bytes padding = profile(4, 200, {{"desc", 160, 38}});
    padding[198] = 1;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // Several cases sit right beside a limit: 160 + 41 ends one byte past 200, and size 7 is one
    // short of the eight-byte type header. In 32 bits 0xfffffff0 + 0x20 would wrap to 16 and seem
    // to be in range. Two tags may share one identical range, so the duplicate case is refused for
    // its signature, while ranges that only partly coincide are refused even when they start at
    // the same offset.
    const Case cases[] = {
        {"131 bytes", Bytes(131, 0), "ICC profile length must be between 132 bytes and 4 MiB"},
        {"one byte past 4 MiB", profile(2, 4'194'305, {}),
         "ICC profile length must be between 132 bytes and 4 MiB"},
        {"declared size", declared, "ICC declared length does not match its data"},
        {"version 3", profile(3, 200, {}), "Unsupported ICC version or file signature"},
        {"version 5", profile(5, 200, {}), "Unsupported ICC version or file signature"},
        {"no acsp", no_acsp, "Unsupported ICC version or file signature"},
        {"v4 length 4,194,302", profile(4, 4'194'302, {}),
         "ICC v4 total length is not four-byte aligned"},
        {"4097 tags", too_many, "ICC tag count exceeds the 4096 limit"},
        {"tag table past the end", truncated_table, "Truncated ICC tag table"},
        {"offset + size wraps", profile(2, 200, {{"desc", 0xffff'fff0, 0x20}}),
         "ICC tag exceeds the profile range"},
        {"tag past the end", profile(2, 200, {{"desc", 160, 41}}), "ICC tag exceeds the profile range"},
        {"size 7", profile(2, 200, {{"desc", 160, 7}}),
         "Invalid ICC tag offset, alignment or type header"},
        {"offset in the table", profile(2, 200, {{"desc", 136, 20}}),
         "Invalid ICC tag offset, alignment or type header"},
        {"unaligned offset", profile(2, 200, {{"desc", 162, 20}}),
         "Invalid ICC tag offset, alignment or type header"},
        {"reserved bytes", reserved, "ICC tag type reserved bytes are nonzero"},
        {"v4 padding nonzero", padding, "ICC tag padding is nonzero"},
        {"duplicate with one range", profile(2, 200, {{"desc", 160, 20}, {"desc", 160, 20}}),
         "Duplicate ICC tag signature"},
        {"overlap 200+40, 220+40", profile(2, 300, {{"desc", 200, 40}, {"cprt", 220, 40}}),
         "ICC tag data partially overlap"},
        {"overlap 200+40, 200+20", profile(2, 300, {{"desc", 200, 40}, {"cprt", 200, 20}}),
         "ICC tag data partially overlap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = validate_icc_profile(c.bytes);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, c.message);
    }
    // Version 2 needs neither an aligned length nor zero padding.
    EXPECT_TRUE(validate_icc_profile(profile(2, 4'194'302, {})));
    // The same bytes with only the version changed, then with only the padding byte cleared, show
    // that version and padding together cause the refusal.
    Bytes v2_padding = padding;
    v2_padding[8] = 2;
    EXPECT_TRUE(validate_icc_profile(v2_padding));
    Bytes v4_zero_padding = padding;
    v4_zero_padding[198] = 0;
    EXPECT_TRUE(validate_icc_profile(v4_zero_padding));
}

} // namespace
} // namespace brivanta::image
