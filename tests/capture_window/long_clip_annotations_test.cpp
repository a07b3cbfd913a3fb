/*
 * Checks that the small map of a long capture is redrawn after an annotation is added.
 * LongClipAnnotations watches the editor it was built with, so inserting an object there makes the
 * map stale; making and running a map job yields the picture and leaves the map fresh. A first job
 * with no objects gives the baseline for the marked one.
 */
#include "capture_window/long_clip_annotations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "annotation/editor/operations.hpp"
#include "annotation/object.hpp"
#include "support/pattern_image.hpp"

namespace brivanta::capture_window {
namespace {

const std::uint8_t* pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    // Rows are packed without padding, four bytes a pixel. The cast widens y before the
    // multiplication, so a tall image cannot wrap 32-bit arithmetic. In the 30-wide map, (15, 90)
    // starts at byte (90 * 30 + 15) * 4 = 10860.
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

// The map shows the long image at a tenth: a filled box over original (60, 600) … (240, 1200)
// covers map pixels 6 … 24 across and 60 … 120 down; everything else keeps the map's picture.
TEST(LongClipAnnotations, TheMapsPictureCarriesTheMarksAtItsScaleAndFollowsTheirChanges) {
    auto source = std::make_shared<const image::BgraImage>(::brivanta::testing::asymmetric_pattern(300, 2400));
    auto editor = annotation::new_annotation_editor({0, 0, 300, 2400}, annotation::EditorRect{0, 0, 300, 2400});
    LongClipAnnotations annotations(source, editor);
    const auto plain = std::make_shared<const image::BgraImage>(::brivanta::testing::asymmetric_pattern(30, 240));

    ASSERT_TRUE(annotations.map_stale());
    const auto unmarked = annotations.marked_map_job(plain)();
    ASSERT_TRUE(unmarked);
    EXPECT_EQ(unmarked->pixels, plain->pixels) << "no objects, the plain picture";
    EXPECT_FALSE(annotations.map_stale());

    annotation::AnnotationStyle style;
    style.color = 0x2080C0;
    style.filled = true;
    auto box = annotation::new_annotation_object(annotation::Tool::Rectangle, {60, 600}, style);
    box.points = {{60, 600}, {240, 1200}};
    (void)annotation::editor_insert_object(editor, std::move(box));
    ASSERT_TRUE(annotations.map_stale());
    const auto marked = annotations.marked_map_job(plain)();
    ASSERT_TRUE(marked) << marked.error().message().en;
    ASSERT_EQ(marked->width, 30u);
    ASSERT_EQ(marked->height, 240u);
    // The style's colour is 0xRRGGBB but pixels run blue, green, red, alpha, so 0x2080C0 reads
    // back as C0 80 20 and an opaque FF.
    const std::uint8_t fill[] = {0xC0, 0x80, 0x20, 0xFF};
    struct Probe {
        const char* where;
        std::uint32_t x, y;
        bool covered;
    };
    // The probes keep at least two pixels away from the box's edges, where scaling may blend
    // colours: (8, 62) lies two inside the corner at (6, 60).
    const Probe probes[] = {
        {"middle", 15, 90, true},   {"near its top left", 8, 62, true}, {"near its bottom right", 22, 117, true},
        {"left of it", 3, 90, false}, {"above it", 15, 50, false},      {"below it", 15, 130, false},
        {"far corner", 29, 239, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        const std::uint8_t* got = pixel(*marked, p.x, p.y);
        if (p.covered) EXPECT_TRUE(std::equal(got, got + 4, fill));
        else EXPECT_TRUE(std::equal(got, got + 4, pixel(*plain, p.x, p.y)));
    }
    EXPECT_FALSE(annotations.map_stale());
}

}  // namespace
}  // namespace brivanta::capture_window
