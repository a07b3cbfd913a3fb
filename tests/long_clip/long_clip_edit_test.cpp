/*
 * Checks the clip edits on a plain LongClip, without an editor or history, and the image export
 * that follows from them. A clip stores what is removed along its long axis as a list of cuts,
 * plus one kept range across it; leading and trailing trims are simply cuts that touch the ends.
 * Edits normalise that list, and the kept ranges, output size and exported pixels are derived from
 * it. Ranges are half-open, and a refused edit must leave the clip as it was.
 */
#include "long_clip/clipped_export.hpp"
#include "long_clip/long_clip_edit.hpp"

#include <gtest/gtest.h>

#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

using testing::ScrolledPage;

// The three edits add up: the trim gives a leading cut 0..50, and keeping 100..700 widens it to
// 0..100 and adds 700..1000, while the band 300..420 survives inside.
TEST(LongClipEdit, CutTrimAndKeepExportExactlyTheKeptRows) {
    const auto page = ScrolledPage::make(90, 1000);
    const image::BgraImage original = *page.frame(0, 1000);
    auto clip = new_long_clip(90, 1000, false);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(add_long_clip_cut(*clip, 300, 420).value());                // a band
    ASSERT_TRUE(set_long_clip_trims(*clip, 50, 1000, 10, 80).value());      // the top and both sides
    ASSERT_TRUE(keep_long_clip_range(*clip, 100, 700).value());             // a selection
    EXPECT_EQ(clip->cuts, (std::vector<ClipCut>{{0, 100}, {300, 420}, {700, 1000}}));
    // The third number of a kept range is where it starts in the output: the second range begins
    // at 200 because the first contributes 300 - 100 rows. The total height is 200 + 280 = 480.
    EXPECT_EQ(long_clip_kept_ranges(*clip), (std::vector<KeptRange>{{100, 300, 0}, {420, 700, 200}}));
    const auto out = export_clipped_long_image(original, *clip);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 70u);
    ASSERT_EQ(out->height, 480u);
    // Row by row against the page itself: rows 100..299, then 420..699, columns 10..79.
    for (std::uint32_t y = 0; y < out->height; ++y) {
        const std::uint32_t source = y < 200 ? 100 + y : 420 + (y - 200);
        // Pixels are four bytes in tightly packed rows, so the offset is (source row × 90 + 10) ×
        // 4; the 10 skips the columns trimmed from the left.
        const auto from = page.pixels.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(source) * 90 + 10) * 4);
        ASSERT_TRUE(std::equal(from, from + 70 * 4, out->pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * 70 * 4)))
            << y;
    }
    // Giving the band back joins the two kept ranges.
    ASSERT_TRUE(restore_long_clip_cut(*clip, 1).value());
    // Without the cut at index 1 the clip keeps 100..700 in one piece, hence 600 rows; the side
    // trims still leave 70 columns.
    EXPECT_EQ(long_clip_output_size(*clip), (std::pair<std::uint32_t, std::uint32_t>{70, 600}));
}

TEST(LongClipEdit, RefusalsLeaveTheClipAlone) {
    auto clip = new_long_clip(50, 400, false).value();
    const LongClip before = clip;
    struct Case {
        const char* what;
        std::function<core::Result<bool>(LongClip&)> edit;
        const char* zh;
    };
    // Equal side trims of 30 and 30 leave no width and are refused, as is a cut that removes all
    // 400 rows. Restoring an index that does not exist is an error here, whereas
    // restore_long_clip_cut_at on an editor reports it as no change.
    const Case cases[] = {
        {"a reversed cut", [](LongClip& c) { return add_long_clip_cut(c, 30, 20); }, "剪辑范围必须在原图内且不能反向或为空"},
        {"a cut past the end", [](LongClip& c) { return add_long_clip_cut(c, 30, 401); }, "剪辑范围必须在原图内且不能反向或为空"},
        {"cutting everything", [](LongClip& c) { return add_long_clip_cut(c, 0, 400); }, "剪辑后必须至少保留一个像素"},
        {"an empty keep", [](LongClip& c) { return keep_long_clip_range(c, 80, 80); }, "仅保留的长图区间为空或超出原图"},
        {"a missing cut", [](LongClip& c) { return restore_long_clip_cut(c, 0); }, "找不到要调整的删除区间"},
        {"side trims crossing", [](LongClip& c) { return set_long_clip_trims(c, 0, 400, 30, 30); }, "剪辑范围必须在原图内且不能反向或为空"},
    };
    // The cases share one clip, which works because each refusal must leave it equal to the copy
    // taken before the loop.
    for (const Case& c : cases) {
        const auto result = c.edit(clip);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().message().zh, c.zh) << c.what;
        EXPECT_EQ(clip, before) << c.what;
    }
    EXPECT_FALSE(add_long_clip_cut(clip, 40, 40).value());  // an empty band changes nothing
    // Touching cuts merge into one.
    ASSERT_TRUE(add_long_clip_cut(clip, 10, 20).value());
    // The first cut ends at 20 and this one starts there; with half-open ranges no row lies
    // between them, so a single cut 10..35 remains.
    ASSERT_TRUE(add_long_clip_cut(clip, 20, 35).value());
    EXPECT_EQ(clip.cuts, (std::vector<ClipCut>{{10, 35}}));
}

// For a sideways clip the long axis is x: cuts remove columns and the cross range trims rows. The
// leading trim to 120 matches the cut already made, so 300 - 120 = 180 columns and 25 - 5 = 20
// rows remain.
TEST(LongClipEdit, SidewaysClipKeepsColumns) {
    const auto page = ScrolledPage::make(40, 300);
    const image::BgraImage original = *page.sideways_frame(0, 300);  // 300 wide, 40 high
    auto clip = new_long_clip(300, 40, true).value();
    ASSERT_TRUE(add_long_clip_cut(clip, 0, 120).value());
    ASSERT_TRUE(set_long_clip_trims(clip, 120, 300, 5, 25).value());
    const auto out = export_clipped_long_image(original, clip);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 180u);
    ASSERT_EQ(out->height, 20u);
    // Columns 120..299 of the sideways page, rows 5..24.
    const image::BgraImage columns = *page.sideways_frame(120, 180);
    // Takes the image by reference because the iterator it returns must outlive the call. For y
    // equal to the height it gives the end of the pixels, which the comparison of the last row
    // relies on.
    const auto row = [](const image::BgraImage& i, std::uint32_t y) {
        return i.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * i.width * 4);
    };
    for (std::uint32_t y = 0; y < 20; ++y) ASSERT_TRUE(std::equal(row(*out, y), row(*out, y + 1), row(columns, y + 5))) << y;
}

}  // namespace
}  // namespace brivanta::long_clip

namespace brivanta::long_clip {
namespace {

TEST(LongClipEdit, AdjustingACutMovesOrGivesItBack) {
    auto clip = new_long_clip(80, 1000, false).value();
    ASSERT_TRUE(apply_long_clip_cuts(clip, {{100, 200}, {400, 500}}, 0, 80).value());
    // Moving the second cut onto the first merges them; an empty range gives a cut back.
    struct Case {
        std::size_t index;
        std::uint32_t start, end;
        std::vector<ClipCut> cuts;
    };
    // Adjusting replaces the cut rather than extending it: moving 400..500 to 150..450 gives back
    // 450..500 and merges with 100..200 into 100..450. Moving the first cut to 600..700 places it
    // after the other one, so the list is sorted again.
    const Case cases[] = {
        {1, 150, 450, {{100, 450}}},
        {0, 600, 700, {{400, 500}, {600, 700}}},
        {0, 300, 300, {{400, 500}}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, since the indices refer to the original two cuts.
        LongClip edited = clip;
        ASSERT_TRUE(adjust_long_clip_cut(edited, c.index, c.start, c.end).value()) << c.index << " " << c.start;
        EXPECT_EQ(edited.cuts, c.cuts) << c.index << " " << c.start;
    }
    const LongClip before = clip;
    // Two cuts have indices 0 and 1. The range 0..10 is valid, so the refusal can come only from
    // the index.
    EXPECT_EQ(adjust_long_clip_cut(clip, 2, 0, 10).error().message().zh, "找不到要调整的删除区间");
    EXPECT_EQ(adjust_long_clip_cut(clip, 0, 300, 200).error().message().zh, "剪辑范围必须在原图内且不能反向或为空");
    EXPECT_EQ(adjust_long_clip_cut(clip, 0, 300, 1001).error().message().zh, "剪辑范围必须在原图内且不能反向或为空");
    EXPECT_EQ(clip, before);
}

TEST(LongClipEdit, TrimsRangesAndLimits) {
    auto clip = new_long_clip(1200, 80, true).value();  // sideways: along is x, 1200 long
    EXPECT_EQ(long_clip_trimmed_along_range(clip), (std::pair<std::uint32_t, std::uint32_t>{0, 1200}));
    ASSERT_TRUE(apply_long_clip_cuts(clip, {{0, 50}, {300, 400}, {900, 1200}}, 10, 70).value());
    // Only cuts that touch an end move the trimmed range: 0..50 and 900..1200 give 50..900, and
    // the interior cut 300..400 is ignored.
    EXPECT_EQ(long_clip_trimmed_along_range(clip), (std::pair<std::uint32_t, std::uint32_t>{50, 900}));
    EXPECT_EQ(long_clip_cross_range(clip), (std::pair<std::uint32_t, std::uint32_t>{10, 70}));
    // Trims 0 and the end leave only the interior cut; a leading trim to 350 swallows it.
    ASSERT_TRUE(set_long_clip_trims(clip, 0, 1200, 10, 70).value());
    EXPECT_EQ(clip.cuts, (std::vector<ClipCut>{{300, 400}}));
    ASSERT_TRUE(set_long_clip_trims(clip, 350, 1200, 10, 70).value());
    EXPECT_EQ(clip.cuts, (std::vector<ClipCut>{{0, 400}}));

    struct Limit {
        std::uint32_t along, across;
        bool over;
    };
    // Length and area are limited separately. 65,536 × 1 is refused for its side alone, 6,000 ×
    // 5,334 for its 32,004,000 pixels, while 5,334 × 5,999 passes with 31,998,666.
    for (const Limit& l : {Limit{65'535, 488, false}, Limit{65'536, 1, true}, Limit{6'000, 5'334, true}, Limit{5'334, 5'999, false}}) {
        const LongClip big{{}, 0, l.across, l.along, l.across, true};
        EXPECT_EQ(long_clip_over_output_limit(big), l.over) << l.along << "×" << l.across;
        EXPECT_EQ(static_cast<bool>(check_output_size_limit(big)), !l.over) << l.along << "×" << l.across;
    }
    EXPECT_TRUE(cut_overlaps_range({10, 20}, {19, 30}));
    // Touching is not overlapping here, although touching cuts do merge when they are added.
    EXPECT_FALSE(cut_overlaps_range({10, 20}, {20, 30}));
    std::vector<ClipCut> cuts{{1, 2}, {5, 9}};
    EXPECT_FALSE(remove_clip_cut_at(cuts, 2));
    EXPECT_TRUE(remove_clip_cut_at(cuts, 0));
    EXPECT_EQ(cuts, (std::vector<ClipCut>{{5, 9}}));
}

TEST(LongClipEdit, CrossTrimEdgeNeverEmptiesTheRange) {
    struct Case {
        std::uint32_t start, end;
        ClipEdge edge;
        std::uint32_t position;
        std::pair<std::uint32_t, std::uint32_t> moved;
    };
    // A moved edge stops one pixel short of the other: start 90 against end 60 becomes 59, and end
    // 3 against start 10 becomes 11. End 500 stops at the full size of 80. The ranges at 0 and
    // UINT32_MAX are already empty and stay as they are, because end - 1 or start + 1 would wrap
    // around there. An edge along the clip leaves the cross range untouched.
    const Case cases[] = {
        {10, 60, ClipEdge::cross_start, 25, {25, 60}},
        {10, 60, ClipEdge::cross_start, 90, {59, 60}},
        {0, 0, ClipEdge::cross_start, 5, {0, 0}},
        {10, 60, ClipEdge::cross_end, 40, {10, 40}},
        {10, 60, ClipEdge::cross_end, 3, {10, 11}},
        {10, 60, ClipEdge::cross_end, 500, {10, 80}},
        {UINT32_MAX, UINT32_MAX, ClipEdge::cross_end, 3, {UINT32_MAX, UINT32_MAX}},
        {10, 60, ClipEdge::lead, 30, {10, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(move_cross_trim_edge(c.start, c.end, c.edge, c.position, 80), c.moved)
            << c.start << ".." << c.end << " edge " << static_cast<int>(c.edge) << " to " << c.position;
}

}  // namespace
}  // namespace brivanta::long_clip
