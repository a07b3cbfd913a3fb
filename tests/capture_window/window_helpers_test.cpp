/*
 * Tests small helpers of the capture window, each with plain values and no window. They cover the
 * magnifier's patch of pixels, the choice of a screen for a rectangle, the next wake-up time and
 * the flags that record whether the editor's area lies within the canvas.
 */
#include "capture_window/window_helpers.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

TEST(MagnifierPatch, CentresThePointerAndSlidesAtEdges) {
    render::TileSet source;
    source.background = image::BgraColour{1, 2, 3, 255};
    struct Case { std::uint32_t w, h; std::int32_t x, y; std::uint32_t pw, ph, px, py; };
    // The patch is 24 pixels a side, or the whole canvas where that is smaller. At x = 999 of 1000
    // it cannot start later than 1000 - 24 = 976, so the pointer sits at 999 - 976 = 23; away from
    // the edges it sits at 12.
    for (const Case c : {Case{1000, 1000, 3, 500, 24, 24, 3, 12}, Case{10, 10, 5, 5, 10, 10, 5, 5},
                         Case{1000, 800, 999, 799, 24, 24, 23, 23}, Case{1000, 800, 0, 0, 24, 24, 0, 0},
                         Case{10, 8, 9, 7, 10, 8, 9, 7}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const auto patch = sample_magnifier_patch(source, c.w, c.h, c.x, c.y);
        ASSERT_TRUE(patch.has_value());
        EXPECT_EQ(patch->image.width, c.pw);
        EXPECT_EQ(patch->image.height, c.ph);
        EXPECT_EQ(patch->pixel_x, c.px);
        EXPECT_EQ(patch->pixel_y, c.py);
        // The background is given as blue 1, green 2, red 3, and the packed colour has red in the
        // high byte.
        EXPECT_EQ(patch->colour, 0x030201u);
    }
    EXPECT_FALSE(sample_magnifier_patch(source, 10, 10, -1, 0).has_value());
    EXPECT_FALSE(sample_magnifier_patch(source, 10, 10, 10, 0).has_value());
}

TEST(PickScreen, KeepsThePreferredScreenAboveFifteenPercent) {
    // Shares are measured against the rectangle's own area: from x = 800 a width of 1000 leaves
    // 200 on screen 0, which is 20 %. The index 5 further down names no screen and must not be
    // used as one.
    const PixelRect screens[] = {{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}};
    EXPECT_EQ(pick_screen_for_rect({800, 0, 1000, 100}, 0, screens), 0u);  // 20 % on screen 0
    EXPECT_EQ(pick_screen_for_rect({900, 0, 1000, 100}, 0, screens), 1u);  // 10 %: the larger share
    EXPECT_EQ(pick_screen_for_rect({900, 0, 200, 100}, 5, screens), 0u);   // equal shares: first
    EXPECT_EQ(pick_screen_for_rect({5000, 0, 10, 10}, 1, screens), 1u);    // nowhere: preferred
}

TEST(WakeDeadline, DueInstantsWakeAtOnce) {
    const Instant now{std::chrono::seconds(100)};
    using std::chrono::milliseconds;
    // An instant 300 ms old is already due and comes back unchanged, in the past. One 100 ms old
    // gives now + 120, which is 220 ms after it. Empty entries are ignored.
    const std::optional<Instant> long_ago[] = {now - milliseconds(300), std::nullopt};
    EXPECT_EQ(earliest_wake_deadline(std::nullopt, long_ago, now), now - milliseconds(300));
    const std::optional<Instant> recent[] = {now - milliseconds(100)};
    EXPECT_EQ(earliest_wake_deadline(std::nullopt, recent, now), now + milliseconds(120));
    // The deadline passed in wins because 50 ms comes before 120 ms.
    EXPECT_EQ(earliest_wake_deadline(now + milliseconds(50), recent, now), now + milliseconds(50));
    EXPECT_EQ(earliest_wake_deadline(std::nullopt, {}, now), std::nullopt);
}

}  // namespace
}  // namespace brivanta::capture_window

namespace brivanta::capture_window {
namespace {

TEST(AreaFlags, TrackTheEditorsArea) {
    const EditorArea inside{true, PixelRect{0, 0, 10, 10}, 100, 100};
    // Starts inside the canvas but ends at 95 + 10 = 105, past its width of 100.
    const EditorArea outside{true, PixelRect{95, 0, 10, 10}, 100, 100};
    AreaFlags flags;
    // An editor without an area sets neither flag, which keeps "no area" apart from "area
    // outside".
    EXPECT_FALSE(editor_area_within_canvas(flags, EditorArea{}));
    EXPECT_EQ(flags, (AreaFlags{}));
    EXPECT_FALSE(editor_area_within_canvas(flags, outside));
    EXPECT_EQ(flags, (AreaFlags{false, true}));
    EXPECT_TRUE(editor_area_within_canvas(flags, inside));
    EXPECT_EQ(flags, (AreaFlags{true, false}));

    flags = {};
    note_editor_area_change(flags, inside, std::nullopt);
    EXPECT_EQ(flags, (AreaFlags{}));
    note_editor_area_change(flags, inside, std::optional<PixelRect>{PixelRect{0, 0, 10, 10}});
    EXPECT_EQ(flags, (AreaFlags{}));  // unchanged
    // One pixel of difference is enough to count as a change.
    note_editor_area_change(flags, inside, std::optional<PixelRect>{PixelRect{1, 0, 10, 10}});
    EXPECT_EQ(flags, (AreaFlags{true, false}));
    flags = {};
    note_editor_area_change(flags, outside, std::optional<PixelRect>{});
    EXPECT_EQ(flags, (AreaFlags{}));  // the editor's own area is not usable
}

}  // namespace
}  // namespace brivanta::capture_window
