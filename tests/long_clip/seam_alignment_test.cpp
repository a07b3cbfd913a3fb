/*
 * Aligns pairs of frames cut from one generated page, so the true displacement is known
 * beforehand: it is the next frame's top minus the previous one's. The grey bytes of both frames
 * go through align_frame_seam, and the seam it returns is then judged separately by
 * seam_alignment_is_reliable. A seam can therefore be found and correct, yet still not be relied
 * on. One workspace is reused across calls, so a result must not depend on what an earlier pair
 * left in it.
 */
#include "long_clip/seam_alignment.hpp"

#include <gtest/gtest.h>

#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

using testing::ScrolledPage;

// Both results are dereferenced unchecked, so top + rows has to stay within the page. The deepest
// cut here ends at row 740 of 1200.
std::vector<std::uint8_t> grey_rows(const ScrolledPage& page, std::uint32_t top, std::uint32_t rows) {
    return grey_lines_of(*page.frame(top, rows), false)->bytes;
}

TEST(SeamAlignment, FindsKnownDisplacementsBothWays) {
    const auto page = ScrolledPage::make(96, 1200);
    SeamWorkspace workspace;
    // Past 60 % of the area, the overlap alone no longer vouches for the seam: the motion of
    // earlier frames has to.
    struct Case {
        std::uint32_t previous_top, next_top;
        bool reliable;
    };
    // Moves of 60 and −57 are about a quarter of the 240 rows and count as reliable. Moves of 170
    // and −169 are about 70 %, and with no motion history passed in they are found exactly but not
    // relied on.
    for (const Case c : {Case{200, 260, true}, Case{200, 143, true}, Case{200, 370, false}, Case{500, 331, false}}) {
        const auto a = grey_rows(page, c.previous_top, 240);
        const auto b = grey_rows(page, c.next_top, 240);
        const auto seam = align_frame_seam({a, b, 96, 240}, {30, 0}, {}, workspace);
        ASSERT_TRUE(seam);
        const auto expected = static_cast<std::int32_t>(c.next_top) - static_cast<std::int32_t>(c.previous_top);
        EXPECT_EQ(seam->displacement, expected);
        EXPECT_EQ(seam->matched_ratio, 1.0);
        EXPECT_EQ(seam->min_row_error, 0.0f);
        EXPECT_EQ(seam_alignment_is_reliable(*seam, 8.0, 15.0f), c.reliable) << expected;
        // The seam lies inside the overlap, at the same content in both frames.
        EXPECT_EQ(seam->prev_seam_row - seam->new_seam_row, expected);
        // The overlap is half-open: start belongs to it, end does not.
        EXPECT_GE(seam->new_seam_row, static_cast<std::int32_t>(seam->new_rows.start));
        EXPECT_LT(seam->new_seam_row, static_cast<std::int32_t>(seam->new_rows.end));
    }
}

TEST(SeamAlignment, IdenticalUniformAndFullOverlapPairs) {
    const auto page = ScrolledPage::make(64, 400);
    SeamWorkspace workspace;
    const auto a = grey_rows(page, 0, 200);
    const auto same = align_frame_seam({a, a, 64, 200}, {30, 0}, {}, workspace);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->displacement, 0);
    EXPECT_EQ(same->matched_ratio, 1.0);
    EXPECT_FALSE(same->exact_continuation);

    // Every displacement matches a flat frame equally well, so 0 is only a default and the result
    // has to be flagged ambiguous.
    const std::vector<std::uint8_t> flat(64 * 200, 128);
    const auto uniform = align_frame_seam({flat, flat, 64, 200}, {30, 0}, {}, workspace);
    ASSERT_TRUE(uniform);
    EXPECT_EQ(uniform->displacement, 0);
    EXPECT_TRUE(uniform->ambiguous);
    EXPECT_FALSE(seam_alignment_is_reliable(*uniform, 8.0, 15.0f));

    // A minimum overlap equal to the height leaves 200 − 200 = 0 as the only possible
    // displacement, hence one candidate.
    const auto full = align_frame_seam({a, a, 64, 200}, {200, 0}, {}, workspace);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->displacement, 0);
    EXPECT_EQ(full->candidates_evaluated, 1u);

    // Marking yields a separate result. The perfect match ratio carried over from the pair does
    // not rescue it once it is ambiguous.
    const auto marked = mark_seam_alignment_ambiguous(*same, 2.5);
    EXPECT_TRUE(marked.ambiguous);
    EXPECT_FALSE(marked.unique);
    EXPECT_EQ(marked.runner_up_cost, 2.5);
    EXPECT_FALSE(seam_alignment_is_reliable(marked, 8.0, 15.0f));
}

TEST(SeamAlignment, RefusesInvalidSizes) {
    SeamWorkspace workspace;
    const std::vector<std::uint8_t> a(64 * 100, 1);
    const std::vector<std::uint8_t> shorter(64 * 99, 1);
    struct Case {
        std::uint32_t width, height, min_overlap;
        const std::vector<std::uint8_t>* next;
    };
    // In order: no width, no minimum overlap, an overlap one row more than the frame has, and a
    // next frame one row short of 64 × 100 bytes.
    for (const Case c : {Case{0, 100, 30, &a}, Case{64, 100, 0, &a}, Case{64, 100, 101, &a}, Case{64, 100, 30, &shorter}}) {
        const auto r = align_frame_seam({a, *c.next, c.width, c.height}, {c.min_overlap, 0}, {}, workspace);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message().zh, "灰度帧尺寸或最小重叠无效");
    }
}

}  // namespace
}  // namespace brivanta::long_clip
