/*
 * Checks how much memory the TIFF checks reserve and which refusals they give, starting from a
 * hand-made directory list, a whole file and a JPEG frame header. Entries and page() build a
 * directory in memory, list() exposes it to check_tiff_budget, and budget_message() folds figures
 * or refusal into one string for the case table. The whole-file test patches offsets into a
 * fixture directory before the bytes are built. Expected figures are exact, so a change to an
 * estimate appears here as a different number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/tiff/workspace.hpp"
#include "image/tiff_fixture.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kUnsupported = "TIFF samples or compression are unsupported by the current decoder";
const std::string kDirectory = "Invalid TIFF metadata directory or range";

// Directory entries built in memory, SHORT or LONG values in little-endian order. `list()` points
// into this object's own storage, so copies stay sound.
class Entries {
public:
    // The count is the number of values, not of bytes, and type 3 stores two bytes a value where
    // other types store four. A SHORT keeps just the low 16 bits: 65,536 would be stored as 0,
    // which is why the wide page passes type 4.
    Entries& add(std::uint16_t tag, std::vector<std::uint32_t> values, std::uint16_t type = 3) {
        Field field{tag, type, values.size(), {}};
        const std::size_t size = type == 3 ? 2 : 4;
        for (const std::uint32_t v : values)
            for (std::size_t i = 0; i < size; ++i) field.bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        fields_.push_back(std::move(field));
        return *this;
    }
    // add() appends without looking for an existing tag, so replacing an entry takes without()
    // first. The new entry then stands last, out of tag order.
    Entries& without(std::uint16_t tag) {
        std::erase_if(fields_, [tag](const Field& f) { return f.tag == tag; });
        return *this;
    }
    // The result is valid while this object lives and keeps its fields; budget_message() holds
    // both for the length of the check.
    std::vector<TiffTagEntry> list() const {
        std::vector<TiffTagEntry> out;
        for (const Field& f : fields_) out.push_back({f.bytes, f.bytes.size(), f.count, f.tag, f.type});
        return out;
    }

private:
    struct Field {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint64_t count;
        Bytes bytes;
    };
    std::vector<Field> fields_;
};

// A 10 × 4 page in one strip of `spp` samples of `bits` bits.
Entries page(std::uint32_t photometric, std::uint32_t spp, std::vector<std::uint32_t> bits) {
    // The strip claims 123 bytes, a figure unrelated to the 40 pixels, so its share of the floor
    // can be read off: grey 8 gives max(40, 40) + 123 = 163.
    Entries entries;
    entries.add(256, {10}).add(257, {4}).add(258, std::move(bits)).add(259, {1});
    entries.add(262, {photometric}).add(273, {0}, 4).add(277, {spp}).add(279, {123}, 4);
    return entries;
}

std::string budget_message(const Entries& entries, std::uint64_t jpeg_allowance = 0) {
    const auto list = entries.list();
    const auto record = check_tiff_budget(list, false, jpeg_allowance, 0, {});
    return record ? std::to_string(record->decoded_maximum) + "/" + std::to_string(record->allocation_floor)
                  : record.error().message().en;
}

// Decoded bytes and allocation floor (max of decoded and source samples, plus the largest chunk)
// for each sample layout of the design's table, and the refusals beside them.
TEST(TiffWorkspace, SampleLayoutsGiveTheirChannels) {
    struct Case {
        const char* name;
        Entries entries;
        std::uint64_t jpeg_allowance;
        std::string want;
    };
    std::vector<Case> cases;
    cases.push_back({"grey 8", page(1, 1, {8}), 0, "40/163"});
    cases.push_back({"rgb 8 with a fourth sample", page(2, 4, {8, 8, 8, 8}), 0, "160/283"});
    cases.push_back({"rgb 8 with an unspecified extra sample", page(2, 4, {8}).add(338, {0}), 0, "120/243"});
    cases.push_back({"rgb 16 with alpha", page(2, 4, {16}).add(338, {2}), 0, "320/443"});
    // CMYK shows the two sample sizes apart: 40 pixels decode to three channels, 120 bytes, while
    // the source holds four, 160 bytes, and the floor is 160 + 123 = 283.
    cases.push_back({"cmyk 8", page(5, 4, {8}), 0, "120/283"});
    cases.push_back({"cmyk with alpha", page(5, 5, {8}).add(338, {1}), 0, kUnsupported});
    cases.push_back({"bits 8, 8, 16", page(2, 3, {8, 8, 16}), 0, kUnsupported});
    // A single bit count may stand for four samples, as in the cases above, but two counts for
    // three samples match neither form and make the directory invalid.
    cases.push_back({"two bit counts for three samples", page(2, 3, {8, 8}), 0, kDirectory});
    cases.push_back({"no photometric", page(1, 1, {8}).without(262), 0, kUnsupported});
    cases.push_back({"palette", page(3, 1, {8}), 0, kUnsupported});
    cases.push_back({"ccitt group 3", page(1, 1, {1}).without(259).add(259, {3}), 0, kUnsupported});
    cases.push_back({"jpeg without an allowance", page(2, 3, {8}).without(259).add(259, {7}), 0, kUnsupported});
    cases.push_back({"jpeg with an allowance", page(2, 3, {8}).without(259).add(259, {7}), 1000, "120/243"});
    // Both tile sides are present, so the zero width is what gets refused, with a message instead
    // of a division by zero.
    cases.push_back({"tiles of width 0",
                     page(1, 1, {8}).add(322, {0}).add(323, {16}).add(324, {0}, 4).add(325, {9}, 4), 0,
                     kDirectory});
    cases.push_back({"no strip byte counts", page(1, 1, {8}).without(279), 0, kDirectory});
    cases.push_back({"65,536 wide", page(1, 1, {8}).without(256).add(256, {65'536}, 4), 0,
                     "TIFF source and decode workspace exceed the 256 MiB budget"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(budget_message(c.entries, c.jpeg_allowance), c.want);
    }
}

// The design's worked example: 1000 × 1000 RGB in one uncompressed strip, twelve entries.
TEST(TiffWorkspace, WholeFileCheckMeasuresTheFirstPage) {
    using tiff_fixture::build_tiff;
    using tiff_fixture::Directory;
    std::vector<Directory> dirs{{{{256, 3, 1, 1000},
                                  {257, 3, 1, 1000},
                                  {258, 3, 3, 0}, // BitsPerSample: three values, stored behind
                                  {259, 3, 1, 1},
                                  {262, 3, 1, 2},
                                  {273, 4, 1, 0},
                                  {274, 3, 1, 1},
                                  {277, 3, 1, 3},
                                  {278, 3, 1, 1000},
                                  {279, 4, 1, 3'000'000},
                                  {284, 3, 1, 1},
                                  {339, 3, 1, 1}}}};
    // Three SHORT values take 6 bytes and do not fit an entry's 4-byte value field, so they go
    // behind the directory, with the strip following at tail + 6. Both offsets must be set before
    // build_tiff() writes the entries.
    const std::uint32_t tail = tiff_fixture::directory_offset(dirs, 1);
    dirs[0].entries[2].value = tail;
    dirs[0].entries[5].value = tail + 6;
    Bytes file = build_tiff(dirs, 6 + 3'000'000);
    // Sets the low byte of each little-endian SHORT, which makes the three bit counts 8.
    for (int i = 0; i < 3; ++i) file[tail + 2 * static_cast<std::uint32_t>(i)] = 8;
    const auto workspace = check_tiff_workspace(file, file.size(), {});
    ASSERT_TRUE(workspace) << workspace.error().message().en;
    EXPECT_EQ(workspace->width, 1000u);
    EXPECT_EQ(workspace->decoded_maximum, 3'000'000u);
    EXPECT_EQ(workspace->header_workspace, 4'196'072u);
    EXPECT_EQ(workspace->decode_workspace, 5'104'728u);
    // The 3,000,000 decoded bytes plus the single strip of the same size.
    EXPECT_EQ(workspace->allocation_floor, 6'000'000u);

    // The second argument is what the source is charged, whatever the file's real size. It leaves
    // 4,194,303 bytes of the 268,435,456, less than the header workspace of 4,196,072 measured
    // above.
    const auto over = check_tiff_workspace(file, 268'435'456 - 4'194'303, {});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().en, "TIFF source and decode workspace exceed the 256 MiB budget");
}

TEST(TiffWorkspace, JpegChunkEstimateFollowsTheFrameHeader) {
    // A frame header at offset 2 of a 10,000-byte stream: length 8 + 3n, precision, height, width.
    const auto stream_of = [](Bytes frame) {
        Bytes bytes{0xFF, 0xC0};
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        bytes.resize(10'000, 0);
        return bytes;
    };
    const auto estimate = [](const Bytes& bytes, std::uint64_t length, std::uint8_t marker) {
        // Length and marker are passed beside the bytes, so one stream can be tried as several
        // frame types without editing its 0xC0.
        const auto result = check_tiff_sample_support({{}, bytes}, 2, length, marker);
        return result ? std::to_string(*result) : result.error().message().en;
    };
    // Length 11 = 8 + 3 × 1, precision 8, height and width 256 (bytes 1, 0), then one component
    // with id 1 and sampling 1 × 1. The variants below change the precision to 12 or the sampling
    // to 3 × 1.
    const Bytes grey = stream_of({0, 11, 8, 1, 0, 1, 0, 1, 1, 0x11, 0});
    EXPECT_EQ(estimate(grey, 11, 0xC0), "4462656");
    EXPECT_EQ(estimate(grey, 11, 0xC9), kUnsupported); // arithmetic coding
    EXPECT_EQ(estimate(grey, 11, 0xC3), kUnsupported); // lossless
    EXPECT_EQ(estimate(stream_of({0, 11, 12, 1, 0, 1, 0, 1, 1, 0x11, 0}), 11, 0xC0), kUnsupported);
    EXPECT_EQ(estimate(stream_of({0, 11, 8, 1, 0, 1, 0, 1, 1, 0x31, 0}), 11, 0xC0), kUnsupported);
    EXPECT_EQ(estimate(stream_of({0, 17, 8, 1, 0, 1, 0, 2, 1, 0x11, 0, 2, 0x11, 0}), 14, 0xC0), kDirectory);
    EXPECT_EQ(estimate(stream_of({0, 17, 8, 1, 0, 1, 0, 3, 1, 0x11, 0, 1, 0x11, 0, 3, 0x11, 0}), 17, 0xC0),
              kUnsupported); // two components named 1
    // One component needs a length of 11, so 12 is refused.
    EXPECT_EQ(estimate(grey, 12, 0xC0), kDirectory);
}

} // namespace
} // namespace brivanta::image
