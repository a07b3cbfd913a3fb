/*
 * Checks the decoder for the merged composite of a PSD against files assembled byte by byte. Most
 * tests alter one aspect of the small 2 × 1 fixture, decode it and compare either the BGRA pixels
 * or the English message. The refusal tests expect exact messages, which keeps malformed files
 * apart from well-formed files that use an unsupported feature. Further tests cover skipping a
 * layer section, the PackBits row limit, the memory limits and cancellation.
 */
#include "image/psd/composite.hpp"

#include "image/decode/entries.hpp"
#include "image/psd_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brivanta::image {
namespace {

using psd_fixture::put;
using psd_fixture::PsdFile;
using psd_fixture::small_raw;

// Builds one image resource block. The length field holds the unpadded size, and an odd payload is
// followed by one zero byte: a payload of 5 is recorded as 5 but takes 6 bytes.
std::vector<std::uint8_t> resource_block(std::uint16_t id, std::vector<std::uint8_t> payload) {
    std::vector<std::uint8_t> out{'8', 'B', 'I', 'M'};
    put(out, id, 2);
    put(out, 0, 2); // empty name padded to two bytes
    put(out, payload.size(), 4);
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2) out.push_back(0);
    return out;
}

// The first limit equals the file length, the smallest value that the budget test below does not
// see refused. The last one is 256 MiB, ample for the small fixtures.
core::Result<BgraImage> decode(const std::vector<std::uint8_t>& bytes) {
    return decode_psd_composite(bytes, {bytes.size(), 0, 1u << 28}, {});
}

// Gives success and failure one string form, so a table can list "ok" beside the error messages.
std::string english(const core::Result<BgraImage>& result) {
    return result ? std::string("ok") : result.error().message().en;
}

TEST(PsdComposite, DecodesRawAndPackBitsIntoOpaqueBgra) {
    const std::vector<std::uint8_t> want{30, 20, 10, 255, 60, 50, 40, 255};
    const auto raw = decode(small_raw().bytes());
    ASSERT_TRUE(raw) << english(raw);
    EXPECT_EQ(raw->pixels, want);

    // PackBits data starts with a 16-bit byte count for each row of each plane, here 3, 2 and 4.
    // Header 1 copies the next two bytes, and 0xFF repeats the next byte 257 - 255 = 2 times.
    // Green therefore becomes 20, 20, which is why the second pixel expects 20 where the raw file
    // had 50.
    PsdFile packed = small_raw();
    packed.compression = 1;
    // Red as a literal run, green as a repeat of 20, blue behind a skipped header byte 128.
    packed.image_data = {0, 3, 0, 2, 0, 4, /*red*/ 1, 10, 40, /*green*/ 0xFF, 20, /*blue*/ 128, 1, 30, 60};
    auto result = decode(packed.bytes());
    ASSERT_TRUE(result) << english(result);
    EXPECT_EQ(result->pixels, (std::vector<std::uint8_t>{30, 20, 10, 255, 60, 20, 40, 255}));
}

// The layer and mask section of a one-layer document as Photoshop lays it out, its three channels
// ZIP-compressed (method 2, the bytes need not inflate: they are never read), followed by the
// global layer mask and an additional-information block.
std::vector<std::uint8_t> zip_layer_section() {
    std::vector<std::uint8_t> record;
    put(record, 0, 4), put(record, 0, 4), put(record, 1, 4), put(record, 2, 4); // top, left, bottom, right
    put(record, 3, 2);
    std::vector<std::uint8_t> channels;
    // The record lists only the id and length of each channel. The data is collected separately
    // because it comes after the layer records. Each length of 8 includes the two bytes of the
    // compression method.
    for (std::uint32_t id = 0; id < 3; ++id) {
        const std::vector<std::uint8_t> data{0, 2, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x00};
        put(record, id, 2);
        put(record, data.size(), 4);
        channels.insert(channels.end(), data.begin(), data.end());
    }
    for (const char c : std::string("8BIMnorm")) record.push_back(static_cast<std::uint8_t>(c));
    record.insert(record.end(), {255, 0, 0, 0}); // opacity, clipping, flags, filler
    // A mask length of 0, a blending-ranges length of 0 and the name as a length byte with three
    // letters, which already fills a multiple of four bytes.
    const std::vector<std::uint8_t> extra{0, 0, 0, 0, 0, 0, 0, 0, 3, 'L', 'y', 'r'};
    put(record, extra.size(), 4);
    record.insert(record.end(), extra.begin(), extra.end());

    std::vector<std::uint8_t> info;
    put(info, 1, 2); // one layer, no composite transparency
    info.insert(info.end(), record.begin(), record.end());
    info.insert(info.end(), channels.begin(), channels.end());
    // The layer info is kept at an even length. Here it is 2 bytes of count, 64 of record and 24
    // of channel data, 90 in all, so no padding is added.
    if (info.size() % 2) info.push_back(0);
    std::vector<std::uint8_t> section;
    put(section, info.size(), 4);
    section.insert(section.end(), info.begin(), info.end());
    put(section, 14, 4); // global layer mask: overlay colour space, colours, opacity, kind, filler
    section.insert(section.end(), 14, 0);
    for (const char c : std::string("8BIMlsct")) section.push_back(static_cast<std::uint8_t>(c));
    put(section, 4, 4);
    put(section, 0, 4);
    return section;
}

// ZIP compression in the layers is no bar to the merged composite after them, which is read as
// usual: only a ZIP-compressed composite is refused.
TEST(PsdComposite, ReadsTheCompositeOfADocumentWithZipLayers) {
    PsdFile file = small_raw();
    file.layers = zip_layer_section();
    const auto decoded = decode(file.bytes());
    ASSERT_TRUE(decoded) << english(decoded);
    EXPECT_EQ(decoded->pixels, (std::vector<std::uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}));
    // The general entry point has to recognise the same bytes as a PSD and give the same pixels.
    const auto through_dispatcher = decode_image_bytes(file.bytes());
    ASSERT_TRUE(through_dispatcher) << through_dispatcher.error().message().en;
    EXPECT_EQ(through_dispatcher->pixels.pixels, decoded->pixels);
}

TEST(PsdComposite, RefusesWhatTheCompositeCannotShow) {
    const std::string invalid = "Invalid PSD structure or pixels";
    struct Case {
        const char* name;
        PsdFile file;
        std::string want;
    };
    std::vector<Case> cases;
    // Each case begins as a valid file, so the change is the only reason for a refusal. The file
    // is built when the case is added and decoded later in the loop.
    const auto with = [&](const char* name, auto change, std::string want) {
        PsdFile file = small_raw();
        change(file);
        cases.push_back({name, file, std::move(want)});
    };
    // Values the format defines but the decoder does not handle, such as version 2, four channels
    // or CMYK, get a message of their own. Values outside the format, such as version 3, 57
    // channels or mode 5, count as an invalid structure.
    with("PSB", [](PsdFile& f) { f.version = 2; }, "PSB is not supported");
    with("version 3", [](PsdFile& f) { f.version = 3; }, invalid);
    with("four channels", [](PsdFile& f) { f.channels = 4; }, "Only three-channel PSD composites are supported");
    with("57 channels", [](PsdFile& f) { f.channels = 57; }, invalid);
    with("16-bit", [](PsdFile& f) { f.depth = 16; }, "Only 8-bit PSD composites are supported");
    with("CMYK", [](PsdFile& f) { f.mode = 4; }, "Only RGB PSD composites are supported");
    with("mode 5", [](PsdFile& f) { f.mode = 5; }, invalid);
    with("width 30,001", [](PsdFile& f) { f.width = 30'001; }, invalid);
    with("height 30,001", [](PsdFile& f) { f.height = 30'001; }, invalid);
    // Both sides are below 30,000, but the image has 32,008,000 pixels, so it is the total that is
    // refused.
    with("8000 × 4001", [](PsdFile& f) { f.width = 8000; f.height = 4001; }, "PSD exceeds the memory budget");
    with("ICC profile", [](PsdFile& f) { f.resources = resource_block(1039, {1, 2, 3}); },
         "PSD color profiles and orientation metadata are not supported");
    // The stray byte after the block would make the resources invalid. The expected message shows
    // that the missing composite is reported before the parser gets that far.
    with("no merged data, then a broken block",
         [](PsdFile& f) {
             f.resources = resource_block(1057, {0, 0, 0, 1, 0});
             f.resources.push_back('x');
         },
         "PSD has no usable saved composite");
    with("thumbnail resource", [](PsdFile& f) { f.resources = resource_block(1036, {1}); }, "ok");
    // The layer info is 2 bytes long and holds the count -1; a negative count marks the first
    // alpha channel as the composite's transparency.
    with("negative layer count", [](PsdFile& f) { f.layers = {0, 0, 0, 2, 0xFF, 0xFF, 0, 0, 0, 0}; },
         "PSD composite transparency is not supported");
    with("mask length 5", [](PsdFile& f) { f.layers = {0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}; }, invalid);
    with("raw one byte short", [](PsdFile& f) { f.image_data.pop_back(); }, invalid);
    with("raw one byte long", [](PsdFile& f) { f.image_data.push_back(0); }, invalid);
    with("ZIP", [](PsdFile& f) { f.compression = 2; }, "Only Raw and PackBits PSD compression are supported");
    // The table announces 2 + 2 + 3 = 7 bytes, but the three rows take 3 bytes each, 9 in all.
    with("PackBits table sum differs",
         [](PsdFile& f) { f.compression = 1; f.image_data = {0, 2, 0, 2, 0, 3, 1, 1, 2, 1, 3, 4, 1, 5, 6}; }, invalid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(english(decode(c.file.bytes())), c.want);
    }
}

TEST(PsdComposite, PackBitsRunsMayNotOverrunTheRow) {
    // A 30,000-pixel row: a repeat run of 128 would write byte 30,001 after 29,873 literal bytes.
    PsdFile file;
    file.width = 30'000;
    file.compression = 1;
    std::vector<std::uint8_t> row;
    std::uint32_t written = 0;
    // Literal runs hold at most 128 bytes and their header is the length minus one. 29,873 bytes
    // become 233 full runs and one of 49, leaving room for exactly 127 more pixels in the row.
    while (written < 29'873) {
        const std::uint32_t n = std::min<std::uint32_t>(128, 29'873 - written);
        row.push_back(static_cast<std::uint8_t>(n - 1));
        row.insert(row.end(), n, 7);
        written += n;
    }
    // Ends the row with one repeat run of 257 - header bytes and uses the same row for all three
    // planes. Header 130 repeats 127 times and lands exactly on 30,000; header 129 repeats 128
    // times and goes one byte over.
    const auto with_tail = [&](std::uint8_t header) {
        std::vector<std::uint8_t> channel = row;
        channel.push_back(header);
        channel.push_back(9);
        std::vector<std::uint8_t> data;
        for (int c = 0; c < 3; ++c) put(data, channel.size(), 2);
        for (int c = 0; c < 3; ++c) data.insert(data.end(), channel.begin(), channel.end());
        file.image_data = data;
        return english(decode(file.bytes()));
    };
    EXPECT_EQ(with_tail(static_cast<std::uint8_t>(257 - 127)), "ok");
    EXPECT_EQ(with_tail(static_cast<std::uint8_t>(257 - 128)), "Invalid PSD structure or pixels");
}

TEST(PsdComposite, HonoursBudgetsAndCancellation) {
    const auto bytes = small_raw().bytes();
    // Two BGRA pixels need 8 bytes, one more than the 7 allowed.
    EXPECT_EQ(english(decode_psd_composite(bytes, {bytes.size(), 0, 7}, {})), "PSD exceeds the memory budget");
    EXPECT_EQ(english(decode_psd_composite(bytes, {bytes.size(), kPsdMemoryCeiling, 1024}, {})),
              "PSD exceeds the memory budget");
    EXPECT_EQ(english(decode_psd_composite(bytes, {bytes.size() - 1, 0, 1024}, {})),
              "Invalid PSD structure or pixels");
    core::CancelSource cancel;
    // The cancellation is raised before the call and the limits are wide enough, so it alone
    // decides the result. The detail carries the error kind, so callers need not compare message
    // text.
    cancel.cancel_and_drop();
    const auto result = decode_psd_composite(bytes, {bytes.size(), 0, 1024}, cancel);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().zh, "PSD读取已取消");
    EXPECT_EQ(result.error().detail(), static_cast<int>(PsdErrorKind::Cancelled));
}

}  // namespace
}  // namespace brivanta::image
