/*
 * Checks how a pair of flags follows the editor's selected area. One function tests the area
 * against the canvas and records the outcome; the other compares the area with an earlier one and
 * records a change. Both update the caller's flags in place.
 */
#include "capture_window/editor_area.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

TEST(AreaFlags, TrackTheEditorsArea) {
    const EditorArea inside{true, image::PixelRect{0, 0, 10, 10}, 100, 100};
    // Starts inside but ends at 95 + 10 = 105, past the canvas width of 100.
    const EditorArea outside{true, image::PixelRect{95, 0, 10, 10}, 100, 100};
    AreaFlags flags;
    EXPECT_FALSE(editor_area_within_canvas(flags, EditorArea{}));
    EXPECT_EQ(flags, (AreaFlags{}));
    EXPECT_FALSE(editor_area_within_canvas(flags, outside));
    EXPECT_EQ(flags, (AreaFlags{false, true}));
    // The flags still hold the previous failure, so this also shows that a success clears it.
    EXPECT_TRUE(editor_area_within_canvas(flags, inside));
    EXPECT_EQ(flags, (AreaFlags{true, false}));

    flags = {};
    note_editor_area_change(flags, inside, std::nullopt);
    EXPECT_EQ(flags, (AreaFlags{}));
    note_editor_area_change(flags, inside, std::optional<image::PixelRect>{image::PixelRect{0, 0, 10, 10}});
    EXPECT_EQ(flags, (AreaFlags{}));  // unchanged
    note_editor_area_change(flags, inside, std::optional<image::PixelRect>{image::PixelRect{1, 0, 10, 10}});
    EXPECT_EQ(flags, (AreaFlags{true, false}));
    flags = {};
    note_editor_area_change(flags, outside, std::optional<image::PixelRect>{});
    EXPECT_EQ(flags, (AreaFlags{}));  // the editor's own area is not usable
}

}  // namespace
}  // namespace brivanta::capture_window
