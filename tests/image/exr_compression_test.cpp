/*
 * Feeds small hand-built compressed blocks to the EXR workspace estimator and compares the byte
 * counts it reports, or the text of its refusal, with figures worked out here. The blocks are
 * written byte by byte or made with zlib, so a test controls which field is short, out of range or
 * left over. The estimates share one channel list with a single half channel, which ties a block's
 * expected size to 2 × width × rows. Two lower-level stream measurers are also called directly.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/cancel_token.hpp"
#include "image/exr/compression.hpp"
#include "image/exr_fixture.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Damage in blocks of different compressors is refused with this same text, so the text alone does
// not tell which check fired. Several tests therefore pair the refusal with an accepted block that
// differs in one detail.
const std::string kInvalid = "Invalid or truncated EXR compressed block";
const core::CancelToken kNone;

// compressBound gives the most bytes the stream could need, and compress2 then overwrites `size`
// with the real length. Without the final resize the stream would carry unused bytes, and the
// stream sizes added to the expected workspace would be wrong.
Bytes zlib_of(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// One half channel: a block of `width` × `rows` expects 2 bytes a sample.
const Bytes kOneHalf = testing::exr_channel_list({{"Y"}});

// Folds success and refusal into one string, so a single EXPECT_EQ covers both and prints the
// refusal on a mismatch; error() is read only when there is no value.
std::string outcome(const core::Result<ExrBlockWorkspace>& result) {
    return result ? std::string("accepted") : result.error().message().en;
}

TEST(ExrCompression, ZipMustInflateExactlyPxr24MayStopShort) {
    const std::uint32_t width = 20, rows = 16;
    const std::uint64_t expected = 2 * width * rows;
    // 639 bytes where 640 are expected. The stream itself is complete, so only its inflated length
    // can decide the outcome.
    Bytes pixels(expected - 1);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes short_stream = zlib_of(pixels);
    EXPECT_EQ(outcome(estimate_exr_block_workspace(3, short_stream, expected, width, rows,
                                                   kOneHalf, kNone)),
              kInvalid);
    const auto pxr24 =
        estimate_exr_block_workspace(5, short_stream, expected, width, rows, kOneHalf, kNone);
    ASSERT_TRUE(pxr24) << pxr24.error().message().en;
    // For 640 expected bytes this is 2 × 70,583 + 1,920 + 262,144 = 405,230, plus the length of
    // the stream.
    EXPECT_EQ(pxr24->workspace_bytes,
              2 * (expected + 69'943) + 3 * expected + 262'144 + short_stream.size());
    EXPECT_EQ(pxr24->retained_bytes, 0u);

    // The 640th byte makes the length exact, which is all compression 3 lacked above.
    pixels.push_back(1);
    const Bytes full_stream = zlib_of(pixels);
    const auto zip =
        estimate_exr_block_workspace(3, full_stream, expected, width, rows, kOneHalf, kNone);
    ASSERT_TRUE(zip) << zip.error().message().en;
    // 3 × 70,583 + 262,144 = 473,893, plus the length of the stream.
    EXPECT_EQ(zip->workspace_bytes, 3 * (expected + 69'943) + 262'144 + full_stream.size());
    EXPECT_EQ(zip->retained_bytes, expected);

    // The four-byte check value cut off.
    const Bytes cut(full_stream.begin(), full_stream.end() - 1);
    // One byte less is enough: the pixel data is still whole, but the Adler-32 value that ends a
    // zlib stream is incomplete.
    EXPECT_EQ(outcome(estimate_exr_block_workspace(3, cut, expected, width, rows, kOneHalf,
                                                   kNone)),
              kInvalid);
}

TEST(ExrCompression, AStoredBlockCostsItsSizeAndAQuarterMebibyte) {
    // 6 × 3 half samples take 36 bytes, the same as this block. A block of exactly the expected
    // size counts as stored, so its content need not parse: bytes of 5 are no zlib stream, yet
    // compression 3 accepts them.
    const Bytes block(2 * 6 * 3, 5);
    for (const int compression : {0, 3, 4, 9, 11}) {
        const auto stored = estimate_exr_block_workspace(static_cast<std::uint8_t>(compression),
                                                         block, block.size(), 6, 3, kOneHalf,
                                                         kNone);
        ASSERT_TRUE(stored) << compression;
        EXPECT_EQ(stored->workspace_bytes, block.size() + 262'144);
        EXPECT_EQ(stored->retained_bytes, 0u);
    }
    // 7 bytes against an expected 36 cannot pass as a stored block, so compression 10 needs a
    // model of its own.
    EXPECT_EQ(outcome(estimate_exr_block_workspace(10, Bytes(7, 0), 36, 6, 3, kOneHalf, kNone)),
              "EXR compressor has no workspace model");
    // The channel list must describe the block's size.
    EXPECT_EQ(outcome(estimate_exr_block_workspace(3, block, block.size() + 2, 6, 3, kOneHalf,
                                                   kNone)),
              kInvalid);
}

// A fixed-Huffman block whose first code is a match of distance 1: nothing to copy from.
TEST(ExrCompression, RefusesADistanceBeforeTheFirstByte) {
    // Bits, least significant first: final 1, type 01, length 257 as 0000001, distance 0 as
    // 00000, end of block 0000000.
    std::vector<int> bits = {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    bits.insert(bits.end(), 7, 0);
    // A valid zlib header (0x7801 is a multiple of 31), so the refusal does not come from here.
    Bytes stream = {0x78, 0x01};
    std::uint8_t byte = 0;
    // Deflate fills each byte from its lowest bit. The 22 bits become 0x03, 0x02 and 0x00; the
    // second half of the condition flushes the last byte, which holds only 6 of them.
    for (std::size_t i = 0; i < bits.size(); ++i) {
        byte = static_cast<std::uint8_t>(byte | (bits[i] << (i % 8)));
        if (i % 8 == 7 || i + 1 == bits.size()) {
            stream.push_back(byte);
            byte = 0;
        }
    }
    stream.insert(stream.end(), 4, 0);
    const auto measured = measure_zlib_stream(stream, 100, false, false, 0, kNone);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error().message().en, kInvalid);
}

TEST(ExrCompression, MeasuresRunLengthStreams) {
    // A run of 4 copies of 9, a literal run of 2, then bytes past the expected 6.
    const Bytes stream = {3, 9, 0xfe, 1, 2, 0x05, 7};
    // A count byte n up to 127 repeats the next byte n + 1 times, while 0xfe, read as -2, copies 2
    // bytes as they are. 4 + 2 meets the expected 6, and the pair after it neither counts nor
    // causes a refusal.
    const auto measured = measure_exr_rle_stream(stream, 6, kNone);
    ASSERT_TRUE(measured);
    EXPECT_EQ(*measured, 6u);
    // 0xfd is -3, a literal run of 3 with only 2 bytes behind it. 4 + 3 would have met the
    // expected 7, so the missing byte is what fails.
    const Bytes cut = {3, 9, 0xfd, 1, 2};
    EXPECT_FALSE(measure_exr_rle_stream(cut, 7, kNone));

    const Bytes rle_block = {0x0b, 1}; // 12 copies of 1: 12 bytes for a 6 × 1 half block
    const auto rle = estimate_exr_block_workspace(1, rle_block, 12, 6, 1, kOneHalf, kNone);
    ASSERT_TRUE(rle) << rle.error().message().en;
    EXPECT_EQ(rle->workspace_bytes, 3 * 12 + 262'144 + rle_block.size());
    EXPECT_EQ(rle->retained_bytes, 12u);
}

TEST(ExrCompression, ChecksPizIndexesAndHuffmanHeader) {
    // min 0, max 0: one bitmap byte, the length, then a 20-byte Huffman header for 16 bits.
    Bytes piz = {0, 0, 0, 0, 0, 30, 0, 0, 0};
    testing::put_u32(piz, 0);
    testing::put_u32(piz, 10);
    testing::put_u32(piz, 0);
    testing::put_u32(piz, 16);
    testing::put_u32(piz, 0);
    piz.insert(piz.end(), {0xaa, 0x55});
    const std::uint64_t expected = 2 * 8 * 4;
    const auto accepted = estimate_exr_block_workspace(4, piz, expected, 8, 4, kOneHalf, kNone);
    ASSERT_TRUE(accepted) << accepted.error().message().en;
    // With 64 expected bytes and a block of 31: 128 + 2,498,580 + 1,152 + 262,144 + 31 =
    // 2,762,035.
    EXPECT_EQ(accepted->workspace_bytes,
              2 * expected + 2'498'580 + 192 * 6 + 262'144 + piz.size());

    // The bitmap has one bit for each 16-bit value, 65,536 / 8 = 8,192 bytes, so 8191 is the last
    // index and this one is just past it.
    Bytes high = piz;
    high[2] = 0x00, high[3] = 0x20; // maximum index 8192
    EXPECT_EQ(outcome(estimate_exr_block_workspace(4, high, expected, 8, 4, kOneHalf, kNone)),
              kInvalid);
    // Only 8 of the 16 declared Huffman bits are left.
    const Bytes short_bits(piz.begin(), piz.end() - 1);
    EXPECT_EQ(outcome(estimate_exr_block_workspace(4, short_bits, expected, 8, 4, kOneHalf,
                                                   kNone)),
              kInvalid);
}

// A DWA block of version 2 with an empty rule table and no sections: the fixed terms of the
// model only, the rule workspace at its least (192 × 4).
TEST(ExrCompression, ModelsAnEmptyDwaBlock) {
    Bytes block;
    testing::put_u64(block, 2);
    for (int i = 0; i < 10; ++i)
        testing::put_u64(block, 0);
    // The rule table's length counts its own two bytes, so 2 means a table with no rules.
    block.insert(block.end(), {2, 0});
    const std::uint32_t width = 8, rows = 4;
    const std::uint64_t expected = 2 * width * rows;
    const auto dwa = estimate_exr_block_workspace(8, block, expected, width, rows, kOneHalf, kNone);
    ASSERT_TRUE(dwa) << dwa.error().message().en;
    const std::uint64_t samples = width * rows;
    // With 64 expected bytes and 32 samples the terms add up to 267,255; the 90 bytes of the block
    // come on top.
    const std::uint64_t model = 768 + 747 * 4 + 8 * 1 + 2 * expected + 2 * samples + 6 * samples +
                                771 * 1 + 3 * expected + 262'144;
    EXPECT_EQ(dwa->workspace_bytes, model + block.size());

    // Offset 88 follows the eleven 8-byte header values. A length of 1 cannot even cover the
    // length field itself.
    Bytes bad_rules = block;
    bad_rules[88] = 1;
    EXPECT_EQ(outcome(estimate_exr_block_workspace(8, bad_rules, expected, width, rows, kOneHalf,
                                                   kNone)),
              kInvalid);
}

// Three zero bytes are no zlib stream, so this block would be refused anyway; the text shows that
// cancellation is reported ahead of the damage.
TEST(ExrCompression, CancelWins) {
    core::CancelSource source;
    source.cancel_and_drop();
    const auto result = estimate_exr_block_workspace(3, Bytes(3, 0), 12, 6, 1, kOneHalf, source);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().en, "Image reading canceled");
}

} // namespace
} // namespace brivanta::image
