/*
 * Feeds a LongStitcher windows of a synthetic page cut at known scroll offsets, so displacements,
 * viewports and composed pixels have exact expected values. A test starts the stitcher with a
 * first frame, passes later frames one by one to stitch_next_frame, and then looks at the result,
 * the state and the image composed from the document. A new frame is measured against the last one
 * the stitcher kept as its reference, so the order of the calls decides the outcome. Trimming is
 * tested directly on hand-made strips, without a stitcher.
 */
#include "long_clip/long_stitcher.hpp"

#include <gtest/gtest.h>

#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

using testing::ScrolledPage;

LongFrame solid_frame(std::uint32_t width, std::uint32_t height) {
    auto f = std::make_shared<image::BgraImage>();
    f->width = width;
    f->height = height;
    f->pixels.assign(static_cast<std::size_t>(width) * height * 4, 90);
    return f;
}

TEST(LongStitcherStart, RefusesFramesTooSmallOrWithTooWideBands) {
    struct Case {
        std::uint32_t width, height;
        bool horizontal;
        std::optional<std::uint32_t> leading, trailing;
        bool accepted;
    };
    // A frame needs 32 pixels across the scroll and 64 along it, and the horizontal cases swap the
    // two. The bands are taken off the length first: with 10 + 10, a height of 83 leaves 63 and is
    // refused, while 84 leaves 64.
    const Case cases[] = {
        {32, 64, false, {}, {}, true},   {32, 63, false, {}, {}, false}, {31, 64, false, {}, {}, false},
        {64, 32, true, {}, {}, true},    {63, 32, true, {}, {}, false},  {64, 31, true, {}, {}, false},
        {32, 83, false, 10, 10, false},  {32, 84, false, 10, 10, true},
    };
    for (const Case& c : cases) {
        const auto stitcher =
            LongStitcher::start(solid_frame(c.width, c.height), {c.leading, c.trailing, c.horizontal, false});
        EXPECT_EQ(stitcher.has_value(), c.accepted) << c.width << "x" << c.height;
    }
    auto broken = std::make_shared<image::BgraImage>(*solid_frame(40, 70));
    broken->pixels.pop_back();
    const auto refused = LongStitcher::start(broken, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en,
              "Invalid capture frame size or pixel length, or over 32 megapixels / 65535 px per side");
}

TEST(LongStitcherStart, DocumentIsTheFirstFrame) {
    const auto page = ScrolledPage::make(120, 500);
    const auto stitcher = LongStitcher::start(page.frame(0, 200), {});
    ASSERT_TRUE(stitcher);
    const LongDocument doc = stitcher->document();
    ASSERT_EQ(doc.strips.size(), 1u);
    EXPECT_EQ(doc.viewport, (image::PixelRect{0, 0, 120, 200}));
    EXPECT_EQ(doc.width, 120u);
    EXPECT_EQ(doc.height, 200u);
}

// The composed document must equal the page's first `rows` rows, byte for byte.
void expect_page_rows(const LongStitcher& stitcher, const ScrolledPage& page, std::uint32_t rows) {
    const auto image = compose_long_image(stitcher.document());
    // These ASSERTs leave only this helper, and the calling test goes on. The size is settled
    // first; `rows` must not exceed the page's height, or the end iterator below would lie past
    // its pixels.
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, page.width);
    ASSERT_EQ(image->height, rows);
    const std::size_t bytes = static_cast<std::size_t>(rows) * page.width * 4;
    EXPECT_TRUE(std::equal(image->pixels.begin(), image->pixels.end(), page.pixels.begin(),
                           page.pixels.begin() + static_cast<std::ptrdiff_t>(bytes)));
}

TEST(LongStitcherSteps, ScrollsOfKnownOffsetsRebuildThePage) {
    // Uneven steps, some landing the seam in the blank runs, one repeated frame.
    const std::uint32_t steps[] = {100, 37, 0, 120, 45, 150, 61, 200, 33};
    const auto page = ScrolledPage::make(160, 2000);
    const std::uint32_t area = 300;
    auto stitcher = LongStitcher::start(page.frame(0, area), {});
    ASSERT_TRUE(stitcher);
    std::uint32_t top = 0;
    for (const std::uint32_t step : steps) {
        top += step;
        const auto result = stitcher->stitch_next_frame(page.frame(top, area));
        ASSERT_TRUE(result) << top;
        // An identical frame is answered without any quality figures, unlike a frame that changed
        // but did not move.
        if (step == 0) {
            EXPECT_EQ(result->outcome, StitchOutcome::Unchanged);
            EXPECT_FALSE(result->quality);
            continue;
        }
        EXPECT_EQ(result->outcome, StitchOutcome::Added) << top << ": " << (result->note ? result->note->en : "");
        EXPECT_EQ(result->displacement, static_cast<std::int32_t>(step));
        EXPECT_EQ(result->added, step);
        EXPECT_EQ(result->viewport, (image::PixelRect{0, top, 160, area}));
    }
    EXPECT_EQ(stitcher->document_height(), top + area);
    expect_page_rows(*stitcher, page, top + area);
}

TEST(LongStitcherSteps, ScrollingBackMovesTheViewportThenPutsLinesInFront) {
    const auto page = ScrolledPage::make(128, 1500);
    auto stitcher = LongStitcher::start(page.frame(100, 600), {});
    ASSERT_TRUE(stitcher);
    auto down = stitcher->stitch_next_frame(page.frame(200, 600));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->outcome, StitchOutcome::Added);
    // The document now covers page rows 100 to 799, 700 in all, and the viewport begins 100 rows
    // into it.
    EXPECT_EQ(stitcher->state().extent, 700u);
    EXPECT_EQ(stitcher->state().viewport_start, 100u);

    auto up = stitcher->stitch_next_frame(page.frame(150, 600));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->outcome, StitchOutcome::ViewportOnly);
    EXPECT_EQ(up->displacement, -50);
    EXPECT_EQ(stitcher->state().viewport_start, 50u);
    EXPECT_EQ(stitcher->state().extent, 700u);
    // The history reverses direction: only the new sample remains.
    ASSERT_EQ(stitcher->state().motion_history.size(), 1u);
    EXPECT_EQ(stitcher->state().motion_history[0].displacement, -50);

    // Past the first frame's top: 100 new lines go in front and every old strip moves down.
    const auto origins_before = stitcher->state().frame_origins;
    auto above = stitcher->stitch_next_frame(page.frame(0, 600));
    ASSERT_TRUE(above);
    EXPECT_EQ(above->outcome, StitchOutcome::Added);
    // 150 rows up from viewport start 50 would be -100, so 100 rows go in front and the start
    // becomes 0 again.
    EXPECT_EQ(above->added, 100u);
    EXPECT_EQ(stitcher->state().viewport_start, 0u);
    ASSERT_EQ(stitcher->state().frame_origins.size(), origins_before.size() + 1);
    for (std::size_t i = 0; i < origins_before.size(); ++i)
        EXPECT_EQ(stitcher->state().frame_origins[i + 1], origins_before[i] + 100);
    expect_page_rows(*stitcher, page, 800);

    // One step undoes; the second finds nothing.
    EXPECT_TRUE(stitcher->undo());
    EXPECT_EQ(stitcher->state().extent, 700u);
    EXPECT_EQ(stitcher->document_height(), 700u);
    // The frame at page row 200 added lines too, but its step can no longer be undone.
    EXPECT_FALSE(stitcher->undo());
}

TEST(LongStitcherSteps, SidewaysPageStitchesAlongColumns) {
    const auto page = ScrolledPage::make(90, 1200);
    auto stitcher = LongStitcher::start(page.sideways_frame(0, 260), {std::nullopt, std::nullopt, true, false});
    ASSERT_TRUE(stitcher);
    std::uint32_t left = 0;
    for (const std::uint32_t step : {70u, 110u, 25u, 90u}) {
        left += step;
        const auto result = stitcher->stitch_next_frame(page.sideways_frame(left, 260));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, StitchOutcome::Added);
        EXPECT_EQ(result->displacement, static_cast<std::int32_t>(step));
    }
    const auto image = compose_long_image(stitcher->document());
    ASSERT_TRUE(image);
    // The steps add up to 295, so the image is 555 columns wide and the page's width of 90 becomes
    // its height.
    ASSERT_EQ(image->width, left + 260);
    ASSERT_EQ(image->height, 90u);
    const auto expected = page.sideways_frame(0, left + 260);
    EXPECT_EQ(image->pixels, expected->pixels);
}

TEST(LongStitcherSteps, RefusesAnotherSizeAndUnrelatedContent) {
    const auto page = ScrolledPage::make(128, 1500);
    // Page pixels depend only on their row and column, so this page begins with the same rows as
    // the other. Its window at 2100 lies beyond the 1500 rows of `page`, so the two windows show
    // different rows.
    const auto other = ScrolledPage::make(128, 3000);
    auto stitcher = LongStitcher::start(page.frame(0, 400), {});
    ASSERT_TRUE(stitcher);
    // A changed size is an error result, while content that does not match comes back as a normal
    // result with outcome Rejected.
    const auto resized = stitcher->stitch_next_frame(page.frame(0, 401));
    ASSERT_FALSE(resized);
    EXPECT_EQ(resized.error().message().en, "The capture size changed; start the long capture again");

    // A page with nothing in common: refused, and the reference frame stays the last good one.
    const auto unrelated = stitcher->stitch_next_frame(other.frame(2100, 400));
    ASSERT_TRUE(unrelated);
    EXPECT_EQ(unrelated->outcome, StitchOutcome::Rejected);
    ASSERT_TRUE(unrelated->note);
    EXPECT_TRUE(unrelated->note->en.starts_with("Seam not reliable"));
    EXPECT_EQ(stitcher->state().accepted_frames, 0u);
    const auto next = stitcher->stitch_next_frame(page.frame(80, 400));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->outcome, StitchOutcome::Added);
    // 80 is counted from the frame at row 0, which shows that the refused one did not become the
    // reference.
    EXPECT_EQ(next->displacement, 80);
}

TEST(LongStitcherSteps, ChangedPixelsWithoutMotionOnlyReplaceTheReference) {
    const auto page = ScrolledPage::make(128, 800);
    auto stitcher = LongStitcher::start(page.frame(0, 300), {});
    ASSERT_TRUE(stitcher);
    auto caret = std::make_shared<image::BgraImage>(*page.frame(0, 300));
    for (std::uint32_t y = 40; y < 52; ++y) caret->pixels[(static_cast<std::size_t>(y) * 128 + 30) * 4] ^= 0xff;
    const auto result = stitcher->stitch_next_frame(caret);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, StitchOutcome::Unchanged);
    EXPECT_TRUE(result->quality);
    // Compares pointers: the stitcher holds this very frame.
    EXPECT_EQ(stitcher->state().last_frame, caret);
    EXPECT_EQ(stitcher->state().accepted_frames, 0u);
    EXPECT_FALSE(stitcher->undo());
}

TEST(LongStitcherTrim, CutStripsBecomeCompactCopies) {
    const auto page = ScrolledPage::make(40, 300);
    const LongFrame whole = page.frame(0, 180);
    const std::vector<LongStrip> strips = {{whole, {0, 0, 40, 100}, 0, 0}, {whole, {0, 100, 40, 80}, 0, 100}};
    // Document rows 50 to 149 are kept. The first strip gives its rows 50 to 99, now at 0, and the
    // second its first 50, now at 50; the shared frame's origin moves from 0 to -50.
    const auto trimmed = trim_long_strips(strips, {0, 0}, 50, 150, false);
    ASSERT_EQ(trimmed.strips.size(), 2u);
    EXPECT_EQ(trimmed.frame_origins, (std::vector<std::int64_t>{-50, -50}));
    const std::pair<std::int32_t, std::uint32_t> expected[] = {{0, 50}, {50, 50}};
    for (std::size_t i = 0; i < 2; ++i) {
        const LongStrip& s = trimmed.strips[i];
        EXPECT_EQ(s.dest_y, expected[i].first);
        EXPECT_EQ(s.source, (image::PixelRect{0, 0, 40, expected[i].second}));
        // The cut strips no longer hold the 180-row frame; each has its own 50 rows, 8,000 bytes
        // instead of 28,800.
        EXPECT_NE(s.frame, whole);
        EXPECT_EQ(s.frame->pixels, page.frame(50 + 50 * static_cast<std::uint32_t>(i), 50)->pixels);
    }
}

}  // namespace
}  // namespace brivanta::long_clip
