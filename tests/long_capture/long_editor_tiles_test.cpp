#include "long_capture/editor/long_editor_tiles.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace brivanta::long_capture {
namespace {

// A 2000 × 20,000 document of one strip; at zoom 1 in a 1000 × 800 window (a canvas of
// 872 × 720 from y 48) the view shows image rows 0 … 692 of columns 564 … 1436.
struct Fixture {
    long_clip::LongFrame frame = std::make_shared<const image::BgraImage>();
    LongEditor editor{long_clip::LongDocument{{{frame, {0, 0, 2000, 20'000}, 0, 0}}, {}, 2000, 20'000, false}};
    Fixture() {
        editor.lay_out(1000, 800, 1);
        editor.run(LongEditorCommand::actual_size);
        editor.key_down({"home", "", {}, false});
    }
};

ui::RenderImage picture() {
    image::BgraImage one;
    one.width = one.height = 1;
    one.pixels = {1, 2, 3, 255};
    return ui::RenderImage::from_image(std::move(one));
}

TEST(LongEditorTiles, CollectsNearestFirst) {
    const long_clip::LongDocument doc{{}, {}, 1500, 1100, false};
    std::vector<TileEntry> out;
    collect_long_editor_tiles(doc, 0, {0, 0, 1500, 1100}, {1400, 1000}, out);
    ASSERT_EQ(out.size(), 9u);  // 3 columns × 3 rows, the last ones cut to the image
    EXPECT_EQ(out.front().rect, (image::PixelRect{1024, 1024, 476, 76}));
    EXPECT_EQ(out.back().rect, (image::PixelRect{0, 0, 512, 512}));
    // Equal distances keep rows-then-columns order: the tiles (1, 0) and (0, 1) from (512, 512).
    out.clear();
    collect_long_editor_tiles(doc, 0, {0, 0, 1024, 1024}, {512, 512}, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].id.column, 0);
    EXPECT_EQ(out[0].id.row, 0);
    EXPECT_EQ(out[1].id.column, 1);
    EXPECT_EQ(out[1].id.row, 0);
}

TEST(LongEditorTiles, AtMostFourRendersAndFailuresWaitForAnEdit) {
    Fixture f;
    LongEditorTiles tiles;
    const auto first = tiles.schedule(f.editor);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(tiles.in_flight_count(), 4u);
    // The visible tiles nearest the view's centre (1000, 346) go first: column 1 and 2 of row 0.
    EXPECT_EQ(first[0].id.row, 0);
    EXPECT_TRUE(tiles.schedule(f.editor).empty());  // four still running
    tiles.rendered(first[0].id, picture());
    tiles.failed(first[1].id);
    const auto next = tiles.schedule(f.editor);
    ASSERT_EQ(next.size(), 2u);
    for (const TileEntry& e : next) EXPECT_NE(e.id, first[1].id);  // the failed one is not asked again
    // An edit forgets the failure (its content key stays the same, as its strips did not change).
    for (const TileEntry& e : next) tiles.rendered(e.id, picture());
    tiles.rendered(first[2].id, picture());
    tiles.rendered(first[3].id, picture());
    tiles.after_edit(std::nullopt, false);
    const auto again = tiles.schedule(f.editor);
    EXPECT_NE(std::ranges::find_if(again, [&](const TileEntry& e) { return e.id == first[1].id; }), again.end());
}

TEST(LongEditorTiles, EvictsTheLeastRecentlyUsedBeyondTheBudget) {
    Fixture f;
    LongEditorTiles tiles;
    (void)tiles.schedule(f.editor);
    const auto fake = [](int n) { return TileId{0xABCDu, 3, n, 0}; };
    for (int i = 0; i < 30; ++i) tiles.rendered(fake(i), picture());
    (void)tiles.schedule(f.editor);
    for (int i = 30; i < 60; ++i) tiles.rendered(fake(i), picture());
    (void)tiles.schedule(f.editor);
    // Fewer than 40 tiles are wanted: 48 stay, the 12 that went are of the older batch.
    EXPECT_EQ(tiles.cached_count(), 48u);
    int old_kept = 0;
    for (int i = 0; i < 30; ++i) old_kept += tiles.is_cached(fake(i)) ? 1 : 0;
    EXPECT_EQ(old_kept, 18);
    for (int i = 30; i < 60; ++i) EXPECT_TRUE(tiles.is_cached(fake(i))) << i;
    EXPECT_EQ(tiles.take_retired().size(), 12u);
}

TEST(LongEditorTiles, MissingTilesShowACachedAncestorOnce) {
    Fixture f;
    LongEditorTiles tiles;
    (void)tiles.schedule(f.editor);
    const auto& doc = *f.editor.snapshot();
    // The level-2 tile over the top-left 2048 × 2048 stands in for the visible level-0 tiles.
    const auto rect = *tile_rect(2, 0, 0, doc.width, doc.height);
    tiles.rendered({tile_content_key(doc.strips, rect), 2, 0, 0}, picture());
    const TilePaint paint = tiles.paint(doc, tiles.canvas_tiles(), tiles.canvas_transform());
    EXPECT_TRUE(paint.upper.empty());
    ASSERT_EQ(paint.lower.size(), 1u);
    // Drawn where the image's top-left 2000 × 2000 lies on screen (the tile is cut to the image).
    EXPECT_EQ(paint.lower[0].second, (core::Rect<std::int64_t>{-564, 76, 2000, 2048}));
}

TEST(LongEditorTiles, BandRemovalReplacesTheOldTilesOnBothSides) {
    Fixture f;
    LongEditorTiles tiles;
    for (int round = 0; round < 3; ++round)
        for (const TileEntry& e : tiles.schedule(f.editor)) tiles.rendered(e.id, picture());
    (void)tiles.schedule(f.editor);
    ASSERT_FALSE(tiles.canvas_tiles().empty());
    // Rows 100 … 300 go: the row-0 tiles (rows 0 … 512) split into rows 0 … 100 in place and
    // rows 300 … 512 moved up by 200.
    tiles.after_edit(LongEdit{std::pair<std::uint32_t, std::uint32_t>{100, 300}}, false);
    std::vector<StaleTile> first_column;
    for (const StaleTile& s : tiles.stale())
        if (s.tile.x == 512) first_column.push_back(s);
    ASSERT_EQ(first_column.size(), 3u);  // two pieces of row 0, one of row 1
    EXPECT_EQ(first_column[0].tile, (core::RectF{512, 0, 512, 512}));
    EXPECT_EQ(first_column[0].visible, (core::RectF{512, 0, 512, 100}));
    EXPECT_EQ(first_column[1].tile, (core::RectF{512, -200, 512, 512}));
    EXPECT_EQ(first_column[1].visible, (core::RectF{512, 100, 512, 212}));
    EXPECT_EQ(first_column[2].tile, (core::RectF{512, 312, 512, 512}));
    // A crop keeps the part inside, moved by the crop's corner.
    tiles.after_edit(LongEdit{image::PixelRect{600, 50, 1000, 5000}}, false);
    for (const StaleTile& s : tiles.stale()) EXPECT_GE(s.visible.x, 0) << s.tile.x;
    ASSERT_FALSE(tiles.stale().empty());
    EXPECT_EQ(tiles.stale().front().tile, (core::RectF{-88, -50, 512, 512}));
    EXPECT_EQ(tiles.stale().front().visible, (core::RectF{0, 0, 424, 462}));
}

}  // namespace
}  // namespace brivanta::long_capture
