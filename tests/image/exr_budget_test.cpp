/*
 * Checks plan_exr_decode, which reads an EXR file's header and chunk table and works out the
 * memory a decode would need, without any pixels being decoded here. The fixture helpers assemble
 * tiny files from parts; a test then alters one attribute, chunk or byte and compares the outcome
 * with an exact message through plan_error. Other tests read the figures of an accepted plan or
 * call the box parser and chunk counter directly. The byte offsets and attribute positions used
 * here depend on the layout the fixture writes.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cancel_token.hpp"
#include "image/exr/budget.hpp"
#include "image/exr_fixture.hpp"

namespace brivanta::image {
namespace {

using testing::assemble_exr;
using testing::exr_attributes;
using testing::exr_box;
using testing::exr_flat_part;
using testing::ExrAttribute;
using testing::ExrBytes;
using testing::ExrChannel;
using testing::ExrPart;

// Messages are compared as whole strings, so a change of wording in the planner has to be repeated
// here.
const std::string kDirectory = "Invalid or truncated EXR directory";
const std::string kUnsupported = "EXR header is unsupported by the current backend";
const std::string kWorkspace = "EXR workspace exceeds the shared resident budget";
const std::string kShared = "Image reading exceeds the shared resident budget";

// Channel names have to be in alphabetical order in the file; the same three as R, G, B are
// refused below.
const std::vector<ExrChannel> kBgr = {{"B"}, {"G"}, {"R"}};

// Data window and display window cover the same area. The box takes inclusive corners, hence the
// minus one. Tests below edit the attributes by position: 0 is the channel list, 1 the compression
// and 2 the data window.
ExrPart bgr_part(std::int32_t width, std::int32_t height) {
    return exr_flat_part(kBgr, {1, 2, 3}, 0, 0, width, height,
                         exr_box(0, 0, width - 1, height - 1));
}

// Turns both outcomes into one comparable string. A source of 0 stands for the real file length;
// another value claims a larger source without having to build one.
std::string plan_error(const ExrBytes& bytes, std::uint64_t source = 0) {
    const auto plan = plan_exr_decode(bytes, source == 0 ? bytes.size() : source,
                                      core::CancelToken{});
    return plan ? std::string("accepted") : plan.error().message().en;
}

TEST(ExrBudget, PlansAFlatBgrPart) {
    const ExrBytes bytes = assemble_exr(2, {bgr_part(7, 5)});
    const auto plan = plan_exr_decode(bytes, bytes.size(), core::CancelToken{});
    ASSERT_TRUE(plan) << plan.error().message().en;
    EXPECT_EQ(plan->part_index, 0u);
    EXPECT_FALSE(plan->has_alpha);
    EXPECT_EQ(plan->workspace.width, 7u);
    EXPECT_EQ(plan->workspace.height, 5u);
    // Three channels at 4 bytes each make 12 bytes a pixel, 420 in all. The alpha variant below
    // needs 16 a pixel, 560 in all, although the samples in the file take only 2 bytes.
    EXPECT_EQ(plan->workspace.decoded_maximum, 7u * 5u * 12u);
    // The window is held as origin and size, so the inclusive box 0..6 by 0..4 becomes 7 by 5.
    EXPECT_EQ(plan->display_window, (ExrWindow{0, 0, 7, 5}));
    EXPECT_EQ(plan->workspace.header_workspace, 262'144u);
    EXPECT_GT(plan->workspace.decode_workspace, 2'162'688u);
    EXPECT_EQ(plan->workspace.allocation_floor, 0u);

    const ExrBytes with_alpha = assemble_exr(
        2, {exr_flat_part({{"A"}, {"B"}, {"G"}, {"R"}}, {1, 2, 3, 4}, 0, 0, 7, 5,
                          exr_box(0, 0, 6, 4))});
    const auto alpha_plan = plan_exr_decode(with_alpha, with_alpha.size(), core::CancelToken{});
    ASSERT_TRUE(alpha_plan) << alpha_plan.error().message().en;
    EXPECT_TRUE(alpha_plan->has_alpha);
    EXPECT_EQ(alpha_plan->workspace.decoded_maximum, 7u * 5u * 16u);
}

// Faults of one header, each refused with its message.
TEST(ExrBudget, RefusesHeaderFaults) {
    const auto with_channels = [](std::vector<ExrChannel> channels) {
        ExrPart part = bgr_part(4, 2);
        // Only the channel list is replaced; the chunks still belong to the B, G, R part.
        part.attributes[0].value = testing::exr_channel_list(channels);
        return assemble_exr(2, {part});
    };
    const auto with_compression = [](std::uint8_t compression) {
        ExrPart part = bgr_part(4, 2);
        part.attributes[1].value = {compression};
        return assemble_exr(2, {part});
    };
    const ExrBytes good = assemble_exr(2, {bgr_part(4, 2)});
    ExrBytes bad_magic = good;
    // The first magic byte of an EXR file is 0x76, so this is off by one.
    bad_magic[0] = 0x77;
    ExrPart no_window = bgr_part(4, 2);
    // Removes the data window, which is the third attribute.
    no_window.attributes.erase(no_window.attributes.begin() + 2);
    ExrPart odd_type = bgr_part(4, 2);
    odd_type.attributes.push_back({"type", "string", {'f', 'l', 'a', 't'}});

    // The rows separate two kinds of refusal. Broken or contradictory structure, such as the
    // single-part tile bit 0x200 together with the multi-part bit 0x1000, gives the directory
    // message. Readable headers with an unknown type, an unknown version bit or no plain B, G, R
    // channels give the unsupported one.
    const struct {
        const char* name;
        ExrBytes bytes;
        std::string message;
    } cases[] = {
        {"channels out of order", with_channels({{"R"}, {"G"}, {"B"}}), kDirectory},
        {"subsampled channel", with_channels({{"B", 1, 2, 1}, {"G"}, {"R"}}), kDirectory},
        {"layer-prefixed names only",
         with_channels({{"diffuse.B"}, {"diffuse.G"}, {"diffuse.R"}}), kUnsupported},
        {"compression 12", with_compression(12), kDirectory},
        {"tiled and multi-part bits", assemble_exr(2 | 0x200 | 0x1000, {bgr_part(4, 2)}),
         kDirectory},
        {"version bit 0x2000", assemble_exr(2 | 0x2000, {bgr_part(4, 2)}), kUnsupported},
        {"wrong magic", bad_magic, kDirectory},
        {"no data window", assemble_exr(2, {no_window}), kDirectory},
        {"unknown type value", assemble_exr(2, {odd_type}), kUnsupported},
        {"cut inside the header", ExrBytes(good.begin(), good.begin() + 40), kDirectory},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plan_error(c.bytes), c.message) << c.name;

    // A preview must hold the pixels it declares: 2 × 2 needs 16 bytes after its size.
    const auto with_preview = [](std::size_t pixel_bytes) {
        ExrPart part = bgr_part(4, 2);
        ExrBytes value = {2, 0, 0, 0, 2, 0, 0, 0};
        // The resize keeps the 8 size bytes and fills the rest with 7. The value is then exactly
        // long enough with 16 pixel bytes and one short with 15.
        value.resize(8 + pixel_bytes, 7);
        part.attributes.push_back({"preview", "preview", value});
        return assemble_exr(2, {part});
    };
    EXPECT_EQ(plan_error(with_preview(16)), "accepted");
    EXPECT_EQ(plan_error(with_preview(15)), kDirectory);

    // Compression 10 passes the header walk (256 lines a block); a stored chunk needs no model,
    // a compressed one has none.
    ExrPart dwab = bgr_part(4, 2);
    dwab.attributes[1].value = {10};
    // One chunk holds both lines. Uncompressed it takes 4 × 2 pixels × 3 channels × 2 bytes = 48,
    // so 48 bytes count as stored, while 47 can only be compressed data.
    dwab.chunks = {testing::exr_line_chunk(0, ExrBytes(48, 0))};
    EXPECT_EQ(plan_error(assemble_exr(2, {dwab})), "accepted");
    dwab.chunks = {testing::exr_line_chunk(0, ExrBytes(47, 0))};
    EXPECT_EQ(plan_error(assemble_exr(2, {dwab})), "EXR compressor has no workspace model");
}

TEST(ExrBudget, NormalisesBoxesAndLimitsNames) {
    const auto box = parse_exr_box(exr_box(10, 2, 5, 3));
    ASSERT_TRUE(box);
    // The x corners 10 and 5 are swapped into order, giving 5 to 10, which is 6 wide; y runs from
    // 2 to 3 and is 2 high.
    EXPECT_EQ(*box, (ExrWindow{5, 2, 6, 2}));
    // From -1,073,741,823 to 0 inclusive is 2^30 columns, which is refused.
    EXPECT_FALSE(parse_exr_box(exr_box(-1'073'741'823, 0, 0, 0)));
    // A box is four 4-byte integers, so 15 bytes are one short.
    EXPECT_FALSE(parse_exr_box(ExrBytes(15, 0)));

    const std::string long_name(33, 'x');
    ExrPart part = bgr_part(4, 2);
    part.attributes.push_back({long_name, "int", ExrBytes(4, 0)});
    EXPECT_EQ(plan_error(assemble_exr(2, {part})), kDirectory);
    // Bit 0x400 permits long names. The part is the same as in the line above, so the flag alone
    // decides.
    EXPECT_EQ(plan_error(assemble_exr(2 | 0x400, {part})), "accepted");
}

// A string value of 25 bytes or more costs its size twice on the heap, counted three times in
// the decode base; up to 24 bytes nothing.
TEST(ExrBudget, StringAttributesCostFromTwentyFiveBytes) {
    const auto decode_workspace = [](std::size_t length) {
        ExrPart part = bgr_part(4, 2);
        part.attributes.push_back({"owner", "string", ExrBytes(length, 'a')});
        const ExrBytes bytes = assemble_exr(2, {part});
        // The source size is fixed at 1,000. Otherwise the file, which grows with the string,
        // could change the figures by itself.
        return plan_exr_decode(bytes, 1'000, core::CancelToken{})->workspace.decode_workspace;
    };
    EXPECT_EQ(decode_workspace(24), decode_workspace(23));
    // 25 bytes cost 50 on the heap, and three times that is 150.
    EXPECT_EQ(decode_workspace(25), decode_workspace(24) + 3 * 50);
}

TEST(ExrBudget, ChoosesTheFirstFlatRgbPartOfAMultipartFile) {
    // Takes the part by value, so the caller's part keeps its attributes. Name and type are
    // appended, which leaves the positions of the earlier ones unchanged.
    const auto named = [](ExrPart part, const std::string& name, const std::string& type) {
        part.attributes.push_back({"name", "string", ExrBytes(name.begin(), name.end())});
        part.attributes.push_back({"type", "string", ExrBytes(type.begin(), type.end())});
        return part;
    };
    // Apart from name and type, both parts are identical. The index 1 below therefore shows that
    // the type attribute rules the first one out.
    ExrPart deep = named(bgr_part(4, 2), "deep", "deepscanline");
    ExrPart flat = named(bgr_part(4, 2), "flat", "scanlineimage");
    const ExrBytes bytes = assemble_exr(2 | 0x1000, {deep, flat});
    const auto plan = plan_exr_decode(bytes, bytes.size(), core::CancelToken{});
    ASSERT_TRUE(plan) << plan.error().message().en;
    EXPECT_EQ(plan->part_index, 1u);

    // A chunk of the chosen part that carries another part's number.
    ExrBytes wrong = bytes;
    const std::uint64_t chosen_chunk = [&] {
        // Four chunks of part number, y, size and 24 bytes of data follow the four offsets: the
        // deep part's two, then the flat part's.
        const std::size_t tables = bytes.size() - 4 * (4 + 4 + 4 + 24) - 4 * 8;
        // Reads the 8-byte little-endian offset of the flat part's first chunk. The 16 skips the
        // deep part's two offsets.
        std::uint64_t offset = 0;
        for (int i = 0; i < 8; ++i)
            offset |= std::uint64_t{bytes[tables + 16 + static_cast<std::size_t>(i)]} << (8 * i);
        return offset;
    }();
    // The chunk begins with its part number, stored low byte first, so clearing one byte turns
    // part 1 into part 0.
    wrong[static_cast<std::size_t>(chosen_chunk)] = 0;
    EXPECT_EQ(plan_error(wrong), kDirectory);
}

TEST(ExrBudget, CountsChunksOverLevels) {
    const core::CancelToken none;
    const auto scan = count_exr_chunks(false, ExrLevelMode::One, false, 0, 16, 30, 100, none);
    ASSERT_TRUE(scan);
    // 100 lines in blocks of 16 need 7 blocks, the last with 4 lines. Without levels both counts
    // are equal.
    EXPECT_EQ(scan->all_levels, 7u);
    EXPECT_EQ(scan->level_zero, 7u);
    // 100 × 60 in 32 × 32 tiles, rounding down: levels 100, 50, 25, 12, 6, 3, 1 wide.
    const auto mip = count_exr_chunks(true, ExrLevelMode::Mipmap, false, 32, 32, 100, 60, none);
    ASSERT_TRUE(mip);
    // Level 0 has 4 × 2 = 8 tiles and the 50 × 30 level has 2. The five smaller levels fit in one
    // tile each, so the total is 15.
    EXPECT_EQ(mip->all_levels, 15u);
    EXPECT_EQ(mip->level_zero, 8u);
    // Rounding up: 5 wide gives levels 5, 3, 2, 1 (2, 1, 1, 1 tiles of 4) and 3 high gives
    // 3, 2, 1 (one tile each): every pair, (2 + 1 + 1 + 1) × 3.
    const auto rip = count_exr_chunks(true, ExrLevelMode::Ripmap, true, 4, 4, 5, 3, none);
    ASSERT_TRUE(rip);
    EXPECT_EQ(rip->level_zero, 2u);
    EXPECT_EQ(rip->all_levels, 15u);
}

// The chunk table of the chosen part: offsets, line positions and sizes.
TEST(ExrBudget, ChecksTheChunkTable) {
    const ExrBytes good = assemble_exr(2, {bgr_part(4, 3)});
    // Proves the unaltered file is accepted, so the refusals below come from the edits.
    ASSERT_EQ(plan_error(good), "accepted");
    // Three chunks of 8 header bytes and 24 data bytes, and three 8-byte offsets before them: the
    // table starts 120 bytes before the end.
    const std::size_t tables = good.size() - 3 * (8 + 24) - 3 * 8;

    ExrBytes into_tables = good;
    // Makes the first offset point at the table itself instead of behind it. Two bytes are enough
    // because the file is so small that the upper six are zero.
    into_tables[tables] = static_cast<std::uint8_t>(tables);
    into_tables[tables + 1] = static_cast<std::uint8_t>(tables >> 8);
    EXPECT_EQ(plan_error(into_tables), kDirectory);

    // A line before the data window, within one block, is block 0 (for ZIP, 16 lines a block).
    ExrPart zip = bgr_part(4, 3);
    zip.attributes[1].value = {3};
    zip.chunks.resize(1);
    // All three lines share one block of 4 × 3 pixels × 3 channels × 2 bytes = 72 bytes, so the
    // part is cut to a single chunk.
    ExrBytes block(4 * 3 * 3 * 2, 0);
    zip.chunks[0] = testing::exr_line_chunk(-5, block);
    EXPECT_EQ(plan_error(assemble_exr(2, {zip})), "accepted");

    // A chunk larger than its uncompressed block.
    ExrPart large = bgr_part(4, 3);
    // A line takes 24 bytes uncompressed; this chunk has 25.
    large.chunks[2] = testing::exr_line_chunk(2, ExrBytes(4 * 3 * 2 + 1, 0));
    EXPECT_EQ(plan_error(assemble_exr(2, {large})), kDirectory);

    // Cut inside the last chunk.
    EXPECT_EQ(plan_error(ExrBytes(good.begin(), good.end() - 1)), kDirectory);
}

// A tiny file whose display window asks for a float image that fits the walk's sums but not the
// decode figures, which hold the float image twice.
TEST(ExrBudget, RefusesDecodeFiguresOverTheBudget) {
    // The display window is 4,000 × 2,900, which at 12 bytes a pixel is 139,200,000 bytes. That
    // fits into 268,435,456 once, but twice makes 278,400,000. The data window is a single pixel,
    // so the file stays tiny.
    const ExrBytes bytes =
        assemble_exr(2, {exr_flat_part(kBgr, {1, 2, 3}, 0, 0, 1, 1, exr_box(0, 0, 3999, 2899))});
    EXPECT_EQ(plan_error(bytes), kShared);
    // The claimed source leaves 100,000 bytes, fewer than the 262,144 of header workspace. The
    // next call leaves 300,000, enough for the header but far too little for the image, and gets
    // the other message.
    EXPECT_EQ(plan_error(bytes, 268'435'456 - 100'000), kShared);
    EXPECT_EQ(plan_error(bytes, 268'435'456 - 300'000), kWorkspace);
}

TEST(ExrBudget, CancelWinsOverARefusal) {
    // Version bit 0x2000 alone would be refused as unsupported. The token is canceled before the
    // call, and that has to be what gets reported.
    ExrBytes bytes = assemble_exr(2 | 0x2000, {bgr_part(4, 2)});
    core::CancelSource source;
    source.cancel_and_drop();
    const auto plan = plan_exr_decode(bytes, bytes.size(), source);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().message().en, "Image reading canceled");
}

} // namespace
} // namespace brivanta::image
