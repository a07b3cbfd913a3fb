/*
 * Checks the edit history of a stitched long document: deleting a band, cropping, undo, redo and
 * restoring the original. Edits rewrite the strip list, shifting source rectangles and
 * destinations, and the earlier state goes onto the undo list. The tests follow page rows through
 * several edits and compare the composed pixels with the page, so a wrong offset in a strip cannot
 * hide behind a correct size. They also fix what counts as no change and how far the history may
 * grow.
 */
#include "long_clip/long_edit_history.hpp"

#include <gtest/gtest.h>

#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

using testing::ScrolledPage;

// A 60 × 500 page stitched from two frames that overlap on screen: rows 0..199 from the first,
// rows 200..499 from the second (which begins at page row 150).
struct TwoFrameDocument {
    // The members are initialised in this order, and the document is built from the page and both
    // frames, so it has to stay last.
    ScrolledPage page = ScrolledPage::make(60, 500);
    LongFrame first = page.frame(0, 200);
    LongFrame second = page.frame(150, 350);
    // The second strip starts at row 50 of its frame: the frame begins at page row 150, and its
    // first 50 rows repeat what the first strip already shows up to 200. The viewport covers rows
    // 150..500.
    LongDocument document{{{first, {0, 0, 60, 200}, 0, 0}, {second, {0, 50, 60, 300}, 0, 200}}, {0, 150, 60, 350}, 60, 500, false};
};

// The composed state's rows against the page rows the test names, each column range given.
void expect_rows(const LongDocument& state, const ScrolledPage& page, const std::vector<std::uint32_t>& rows,
                 std::uint32_t first_column) {
    const auto image = compose_long_image(state);
    ASSERT_TRUE(image);
    // This also guards the loop, which indexes rows by image row. A failed ASSERT leaves only this
    // helper; the calling test carries on.
    ASSERT_EQ(image->height, rows.size());
    for (std::uint32_t y = 0; y < image->height; ++y) {
        const auto from = page.pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{rows[y]} * page.width + first_column) * 4);
        ASSERT_TRUE(std::equal(from, from + std::ptrdiff_t{image->width} * 4,
                               image->pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * image->width * 4)))
            << "row " << y;
    }
}

// Ranges are half-open and joined in the order given, so {0, 180}, {260, 500} lists 420 page rows
// with the gap left out.
std::vector<std::uint32_t> rows_of(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges) {
    std::vector<std::uint32_t> rows;
    for (auto [from, to] : ranges)
        for (std::uint32_t r = from; r < to; ++r) rows.push_back(r);
    return rows;
}

TEST(LongEditHistory, DeleteAndCropKeepExactlyTheNamedPixels) {
    TwoFrameDocument fixture;
    auto edit = new_long_edit_document(fixture.document);
    // A band across the two strips' boundary: rows 180..260 go.
    ASSERT_TRUE(delete_long_document_range(edit, 180, 260).value());
    EXPECT_EQ(edit.current.height, 420u);
    ASSERT_EQ(edit.current.strips.size(), 2u);
    // The band takes 20 rows off the first strip and 60 off the second, whose source moves from 50
    // to 110 and shrinks from 300 rows to 240.
    EXPECT_EQ(edit.current.strips[1].source, (image::PixelRect{0, 110, 60, 240}));  // page row 260 = frame row 110
    EXPECT_EQ(edit.current.strips[1].dest_y, 180);
    expect_rows(edit.current, fixture.page, rows_of({{0, 180}, {260, 500}}), 0);
    // The viewport 150..500 maps to 150..180 (its start before the band) and 180..420.
    EXPECT_EQ(edit.current.viewport, (image::PixelRect{0, 150, 60, 270}));
    // Then a crop of columns 7..50 and rows 100..400 of that state.
    ASSERT_TRUE(crop_long_document(edit, {7, 100, 43, 300}).value());
    EXPECT_EQ(edit.current.width, 43u);
    // Crop coordinates refer to the edited state, not the page. State row 180 is page row 260, so
    // state rows 100..400 are page rows 100..180 and 260..480, 80 + 220 = 300 in all.
    expect_rows(edit.current, fixture.page, rows_of({{100, 180}, {260, 480}}), 7);
    // Undo twice reaches the original; redo brings the band removal back.
    ASSERT_TRUE(undo_long_document_edit(edit));
    ASSERT_TRUE(undo_long_document_edit(edit));
    // At the oldest state undo reports false and changes nothing, which the comparison on the next
    // line relies on.
    EXPECT_FALSE(undo_long_document_edit(edit));
    EXPECT_TRUE(same_long_state(edit.current, fixture.document));
    ASSERT_TRUE(redo_long_document_edit(edit));
    EXPECT_EQ(edit.current.height, 420u);
    // A new edit after an undo empties the redo list; restoring records the original, undoably.
    ASSERT_TRUE(delete_long_document_range(edit, 0, 10).value());
    EXPECT_TRUE(edit.redo.empty());
    // Restoring is an ordinary history step: undoing it returns to the 410 rows left by the last
    // deletion (420 - 10). Repeating it at the original state records nothing.
    ASSERT_TRUE(restore_original_long_document(edit));
    EXPECT_TRUE(same_long_state(edit.current, fixture.document));
    EXPECT_FALSE(restore_original_long_document(edit));
    ASSERT_TRUE(undo_long_document_edit(edit));
    EXPECT_EQ(edit.current.height, 410u);
}

TEST(LongEditHistory, SidewaysDeleteMovesColumns) {
    const auto page = ScrolledPage::make(30, 200);
    LongDocument doc{{{page.sideways_frame(0, 200), {0, 0, 200, 30}, 0, 0}}, {150, 0, 50, 30}, 200, 30, true};
    auto edit = new_long_edit_document(doc);
    // The band lies inside the only strip, so that strip is split in two: columns 0..20 stay, and
    // 70..200 move to column 20 with their source starting at 70.
    ASSERT_TRUE(delete_long_document_range(edit, 20, 70).value());
    EXPECT_EQ(edit.current.width, 150u);
    ASSERT_EQ(edit.current.strips.size(), 2u);
    EXPECT_EQ(edit.current.strips[1].source, (image::PixelRect{70, 0, 130, 30}));
    EXPECT_EQ(edit.current.strips[1].dest_x, 20);
    // The viewport lies wholly after the band, so it moves left by the 50 deleted columns and
    // keeps its size.
    EXPECT_EQ(edit.current.viewport, (image::PixelRect{100, 0, 50, 30}));
    const auto image = compose_long_image(edit.current);
    const auto expected = page.sideways_frame(70, 130);
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 20; x < 150; x += 13) {
            const auto at = (std::size_t{y} * 150 + x) * 4;
            // The expected frame is 130 columns wide and starts at page column 70, hence its own
            // stride and the shift by 20; the check covers the part that moved.
            const auto from = (std::size_t{y} * 130 + (x - 20)) * 4;
            ASSERT_TRUE(std::equal(image->pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                   image->pixels.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                   expected->pixels.begin() + static_cast<std::ptrdiff_t>(from)))
                << x << "," << y;
        }
}

TEST(LongEditHistory, RefusalsAndNoChanges) {
    TwoFrameDocument fixture;
    auto edit = new_long_edit_document(fixture.document);
    struct Case {
        const char* what;
        std::function<core::Result<bool>(LongEditDocument&)> edit;
        const char* zh;  // empty: no change
    };
    // The crop past the edge ends at column 10 + 51 = 61 of 60. An empty band is no change, yet an
    // empty crop is an error, since it would leave no image at all.
    const Case cases[] = {
        {"an empty crop", [](LongEditDocument& e) { return crop_long_document(e, {0, 0, 0, 10}); }, "裁剪范围必须在长图内且非空"},
        {"a crop past the edge", [](LongEditDocument& e) { return crop_long_document(e, {10, 0, 51, 10}); }, "裁剪范围必须在长图内且非空"},
        {"deleting everything", [](LongEditDocument& e) { return delete_long_document_range(e, 0, 500); }, "删除范围越界或会删除整张图片"},
        {"a reversed band", [](LongEditDocument& e) { return delete_long_document_range(e, 30, 20); }, "删除范围越界或会删除整张图片"},
        {"a band past the end", [](LongEditDocument& e) { return delete_long_document_range(e, 30, 501); }, "删除范围越界或会删除整张图片"},
        {"an empty band", [](LongEditDocument& e) { return delete_long_document_range(e, 40, 40); }, ""},
        {"cropping to the whole", [](LongEditDocument& e) { return crop_long_document(e, {0, 0, 60, 500}); }, ""},
    };
    for (const Case& c : cases) {
        const auto result = c.edit(edit);
        if (*c.zh) {
            ASSERT_FALSE(result) << c.what;
            EXPECT_EQ(result.error().message().zh, c.zh) << c.what;
        } else {
            ASSERT_TRUE(result) << c.what;
            EXPECT_FALSE(*result) << c.what;
        }
        // Neither a refusal nor a no-change may leave an undo entry, or the next undo would appear
        // to do nothing. It also lets the cases share one document.
        EXPECT_TRUE(edit.undo.empty()) << c.what;
        EXPECT_TRUE(same_long_state(edit.current, fixture.document)) << c.what;
    }
    // A state that differs only in its viewport is the same state: it neither records nor clears redo.
    ASSERT_TRUE(delete_long_document_range(edit, 0, 5).value());
    ASSERT_TRUE(undo_long_document_edit(edit));
    // One undo has put an entry on the redo list; pushing a state with just a different viewport
    // must leave that entry there.
    LongDocument moved = edit.current;
    moved.viewport = {0, 0, 1, 1};
    EXPECT_FALSE(push_long_document_history(edit, moved));
    EXPECT_EQ(edit.redo.size(), 1u);
}

TEST(LongEditHistory, HoldsAtMost128States) {
    TwoFrameDocument fixture;
    auto edit = new_long_edit_document(fixture.document);
    // Each round removes the current first row, so each state differs from the one before and is
    // recorded.
    for (int i = 0; i < 129; ++i) ASSERT_TRUE(delete_long_document_range(edit, 0, 1).value()) << i;
    EXPECT_EQ(edit.undo.size(), 128u);
    EXPECT_EQ(edit.current.height, 500u - 129u);
    // 129 edits would leave the states of 500 down to 372 rows to undo to. The limit of 128 drops
    // the oldest, so undo can go back no further than 499 rows.
    EXPECT_EQ(edit.undo.front().height, 499u);  // the very first state was dropped
    // The history is bounded by its cost in bytes as well as by the number of states, and both
    // limits have to hold after an edit.
    EXPECT_LE(long_history_cost(edit), kLongHistoryBytes);
}

}  // namespace
}  // namespace brivanta::long_clip
