#include "capture_window/long_clip_overlay.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "long_clip/long_clip_commands.hpp"

namespace brivanta::capture_window {
namespace {

TEST(LongClipOverlay, RulerStepIsTheFirstSixtyPixelsApart) {
    struct Case {
        float scale;
        std::uint32_t step;
    };
    for (const Case c : {Case{1, 100}, Case{0.5f, 200}, Case{0.59f, 200}, Case{0.1f, 1000}, Case{0.005f, 10000}})
        EXPECT_EQ(clip_ruler_step(c.scale), c.step) << c.scale;
}

TEST(LongClipOverlay, InteriorSeamZigzagsAndATrimIsDashed) {
    const annotation::EditorRect canvas{0, 0, 300, 4000};
    long_clip::LongClipView view{annotation::new_annotation_editor(canvas, canvas), {}, {}, {1000, 800, 1}, std::nullopt};
    ASSERT_TRUE(long_clip::init_document_long_clip(view.editor, long_clip::new_long_clip(300, 4000, false).value()));
    long_clip::fit_long_clip_view(view);
    const auto polylines = [&] {
        std::vector<ClipOverlayLine> out;
        for (const auto& item : long_clip_overlay(view, clip_chrome_palette(false)))
            if (const auto* line = std::get_if<ClipOverlayLine>(&item)) out.push_back(*line);
        return out;
    };
    EXPECT_TRUE(polylines().empty());
    ASSERT_TRUE(long_clip::cut_long_clip_band(view.editor, 200, 260).value());
    // The zigzag: stroked twice, from the image's left edge to its right, every 9 px across.
    auto lines = polylines();
    ASSERT_EQ(lines.size(), 2u);
    const float x0 = view.viewport.offset_x;
    EXPECT_EQ(lines[0].points.front(), (core::PointF{x0, 48 + 200}));
    EXPECT_EQ(lines[0].points.back(), (core::PointF{x0 + 300, 48 + 200}));
    EXPECT_EQ(lines[0].points[1], (core::PointF{x0 + 5, 48 + 197}));
    EXPECT_EQ(lines[0].points[2], (core::PointF{x0 + 14, 48 + 203}));
    EXPECT_EQ(lines[0].points.size(), 2u + 33);  // 5, 14, … 293 across
    // A leading trim is a dashed line at the image's start instead.
    ASSERT_TRUE(long_clip::restore_long_clip_cut_at(view.editor, 0).value());
    ASSERT_TRUE(long_clip::cut_long_clip_band(view.editor, 0, 50).value());
    lines = polylines();
    ASSERT_EQ(lines.size(), 28u);  // 6-px dashes every 11 px over 300 px
    EXPECT_EQ(lines[0].points, (std::vector<core::PointF>{{x0, 48}, {x0 + 6, 48}}));

    // Shown in place, the trim is hatched inside its own rectangle instead: lines of slope −1
    // every 12 px, each crossing the whole 300 × 50 rectangle's diagonal band.
    view.state.expanded_cuts = {{0, 50}};
    std::vector<ClipOverlayClippedLines> hatches;
    for (const auto& item : long_clip_overlay(view, clip_chrome_palette(false)))
        if (const auto* h = std::get_if<ClipOverlayClippedLines>(&item)) hatches.push_back(*h);
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(hatches[0].clip, (core::RectF{x0, 48, 300, 50}));
    const float first = 12 * std::floor((x0 + 48) / 12);
    EXPECT_EQ(hatches[0].lines.front().points, (std::vector<core::PointF>{{first - 98, 98}, {first - 48, 48}}));
    EXPECT_EQ(hatches[0].lines.size(), static_cast<std::size_t>((x0 + 300 + 98 - first) / 12) + 1);
}

}  // namespace
}  // namespace brivanta::capture_window
