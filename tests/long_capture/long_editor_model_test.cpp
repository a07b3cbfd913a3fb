/*
 * Checks the free functions behind the long editor's arithmetic: image placement, zoom levels and
 * tiles, tile content keys, the rail, spans and crops, number text and window size. The tile
 * functions build on one another: the zoom picks a level, and a tile then covers 512 × 2^level
 * image pixels a side, which fixes both its rectangle and the range of tiles over an area. No
 * editor is built and the tests share no state, so their order does not matter.
 */
#include "long_capture/editor/long_editor_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace brivanta::long_capture {
namespace {

TEST(LongEditorModel, OriginCentresOrClampsWithinTheMargin) {
    struct Case {
        float origin, content;
        float expected;
    };
    // A canvas of 400 from 50, margin 28: a 200-long image is centred; a 1000-long one may lie
    // between 450 − 28 − 1000 = −578 and 78.
    const Case cases[] = {{-999, 200, 150}, {300, 200, 150}, {-300, 1000, -300}, {100, 1000, 78}, {-700, 1000, -578}, {0, 344, 78}};
    // Content of up to 400 − 2 × 28 = 344 is centred whatever origin is asked for: 50 + (400 −
    // 200) / 2 = 150. At exactly 344 centring and clamping agree on 78, so there is no jump
    // between them.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(clamp_or_centre_image_origin(c.origin, c.content, 50, 400, 28), c.expected) << c.origin << " " << c.content;
}

TEST(LongEditorModel, TileLevelsRectsAndRanges) {
    struct Level {
        float zoom;
        std::uint32_t level;
    };
    // A level halves the image once more, and the next one starts exactly at its power of two:
    // 0.26 is still level 1, 0.25 is 2. Zero and negative zooms fall back to level 0, and tiny
    // ones stop at 12.
    for (const Level& l : {Level{1.5f, 0}, Level{1, 0}, Level{0, 0}, Level{-2, 0}, Level{0.5f, 1}, Level{0.26f, 1},
                           Level{0.25f, 2}, Level{0.1f, 3}, Level{1.0f / 4096, 12}, Level{1e-9f, 12}})
        EXPECT_EQ(tile_level_for_zoom(l.zoom), l.level) << l.zoom;
    // Arguments are level, column, row, then the image size. Level 1 tiles span 1024, so column 1
    // is cut to 1500 − 1024 = 476, and column 2 would start at 2048, outside the image.
    EXPECT_EQ(tile_rect(1, 1, 0, 1500, 900), (image::PixelRect{1024, 0, 476, 900}));
    EXPECT_EQ(tile_rect(1, 2, 0, 1500, 900), std::nullopt);
    EXPECT_EQ(tile_rect(0, 2, 1, 1500, 900), (image::PixelRect{1024, 512, 476, 388}));
    // A partial pixel still counts, so a thin image keeps a size of at least 1: 3 / 4 gives 1, and
    // 1500 / 8 = 187.5 gives 188.
    EXPECT_EQ(level_image_size(2, 1500, 3), (std::pair<std::uint32_t, std::uint32_t>{375, 1}));
    EXPECT_EQ(level_image_size(3, 1500, 901), (std::pair<std::uint32_t, std::uint32_t>{188, 113}));
    // Ranges are columns then rows, with exclusive ends: x 1000 … 1099 touches columns 1 and 2,
    // hence 1, 3.
    EXPECT_EQ(tile_range_for_rect(0, {1000, 0, 100, 10}), (TileRange{1, 3, 0, 1}));
    EXPECT_EQ(tile_range_for_rect(1, {1023, 2048, 2, 1}), (TileRange{0, 2, 2, 3}));
}

TEST(LongEditorModel, ContentKeyFollowsOnlyTheStripsOverTheTile) {
    // Two equally empty images, so the key can tell them apart by identity but not by pixels.
    const auto frame = std::make_shared<const image::BgraImage>();
    const auto other = std::make_shared<const image::BgraImage>();
    // The strips meet at image row 600, so the top rectangle lies wholly in the first and the
    // bottom one (rows 612 … 1099) wholly in the second.
    std::vector<long_clip::LongStrip> strips{{frame, {0, 0, 100, 600}, 0, 0}, {frame, {0, 100, 100, 500}, 0, 600}};
    const image::PixelRect top{0, 0, 100, 512};
    const image::PixelRect bottom{0, 612, 100, 488};
    const std::uint64_t top_key = tile_content_key(strips, top);
    const std::uint64_t bottom_key = tile_content_key(strips, bottom);
    auto edited = strips;
    edited[1].source.y = 101;  // only the second strip moves
    EXPECT_EQ(tile_content_key(edited, top), top_key);
    EXPECT_NE(tile_content_key(edited, bottom), bottom_key);
    edited = strips;
    edited[0].frame = other;  // the same rectangle from another frame
    EXPECT_NE(tile_content_key(edited, top), top_key);
    // The same content one tile further: the placement relative to the rectangle counts.
    EXPECT_NE(tile_content_key(strips, {0, 1, 100, 512}), top_key);
}

TEST(LongEditorModel, RailMapsTheWholeCrossExtent) {
    // L 10,000, C 1,000, rail 60 across and 400 along, a view of 2,000 from 4,000.
    const RailMapping m = rail_mapping(10'000, 1'000, 400, 60, 4'000, 2'000);
    // The scale is 60 / 1,000, which makes the image 600 long on a 400 rail. Halfway through the
    // 8,000 scroll range, half of the 200 overflow is hidden. The indicator has 400 − 120 = 280 to
    // travel, so its rate is 280 / 8,000 = 0.035.
    EXPECT_FLOAT_EQ(m.rail_scale, 0.06f);
    EXPECT_FLOAT_EQ(m.indicator_length, 120);
    EXPECT_NEAR(m.content_offset, 100, 1e-3);
    EXPECT_NEAR(m.indicator_rate, 0.035, 1e-6);
    EXPECT_NEAR(m.indicator_position, 140, 1e-3);
    EXPECT_NEAR(rail_delta_to_image(m, 7).first, 200, 1e-2);
    // At the end of the scroll range the indicator ends at the rail's end.
    const RailMapping end = rail_mapping(10'000, 1'000, 400, 60, 9'000, 2'000);
    // A start of 9,000 is past the last valid one, 8,000, and has to be clamped; otherwise the sum
    // would be 435.
    EXPECT_NEAR(end.indicator_position + end.indicator_length, 400, 1e-3);
    // A short image fits whole: no content offset, the rate is the scale, the rail never enlarges.
    const RailMapping fits = rail_mapping(300, 20, 400, 60, 50, 100);
    EXPECT_FLOAT_EQ(fits.rail_scale, 1);
    EXPECT_FLOAT_EQ(fits.content_offset, 0);
    EXPECT_FLOAT_EQ(fits.indicator_rate, 1);
    EXPECT_FLOAT_EQ(fits.indicator_position, 50);
}

TEST(LongEditorModel, SpansCropsAndThousands) {
    using Span = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    struct SpanCase {
        float a, b;
        std::uint32_t limit;
        Span span;
    };
    // Positions are rounded, ordered and clamped to the limit. 5.2 and 5.4 both round to 5, and an
    // empty span is reported as none, as is NaN.
    for (const SpanCase& c : {SpanCase{10.4f, 3.6f, 100, Span{{4, 10}}}, SpanCase{5.2f, 5.4f, 100, std::nullopt},
                              SpanCase{-20, 30, 25, Span{{0, 25}}}, SpanCase{NAN, 30, 100, std::nullopt},
                              SpanCase{2, 1e12f, 100, Span{{2, 100}}}})
        EXPECT_EQ(span_from_positions(c.a, c.b, c.limit), c.span) << c.a << " " << c.b;
    struct CropCase {
        ImageEdge edge;
        float amount;
        image::PixelRect kept;
    };
    // The amount is the dragged edge's position from the image's left or top, not the size
    // removed: bottom 0 leaves one row, bottom 80 leaves all 50. At least one row or column is
    // kept.
    for (const CropCase& c : {CropCase{ImageEdge::left, 120, {99, 0, 1, 50}}, CropCase{ImageEdge::left, 30.4f, {30, 0, 70, 50}},
                              CropCase{ImageEdge::top, 12.6f, {0, 13, 100, 37}}, CropCase{ImageEdge::top, -5, {0, 0, 100, 50}},
                              CropCase{ImageEdge::bottom, 0, {0, 0, 100, 1}}, CropCase{ImageEdge::bottom, 80, {0, 0, 100, 50}},
                              CropCase{ImageEdge::right, 60.6f, {0, 0, 61, 50}}})
        EXPECT_EQ(crop_rect_from_edge(100, 50, c.edge, c.amount), c.kept) << static_cast<int>(c.edge) << " " << c.amount;
    struct Thousands {
        std::uint64_t value;
        const char* text;
    };
    for (const Thousands& t : {Thousands{0, "0"}, Thousands{999, "999"}, Thousands{1000, "1,000"}, Thousands{65535, "65,535"},
                               Thousands{4294967295u, "4,294,967,295"}})
        EXPECT_EQ(format_thousands(t.value), t.text);
}

TEST(LongEditorModel, WindowSizeFollowsTheDocumentWithinTheDisplay) {
    const auto doc = [](std::uint32_t w, std::uint32_t h, bool horizontal) {
        return long_clip::LongDocument{{}, {}, w, h, horizontal};
    };
    const std::pair<float, float> hd{1920, 1080};
    struct Case {
        long_clip::LongDocument document;
        std::optional<std::pair<float, float>> display;
        float scale;
        float width, height;
    };
    // The long side takes 0.86 of the display: 1080 × 0.86 = 928.8. The other side is the image
    // plus fixed surroundings, 184 across or 264 down (800 + 184 = 984, 300 + 264 = 564), capped
    // at the same share.
    const Case cases[] = {
        {doc(800, 20'000, false), hd, 1, 984, 928.8f},
        {doc(2000, 20'000, false), hd, 1, 1651.2f, 928.8f},
        {doc(1600, 20'000, false), hd, 2, 984, 928.8f},     // 1600 device pixels are 800 logical
        {doc(100, 900, false), hd, 1, 860, 928.8f},          // never narrower than 860
        {doc(20'000, 300, true), hd, 1, 1651.2f, 564},
        {doc(20'000, 10, true), hd, 1, 1651.2f, 520},         // never lower than 520
        {doc(800, 20'000, false), std::nullopt, 1, 984, 774}, // no display: 1440 × 900
    };
    for (const Case& c : cases) {
        const auto [w, h] = long_editor_window_size(c.document, c.display, c.scale);
        EXPECT_NEAR(w, c.width, 1e-3) << c.document.width << "×" << c.document.height;
        EXPECT_NEAR(h, c.height, 1e-3) << c.document.width << "×" << c.document.height;
    }
}

}  // namespace
}  // namespace brivanta::long_capture
