/*
 * Checks how QOI, farbfeld and DDS headers become declared memory needs, using bytes built in
 * memory. The helper hands over the input together with its length, and the tests keep three
 * outcomes apart: an error, success holding nothing for input of another format, and success
 * holding a workspace. The refusals are compared by exact English message, so rewording one breaks
 * these tests.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "image/decode_corpus.hpp"
#include "image/simple_formats/binary_header_workspace.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

core::Result<std::optional<FormatWorkspace>> check(const Bytes& bytes) {
    return check_format_workspace_header(bytes, bytes.size(), {});
}

Bytes qoi_header(std::uint8_t channels) {
    return {'q', 'o', 'i', 'f', 0, 0, 0, 2, 0, 0, 0, 2, channels, 0};
}

TEST(SimpleFormatWorkspace, RefusesDamagedOrUnsupportedHeaders) {
    constexpr char kInvalid[] = "Invalid or truncated image workspace header";
    constexpr char kUnsupported[] = "DDS encoding is unsupported by the current decoder";
    Bytes uncompressed = testing::dds_file("DXT1", 4, 4, 8);
    uncompressed[80] = 0x40; // an RGB pixel format, no four-character code
    Bytes farbfeld_2x2 = {'f', 'a', 'r', 'b', 'f', 'e', 'l', 'd', 0, 0, 0, 2, 0, 0, 0, 2};
    // The 16-byte header plus 2 × 2 pixels of four 16-bit samples, 32 bytes, makes 48, so dropping
    // one byte leaves the pixels short.
    farbfeld_2x2.resize(48, 0);
    const Bytes farbfeld_short(farbfeld_2x2.begin(), farbfeld_2x2.end() - 1);
    Bytes qoi_short = qoi_header(4);
    qoi_short.pop_back();
    struct Case {
        const char* name;
        Bytes bytes;
        const char* refusal;
    };
    // The 6-wide DDS carries 16 bytes, two whole 8-byte DXT1 blocks, so its refusal is not for
    // missing data.
    const Case cases[] = {
        {"QOI with 5 channels", qoi_header(5), kInvalid},
        {"QOI of 13 bytes", qoi_short, kInvalid},
        {"farbfeld one byte short", farbfeld_short, kInvalid},
        {"uncompressed DDS", uncompressed, kUnsupported},
        {"DX10 BC7", testing::dds_file("DX10", 4, 4, 16, 98), kUnsupported},
        {"DX10 format 200", testing::dds_file("DX10", 4, 4, 16, 200), kInvalid},
        {"DDS 6 wide", testing::dds_file("DXT1", 6, 4, 16), kInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = check(c.bytes);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, c.refusal);
    }
    const auto whole = check(farbfeld_2x2);
    ASSERT_TRUE(whole && *whole);
    EXPECT_EQ((*whole)->decoded_maximum, 32u);
}

TEST(SimpleFormatWorkspace, DeclaresTheDdsWorkspace) {
    // DXT5 stores 16 bytes per 4 × 4 block: 256 × 256 blocks give 1,048,576 bytes, and 128 bytes
    // of magic and header bring the file to 1,048,704.
    const auto exact = testing::dds_file("DXT5", 1024, 1024, 4096 * 256);
    ASSERT_EQ(exact.size(), 1'048'704u);
    const auto declared = check(exact);
    ASSERT_TRUE(declared && *declared) << (declared ? "" : declared.error().message().en);
    EXPECT_EQ((*declared)->decoded_maximum, 4'194'304u);
    EXPECT_EQ((*declared)->decode_workspace, 77'824u);
    EXPECT_EQ((*declared)->header_workspace, 65'536u);
    const Bytes short_by_one(exact.begin(), exact.end() - 1);
    EXPECT_FALSE(check(short_by_one));
}

TEST(SimpleFormatWorkspace, PassesOtherInputOnAndChecksTheSharedSum) {
    const auto other = check(Bytes{'q', 'o', 'i', 'x', 0, 0, 0, 1, 0, 0, 0, 1, 4, 0});
    ASSERT_TRUE(other);
    EXPECT_FALSE(*other);
    const auto qoi = qoi_header(4);
    // Adding a 65,536-byte header workspace to this size gives one byte more than 256 MiB.
    const auto crowded = check_format_workspace_header(qoi, 268'435'456 - 65'536 + 1, {});
    ASSERT_FALSE(crowded);
    EXPECT_EQ(crowded.error().message().en, "Image reading exceeds the shared resident budget");
    // A size below the input's own length is refused too, with a different message.
    const auto under = check_format_workspace_header(qoi, qoi.size() - 1, {});
    ASSERT_FALSE(under);
    EXPECT_EQ(under.error().message().en,
              "Image decode workspace exceeds the shared resident budget");
}

} // namespace
} // namespace brivanta::image
