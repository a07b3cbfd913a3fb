/*
 * Follows splitting an image from ratio text to files on disk. Ratio text becomes weights, an axis
 * rule for columns and one for rows become a plan, the plan yields numbered pieces, and the export
 * writes each piece to a path made from its row and column. A plan carries the number it was built
 * with and the source dimensions, and the export refuses to run when either no longer matches.
 * Errors of single pieces are recorded in the results and do not fail the whole export.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/decode/entries.hpp"
#include "image/decode_corpus.hpp"
#include "support/pattern_image.hpp"
#include "support/temp_data_dir.hpp"
#include "tools/split_plan.hpp"

namespace brivanta::tools {
namespace {

namespace fs = std::filesystem;

// Reduces a result to one string, "ok" or the English error text, so a single comparison covers
// both an unexpected success and a wrong message.
template <class T>
std::string message_of(const core::Result<T>& result) {
    return result ? "ok" : result.error().message().en;
}

const std::string kRatio = "Use positive integer ratios separated by colons or commas, within the item limit";

TEST(SplitRatios, ParsesSeparatorsBlanksAndSignsAndRefusesTheRest) {
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // written together, \x9A and the 2 would be read as one escape.
    for (const std::string text : {"1:2:1", " 1 \xEF\xBC\x9A" "2\xEF\xBC\x8C" "1 ", "+1:2:1", "1, 2 ,1", "\xE3\x80\x80" "1:2:1"}) {
        const auto ratios = parse_split_ratios(text, 4096);
        ASSERT_TRUE(ratios) << text;
        EXPECT_EQ(*ratios, (std::vector<std::uint32_t>{1, 2, 1})) << text;
    }
    // 4294967296 is one more than 32 bits can hold; the others lack a number, hold zero, or
    // contain something that is not a positive integer.
    for (const std::string text : {"1::2", "1:2:", ":1", "-1:2", "0:1", "1:a", "4294967296", "", "   ", "+"}) {
        EXPECT_EQ(message_of(parse_split_ratios(text, 4096)), kRatio) << text;
    }
    // Such a long run of digits is no valid number either, so the separate message shows that the
    // length is judged first.
    EXPECT_EQ(message_of(parse_split_ratios(std::string(65'537, '1'), 4096)), "Ratio text is too long");
    std::string many = "1";
    // Ends with 4,096 ones, exactly the item limit passed below; one more is refused.
    for (int i = 1; i < 4096; ++i) many += ":1";
    EXPECT_EQ(parse_split_ratios(many, 4096)->size(), 4096u);
    EXPECT_EQ(message_of(parse_split_ratios(many + ":1", 4096)), kRatio);
    EXPECT_EQ(*parse_split_ratios("4294967295", 1), std::vector<std::uint32_t>{4294967295U});
}

// The pixels are zero-filled, which is enough where only the dimensions matter.
image::BgraImage blank(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t{width} * height * 4);
    return image;
}

TEST(SplitPlanRanges, AxisRulesCoverTheAxisExactly) {
    using R = std::vector<AxisRange>;
    struct Case {
        SplitAxisRule rule;
        std::uint32_t length;
        R ranges;
    };
    // Ranges are start and length. Cuts that do not fall on a pixel round down and the last piece
    // takes the rest: 10 in three parts is cut at 3 and 6, leaving 4, and weights 3 and 1 over 7
    // are cut at 5.25, so at 5. A piece size leaves a shorter last piece, or one whole piece if it
    // exceeds the axis.
    const std::vector<Case> cases = {
        {EqualCount{3}, 10, R{{0, 3}, {3, 3}, {6, 4}}},
        {PieceSize{4}, 10, R{{0, 4}, {4, 4}, {8, 2}}},
        {PieceSize{10}, 10, R{{0, 10}}},
        {PieceSize{20}, 10, R{{0, 10}}},
        {Weights{{1, 2, 1}}, 100, R{{0, 25}, {25, 50}, {75, 25}}},
        {Weights{{1, 1, 1}}, 10, R{{0, 3}, {3, 3}, {6, 4}}},
        {Weights{{3, 1}}, 7, R{{0, 5}, {5, 2}}},
    };
    for (const Case& c : cases) {
        const auto plan = build_split_plan(blank(c.length, 2), c.rule, EqualCount{1}, kToolWindowLimits, 1);
        ASSERT_TRUE(plan) << plan.error().message().en;
        EXPECT_EQ(plan->columns, c.ranges) << c.length;
        EXPECT_EQ(plan->rows, (R{{0, 2}}));
    }
    const std::string values = "Split values must be positive and each piece must contain pixels";
    const std::string limit = "The number of split pieces exceeds the limit";
    // Eleven pieces on ten pixels fail either way, but a count reports bad values and a list of
    // weights reports the limit.
    const std::vector<std::pair<SplitAxisRule, std::string>> refused = {
        {EqualCount{0}, values},
        {EqualCount{11}, values},
        {PieceSize{0}, values},
        {Weights{std::vector<std::uint32_t>(11, 1)}, limit},
        {Weights{{}}, values},
        {Weights{{1, 0}}, values},
        {Weights{{1, 1, 10}}, "Split weights produce an empty piece; reduce the count or adjust the weights"},
    };
    for (const auto& [rule, message] : refused) {
        // Only the case with three weights uses an axis of 3 pixels. There the first weight gets 3
        // × 1 / 12 = 0.25 of a pixel, which rounds down to an empty piece.
        const std::uint32_t length = std::holds_alternative<Weights>(rule) &&
                                             std::get<Weights>(rule).weights.size() == 3 ? 3 : 10;
        EXPECT_EQ(message_of(build_split_plan(blank(length, 2), rule, EqualCount{1}, kToolWindowLimits, 1)), message);
    }
    // The limit applies to the product of both axes: 64 × 64 = 4,096 pieces pass, 65 × 64 = 4,160
    // do not.
    EXPECT_TRUE(build_split_plan(blank(64, 64), EqualCount{64}, EqualCount{64}, kToolWindowLimits, 1));
    EXPECT_EQ(message_of(build_split_plan(blank(65, 64), EqualCount{65}, EqualCount{64}, kToolWindowLimits, 1)), limit);
}

TEST(SplitPlanPieces, NumbersRowMajorAndNamesByRowAndColumn) {
    const auto plan = build_split_plan(blank(30, 20), EqualCount{3}, EqualCount{2}, kToolWindowLimits, 1);
    ASSERT_TRUE(plan);
    // With three columns, index 5 is row 5 / 3 = 1 and column 5 mod 3 = 2. Cells are 10 × 10,
    // hence x = 20 and y = 10.
    const auto piece = split_plan_piece(*plan, 5);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->row, 1u);
    EXPECT_EQ(piece->column, 2u);
    EXPECT_EQ(piece->x, 20u);
    EXPECT_EQ(piece->y, 10u);
    EXPECT_FALSE(split_plan_piece(*plan, 6));
    const auto output = prepare_split_output("/tmp", "photo.png", {});
    ASSERT_TRUE(output);
    // Names count from 1 while pieces count from 0, and the extension of the given name is dropped
    // before the suffix is added.
    EXPECT_EQ(*split_piece_path(*output, *piece), fs::path("/tmp/photo_r002_c003.png"));
    SplitPiece far = *piece;
    // Three digits are a minimum width, so row 1233 becomes r1234 uncut.
    far.row = 1233;
    EXPECT_EQ(split_piece_path(*output, far)->filename(), "photo_r1234_c003.png");
}

TEST(SplitExport, PiecesFormTheSourceMosaicAndFailuresStayTheirPieces) {
    brivanta::testing::TempDataDir dir;
    const image::BgraImage source = brivanta::testing::asymmetric_pattern(23, 17);
    const fs::path source_path = dir.path() / "x.png";
    image::testing::write_png_file(source_path, source);
    // Three columns and rows of 7, 7 and 3 pixels make nine pieces. The final 9 is the number the
    // export must present again.
    const auto plan = build_split_plan(source, Weights{{1, 2, 1}}, PieceSize{7}, kToolWindowLimits, 9);
    ASSERT_TRUE(plan);
    const auto output = prepare_split_output(dir.path(), "x", {});
    ASSERT_TRUE(output);
    // A file already in the way of piece 2 must stay and only that piece fails.
    const fs::path taken = dir.path() / "x_r001_c002.png";
    // The blocking file is 1 × 1, so its width shows at the end whether it was overwritten.
    image::testing::write_png_file(taken, blank(1, 1));
    SplitProgress progress;
    const fs::path sources[] = {source_path};
    const auto exported = export_split_pieces(*plan, source, *output, 9, sources, {}, progress);
    ASSERT_TRUE(exported) << exported.error().message().en;
    ASSERT_EQ(exported->pieces.size(), 9u);
    // Done counts failed pieces as well as saved ones: 8 + 1 = 9.
    EXPECT_EQ(progress.done, 9u);
    EXPECT_EQ(progress.saved, 8u);
    EXPECT_EQ(progress.failed, 1u);

    // Each saved file is decoded and pasted back at its piece's position, and the blocked piece is
    // filled from the source. Equality with the source then shows that the pieces have the right
    // place and content.
    image::BgraImage mosaic = blank(23, 17);
    for (const SplitPieceResult& piece : exported->pieces) {
        if (piece.path == taken) {
            EXPECT_EQ(piece.outcome, SplitPieceOutcomeKind::Failed);
            for (std::uint32_t r = 0; r < piece.piece.height; ++r) {
                // Byte offset of row r of the piece within the 23-pixel-wide source, at four bytes
                // a pixel.
                const std::size_t at = ((std::size_t{piece.piece.y} + r) * 23 + piece.piece.x) * 4;
                std::copy_n(source.pixels.data() + at, piece.piece.width * 4, mosaic.pixels.data() + at);
            }
            continue;
        }
        ASSERT_EQ(piece.outcome, SplitPieceOutcomeKind::Saved) << piece.message.en;
        const auto decoded = image::decode_image_file_blocking(piece.path);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->pixels.width, piece.piece.width);
        for (std::uint32_t r = 0; r < piece.piece.height; ++r) {
            std::copy_n(decoded->pixels.pixels.data() + std::size_t{r} * piece.piece.width * 4, piece.piece.width * 4,
                        mosaic.pixels.data() + ((std::size_t{piece.piece.y} + r) * 23 + piece.piece.x) * 4);
        }
    }
    EXPECT_EQ(mosaic.pixels, source.pixels);
    EXPECT_EQ(image::decode_image_file_blocking(taken)->pixels.width, 1u);

    // The plan was built with 9, so 10 stands for a newer state of the source or options.
    EXPECT_EQ(message_of(export_split_pieces(*plan, source, *output, 10, sources, {}, progress)),
              "The source or options changed; wait for the current preview before saving");
    // Swapped sides have the same pixel count, so comparing totals would not notice the change.
    EXPECT_EQ(message_of(export_split_pieces(*plan, blank(17, 23), *output, 9, sources, {}, progress)),
              "Source dimensions changed; create a new split plan");
    core::CancelSource cancel;
    ASSERT_TRUE(cancel.cancel());
    // Cancelling is not an error of the export: it succeeds and marks each piece as cancelled. The
    // new name y keeps the files saved under x from getting in the way.
    const auto cancelled = export_split_pieces(*plan, source, *prepare_split_output(dir.path(), "y", {}), 9,
                                               sources, cancel, progress);
    ASSERT_TRUE(cancelled);
    for (const SplitPieceResult& piece : cancelled->pieces) EXPECT_EQ(piece.outcome, SplitPieceOutcomeKind::Cancelled);
}

}  // namespace
}  // namespace brivanta::tools
