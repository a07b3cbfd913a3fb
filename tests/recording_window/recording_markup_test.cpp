#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "recording_window/recording_markup.hpp"
#include "support/moving_bars_frames.hpp"

namespace brivanta::recording_window {
namespace {

// A frame whose every channel differs by position, so a stroke in the wrong place shows.
std::vector<std::uint8_t> ramp(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &out[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 11 + 3);
            p[1] = static_cast<std::uint8_t>(y * 17 + 5);
            p[2] = static_cast<std::uint8_t>(x * y + 40);
            p[3] = 255;
        }
    return out;
}

struct OutlinedRect {
    core::Rect<std::int32_t> rect;
    std::uint32_t colour;
    std::int32_t width;
};

// Each pixel worked out on its own: inside the rectangle and within `w` of one of its edges.
bool on_stroke(std::int64_t x, std::int64_t y, const OutlinedRect& m) {
    const std::int64_t x0 = m.rect.x, y0 = m.rect.y, x1 = x0 + m.rect.width, y1 = y0 + m.rect.height;
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    return x < x0 + m.width || x >= x1 - m.width || y < y0 + m.width || y >= y1 - m.width;
}

std::vector<MarkupMark> rectangles(std::span<const OutlinedRect> rects) {
    std::vector<MarkupMark> out;
    for (const auto& r : rects) out.push_back(MarkupMark::rectangle(r.rect, r.colour, r.width));
    return out;
}

TEST(RecordingMarkup, PaintsTheStrokeOnlyWhereItLiesWithinTheFrame) {
    constexpr std::uint32_t W = 24, H = 14;
    // Asymmetric: off-centre, wider than high, one rectangle reaching past the right and bottom
    // edges, a translucent colour (every term of the blend matters).
    const OutlinedRect markup[] = {{{3, 2, 11, 7}, 0xFF10C080, 2}, {{18, 9, 20, 20}, 0x80F02060, 3}};
    auto frame = ramp(W, H);
    const auto before = frame;
    paint_markup(frame, W, H, paint_marks(rectangles(markup), W, H));
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            std::array<double, 3> expected{};
            const std::uint8_t* b = &before[(static_cast<std::size_t>(y) * W + x) * 4];
            for (int k = 0; k < 3; ++k) expected[static_cast<std::size_t>(k)] = b[k];
            for (const auto& m : markup) {
                if (!on_stroke(x, y, m)) continue;
                const double a = (m.colour >> 24) / 255.0;
                const double c[3] = {double(m.colour & 0xFF), double((m.colour >> 8) & 0xFF), double((m.colour >> 16) & 0xFF)};
                for (std::size_t k = 0; k < 3; ++k) expected[k] = std::round(c[k] * a + expected[k] * (1 - a));
            }
            const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * W + x) * 4];
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], expected[k], 1.0) << x << "," << y << " channel " << k;
            EXPECT_EQ(p[3], 255);
        }
}

TEST(RecordingMarkup, ATranslucentStrokeOverItselfIsBlendedOnce) {
    constexpr std::uint32_t W = 48, H = 20;
    // There and back along the same row: where the two passes overlap the pixel still takes the
    // colour once.
    const MarkupMark stroke{MarkKind::highlighter, {{4, 8}, {40, 8}, {6, 8}}, 0x59FFD54F, 6};
    auto frame = ramp(W, H);
    const auto before = frame;
    paint_markup(frame, W, H, paint_marks({stroke}, W, H));
    const double a = 0x59 / 255.0;
    const double ink[3] = {0x4F, 0xD5, 0xFF};
    for (const std::uint32_t x : {10u, 20u, 33u})
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t i = (8 * W + x) * 4 + k;
            EXPECT_NEAR(frame[i], std::round(ink[k] * a + before[i] * (1 - a)), 1.0) << x << " channel " << k;
        }
    // Four rows off the line, beyond the stroke's half width: untouched.
    EXPECT_EQ(frame[(12 * W + 20) * 4], before[(12 * W + 20) * 4]);
}

TEST(RecordingMarkup, AnArrowIsWiderAtItsHeadThanAlongItsShaft) {
    const MarkupMark arrow{MarkKind::arrow, {{4, 30}, {80, 30}}, 0xFF00FF00, 3};
    const PaintedMark painted = paint_mark(arrow, {0, 0, 100, 60});
    const auto column = [&](std::int32_t x) {
        int covered = 0;
        for (std::int32_t y = 0; y < 60; ++y) covered += painted.at(x, y) >= 128;
        return covered;
    };
    EXPECT_LE(column(20), 4);
    // Towards the tip the head's barbs reach well beyond the shaft.
    EXPECT_GT(column(72), column(20) + 2);
    EXPECT_EQ(column(90), 0);  // nothing past the tip
    EXPECT_GE(painted.at(20, 30), 128);
}

TEST(RecordingMarkup, AMarkIsCutToItsClipAndItsShapeIsRunsOfCoveredPixels) {
    // A stroke leaving the region to the left and top keeps only the part inside.
    const MarkupMark pen{MarkKind::pen, {{-30, -20}, {10, 6}}, 0xFF102030, 2};
    const PaintedMark painted = paint_mark(pen, {0, 0, 40, 30});
    EXPECT_GE(painted.bounds.x, 0);
    EXPECT_GE(painted.bounds.y, 0);
    EXPECT_GT(painted.bounds.width, 0);
    // A 6 × 5 outline one pixel wide: full top and bottom rows, two one-pixel runs between.
    const PaintedMark box = paint_mark(MarkupMark::rectangle({7, 3, 6, 5}, 0xFF000000, 1), {0, 0, 40, 30});
    const std::vector<core::Rect<std::int32_t>> expected{{0, 0, 6, 1}, {0, 1, 1, 1}, {5, 1, 1, 1}, {0, 2, 1, 1},
                                                         {5, 2, 1, 1}, {0, 3, 1, 1}, {5, 3, 1, 1}, {0, 4, 6, 1}};
    EXPECT_EQ(box.bounds, (core::Rect<std::int32_t>{7, 3, 6, 5}));
    EXPECT_EQ(covered_runs(box), expected);
    // Nothing inside the clip: nothing painted.
    EXPECT_TRUE(paint_mark(pen, {200, 200, 10, 10}).coverage.empty());
}

TEST(RecordingMarkup, RecordedFramesCarryTheLatestUnhiddenMarkup) {
    auto markup = std::make_shared<RecordingMarkup>();
    auto factory = frames_with_markup(
        [](const core::DesktopRect&, std::uint32_t w, std::uint32_t h) -> core::Result<std::unique_ptr<recording::FrameSource>> {
            return std::make_unique<testing::MovingBarsFrames>(w, h);
        },
        markup);
    auto source = factory({100, 100, 32, 16}, 32, 16);
    ASSERT_TRUE(source);
    std::vector<std::uint8_t> frame;
    const auto pixel = [&frame](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * 32 + x) * 4];
        return std::array<std::uint8_t, 3>{p[0], p[1], p[2]};
    };
    const std::array<std::uint8_t, 3> green{0x00, 0xFF, 0x00};
    ASSERT_TRUE((*source)->read(frame));
    EXPECT_NE(pixel(4, 2), green);
    markup->publish(paint_marks({MarkupMark::rectangle({4, 2, 10, 8}, 0xFF00FF00, 2)}, 32, 16));
    ASSERT_TRUE((*source)->read(frame));
    EXPECT_EQ(pixel(4, 2), green);
    EXPECT_EQ(pixel(13, 9), green);
    EXPECT_NE(pixel(7, 5), green);  // inside the outline
    markup->set_hidden(true);
    ASSERT_TRUE((*source)->read(frame));
    EXPECT_NE(pixel(4, 2), green);
    markup->set_hidden(false);
    ASSERT_TRUE((*source)->read(frame));
    EXPECT_EQ(pixel(4, 2), green);
    markup->publish({});
    EXPECT_EQ(markup->latest(), nullptr);
}

}  // namespace
}  // namespace brivanta::recording_window
