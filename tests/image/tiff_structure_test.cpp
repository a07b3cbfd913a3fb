/*
 * Tests the structure check that walks a TIFF's directories, and the header and array readers
 * beside it. Most tests build bytes with `build_tiff`, run `inspect_tiff_structure` and compare
 * the outcome as text through `english`. Several limits are tried at the last accepted value and
 * the first refused one: 128 directories, 256 tags, 1 MiB of external metadata. The directory
 * count covers next pointers and SubIFDs alike, and the metadata total runs over the whole walk,
 * not over one directory.
 */
#include "image/tiff/structure.hpp"

#include <gtest/gtest.h>

#include "image/tiff_fixture.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace brivanta::image {
namespace {

using namespace tiff_fixture;
using Bytes = std::vector<std::uint8_t>;

// A page of one strip that lies in the `tail` bytes after the directories.
Directory strip_page(std::uint32_t strip_offset, std::uint32_t strip_length) {
    // Keep width and height as the first two entries: `jpeg_page` inserts its compression tag
    // right behind them to stay in ascending tag order.
    return {{{256, 3, 1, 2}, {257, 3, 1, 2}, {273, 4, 1, strip_offset}, {279, 4, 1, strip_length}}};
}

// Folds success and failure into one string, so a single comparison covers both and a failing test
// prints the message it got.
std::string english(const core::Result<TiffStructureSummary>& result) {
    return result ? std::string("ok") : result.error().message().en;
}

TEST(TiffStructure, AcceptsAValidChainAndCountsItsDirectories) {
    std::vector<Directory> dirs{strip_page(0, 0), strip_page(0, 0)};
    dirs[0].next = 1;
    // This first build only tells where the tail starts: 8 + 2 × (2 + 4 × 12 + 4) = 116. The
    // second has as many entries and so the same layout, now with real offsets. `next` is set
    // again because the directories were replaced. Both pages name the same 12 bytes, which is
    // accepted.
    auto bytes = build_tiff(dirs, 12);
    const std::uint32_t strip = static_cast<std::uint32_t>(bytes.size() - 12);
    dirs = {strip_page(strip, 12), strip_page(strip, 12)};
    dirs[0].next = 1;
    bytes = build_tiff(dirs, 12);
    const auto summary = inspect_tiff_structure(bytes, kTiffMaxSource);
    ASSERT_TRUE(summary) << english(summary);
    EXPECT_EQ(summary->directories, 2u);
    EXPECT_FALSE(summary->big_tiff);
}

// A JPEG-compressed page whose one strip holds `stream`.
Bytes jpeg_page(const Bytes& stream) {
    // Called twice: with zeros to measure the directory, then with the real values. The measure
    // holds because it depends on the entry count alone, here 8 + 2 + 5 × 12 + 4 = 74.
    const auto dirs_with = [](std::uint32_t offset, std::uint32_t length) {
        Directory page = strip_page(offset, length);
        page.entries.insert(page.entries.begin() + 2, {259, 3, 1, 7});
        return std::vector<Directory>{page};
    };
    const std::uint32_t offset = directory_offset(dirs_with(0, 0), 1);
    Bytes bytes = build_tiff(dirs_with(offset, static_cast<std::uint32_t>(stream.size())), stream.size());
    // `build_tiff` leaves the tail zeroed, exactly as long as the stream copied over it.
    std::copy(stream.begin(), stream.end(), bytes.begin() + offset);
    return bytes;
}

// Each strip is one JPEG stream of one frame. The tables may come before the frame header, as
// libtiff writes them; a second frame header in a stream is refused.
TEST(TiffStructure, AJpegStripHoldsOneFrameAfterItsTables) {
    const Bytes soi{0xFF, 0xD8};
    const Bytes dqt{0xFF, 0xDB, 0, 67, 0};                               // 8-bit table 0, then 64 values
    const Bytes sof{0xFF, 0xC0, 0, 11, 8, 0, 2, 0, 2, 1, 1, 0x11, 0};    // 2 × 2 grey
    const Bytes sos{0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34};    // and two data bytes
    const Bytes eoi{0xFF, 0xD9};
    // Takes pointers so that the table segment is known by its address. Its 64 values are added
    // here, which makes up the declared length: 2 + 1 + 64 = 67.
    const auto stream = [&](std::initializer_list<const Bytes*> parts) {
        Bytes out;
        for (const Bytes* part : parts) {
            out.insert(out.end(), part->begin(), part->end());
            if (part == &dqt) out.insert(out.end(), 64, 1);
        }
        return out;
    };
    // Passes without a quantisation or Huffman table in the stream, so the check asks for the
    // order of the segments, not for a picture that can be decoded.
    EXPECT_EQ(english(inspect_tiff_structure(jpeg_page(stream({&soi, &sof, &sos, &eoi})), kTiffMaxSource)), "ok");
    EXPECT_EQ(english(inspect_tiff_structure(jpeg_page(stream({&soi, &dqt, &sof, &sos, &eoi})), kTiffMaxSource)),
              "ok");
    EXPECT_EQ(english(inspect_tiff_structure(jpeg_page(stream({&soi, &sof, &dqt, &sof, &sos, &eoi})), kTiffMaxSource)),
              "Invalid TIFF metadata directory or range");
}

TEST(TiffStructure, RefusesCyclesButWalksASharedDirectoryOnce) {
    std::vector<Directory> cycle{{{}, 1}, {{}, 0}};
    EXPECT_EQ(english(inspect_tiff_structure(build_tiff(cycle), kTiffMaxSource)),
              "Cyclic TIFF directory pointer");

    // A directory that names itself as its own SubIFD: the cycle check follows these pointers too,
    // not just the main chain.
    std::vector<Directory> self_sub{{{{330, 4, 1, pointer_to(0)}}}};
    EXPECT_EQ(english(inspect_tiff_structure(build_tiff(self_sub), kTiffMaxSource)),
              "Cyclic TIFF directory pointer");

    // Directory 0 → 1 in the main chain; directory 0's SubIFDs names 1 again, walked completely.
    std::vector<Directory> shared{{{{330, 4, 1, pointer_to(1)}}, 1}, {{}, -1}};
    // Two, not three: directory 1 is reached by both routes but counted once. Meeting a finished
    // directory again is no cycle; meeting one still being walked is.
    const auto summary = inspect_tiff_structure(build_tiff(shared), kTiffMaxSource);
    ASSERT_TRUE(summary) << english(summary);
    EXPECT_EQ(summary->directories, 2u);
}

TEST(TiffStructure, AllowsExactly128Directories) {
    for (const std::size_t count : {std::size_t{128}, std::size_t{129}}) {
        std::vector<Directory> dirs(count);
        for (std::size_t i = 0; i + 1 < count; ++i) dirs[i].next = static_cast<int>(i + 1);
        EXPECT_EQ(english(inspect_tiff_structure(build_tiff(dirs), kTiffMaxSource)),
                  count == 128 ? "ok" : "TIFF directory count exceeds 128");
    }
    // The 129th directory behind a SubIFDs tag counts as well.
    std::vector<Directory> dirs(129);
    // Links directories 0 to 127, a main chain of exactly 128 that would pass by itself. Directory
    // 128 is reached only through the SubIFDs entry added to directory 0.
    for (std::size_t i = 0; i + 2 < 129; ++i) dirs[i].next = static_cast<int>(i + 1);
    dirs[0].entries.push_back({330, 4, 1, pointer_to(128)});
    const auto result = inspect_tiff_structure(build_tiff(dirs), kTiffMaxSource);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().zh, "TIFF目录超过128项上限");
}

TEST(TiffStructure, RefusesMalformedDirectoriesWithTheirMessages) {
    const std::string directory_error = "Invalid TIFF metadata directory or range";
    std::vector<Entry> many_tags;
    // Distinct tags from 1000 up with inline values, so that nothing but their number can be
    // refused; the first 256 of them are the accepted case.
    for (std::uint16_t t = 0; t < 257; ++t) many_tags.push_back({static_cast<std::uint16_t>(1000 + t), 3, 1, 0});
    std::vector<Entry> max_tags(many_tags.begin(), many_tags.begin() + 256);
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::string want;
    };
    // Type 14 is unassigned in TIFF. The huge count of 8-byte values comes to about 32 GiB, a
    // product that needs 64 bits, and meets the metadata limit rather than the range check. Five
    // ASCII bytes do not fit inline, so their value 4 is an offset, and it falls inside the 8-byte
    // header. The 129 SubIFD pointers take 516 bytes, which the file could hold, so their count is
    // what gets refused. 0xD8FF is stored low byte first and reads FF D8: a start marker with no
    // end marker.
    const std::vector<Case> cases = {
        {"256 tags", max_tags, "ok"},
        {"257 tags", many_tags, "TIFF IFD exceeds the 256-tag limit"},
        {"duplicate tag", {{256, 3, 1, 1}, {256, 3, 1, 1}}, "Duplicate TIFF directory tag"},
        {"type 14", {{256, 14, 1, 1}}, "Invalid TIFF tag type or element count"},
        {"huge count", {{256, 16, 0xFFFF'FFFF, 8}}, "TIFF external metadata exceeds the 1 MiB limit"},
        {"value inside the header", {{270, 2, 5, 4}}, directory_error},
        {"strip offsets alone", {{273, 4, 1, 8}}, directory_error},
        {"strip counts differ", {{273, 4, 1, 8}, {279, 3, 2, 0}}, directory_error},
        {"strip past the end", {{273, 4, 1, 8}, {279, 4, 1, 2000}},
         "TIFF data exceeds the fixed source range"},
        {"two Exif pointers", {{34665, 4, 2, 8}}, directory_error},
        {"SubIFDs of type SHORT", {{330, 3, 1, 8}}, directory_error},
        {"129 SubIFD pointers", {{330, 4, 129, 8}}, "TIFF subdirectory pointers exceed 128"},
        {"JPEG tables without EOI", {{259, 3, 1, 7}, {273, 4, 1, 8}, {279, 4, 1, 2}, {347, 7, 2, 0xD8FF}},
         directory_error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tail gives the offsets real bytes to point at. With two entries the file has 8 + 2 +
        // 24 + 4 + 1024 = 1062 bytes, so the strip of 2000 bytes from offset 8 runs past its end.
        EXPECT_EQ(english(inspect_tiff_structure(build_tiff({{c.entries}}, 1024), kTiffMaxSource)), c.want);
    }
}

TEST(TiffStructure, CountsExternalMetadataOverTheWholeWalk) {
    // Two directories with one ASCII value each, stored after the directories in one shared range.
    const auto with_values = [](std::uint32_t first, std::uint32_t second) {
        std::vector<Directory> dirs{{{{270, 2, first, 0}}, 1}, {{{270, 2, second, 0}}}};
        // The zero values used for measuring do not matter: two directories of one entry end at 8
        // + 2 × 18 = 44 in either case.
        const std::uint32_t value_at = directory_offset(dirs, 2);
        dirs[0].entries[0].value = value_at;
        dirs[1].entries[0].value = value_at;
        return build_tiff(dirs, std::max(first, second));
    };
    // 2 × 524,288 is exactly 1 MiB and passes; one byte more does not. Both values lie in the same
    // bytes, so each reference counts in full, even to a range already counted.
    EXPECT_EQ(english(inspect_tiff_structure(with_values(524'288, 524'288), kTiffMaxSource)), "ok");
    EXPECT_EQ(english(inspect_tiff_structure(with_values(524'288, 524'289), kTiffMaxSource)),
              "TIFF external metadata exceeds the 1 MiB limit");
}

TEST(TiffStructure, ChecksTheHeader) {
    // The refused headers have a mixed byte-order mark, a first directory at offset 0, and a
    // BigTIFF offset size of 4 instead of 8.
    const auto header = [](std::vector<std::uint8_t> bytes) { return parse_tiff_header(bytes).has_value(); };
    EXPECT_TRUE(header({'I', 'I', 42, 0, 8, 0, 0, 0}));
    EXPECT_TRUE(header({'M', 'M', 0, 42, 0, 0, 0, 8}));
    EXPECT_FALSE(header({'I', 'M', 42, 0, 8, 0, 0, 0}));
    EXPECT_FALSE(header({'I', 'I', 42, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(header({'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(header({'I', 'I', 43, 0, 4, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TiffStructure, ReadsArraysOnlyOfIntegerTypes) {
    const std::uint8_t bytes[] = {1, 0, 2, 0};
    TiffTagEntry shorts{bytes, 4, 2, 258, 3};
    // Index 1 is the second 2-byte value, bytes 2 and 0, read low byte first as 2; the other byte
    // order would give 512.
    EXPECT_EQ(read_tiff_value_array(shorts, false, 1).value(), 2u);
    EXPECT_EQ(read_tiff_value_array(shorts, false, 2).error().message().en, "TIFF array index is out of range");
    // Index 0 lies within the four characters, so the refusal comes from the type and not from the
    // range.
    TiffTagEntry ascii{bytes, 4, 4, 270, 2};
    EXPECT_EQ(read_tiff_value_array(ascii, false, 0).error().message().en, "Invalid TIFF pointer or array type");
}

TEST(TiffStructure, StopsWhenCancelled) {
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    // A lone directory without entries passes when not cancelled, as the 128-directory test shows
    // for a whole chain of them, so the error stems from the cancellation. Callers can also tell
    // it from a bad file by its kind, not just by its text.
    const auto result = inspect_tiff_structure(build_tiff({{}}), kTiffMaxSource, cancel);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().en, "TIFF reading canceled");
    EXPECT_TRUE(core::is_cancelled_error(result.error()));
}

}  // namespace
}  // namespace brivanta::image
