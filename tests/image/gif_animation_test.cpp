/*
 * Plays small generated GIF files through the animation source and checks the composed canvas, the
 * loop and frame counters, and the refusals. A source is opened by path with a budget, then yields
 * a frame per call until an empty optional marks the end of the last pass. A frame occupies a slot
 * while it is held, so callers must release old frames before asking for more than the budget
 * allows. A restart begins again at frame 0 with a raised generation number.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "image/gif/animation.hpp"
#include "image/gif_fixture.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using gif_fixture::animated_gif;
using gif_fixture::four_frames;
using gif_fixture::GifFile;
using gif_fixture::GifFrame;

// Pixels are in B, G, R, A order, so red has its 255 in the third byte.
const Bytes kRed = {0, 0, 255, 255};
const Bytes kGreen = {0, 255, 0, 255};
const Bytes kBlue = {255, 0, 0, 255};
const Bytes kClear = {0, 0, 0, 0};

// Copies the 4 bytes of one pixel, taking rows as packed without padding: on the 4 × 3 canvas, (3,
// 2) starts at (2 × 4 + 3) × 4 = 44. There is no bounds check, so x and y must lie on the canvas.
Bytes pixel(const GifAnimationFrame& frame, std::uint32_t x, std::uint32_t y) {
    const auto at = frame.image.pixels.begin() + static_cast<std::ptrdiff_t>((y * frame.image.width + x) * 4);
    return Bytes(at, at + 4);
}

std::string text_of(const AnimationError& error) { return animation_error_text(error).en; }

TEST(GifAnimation, BudgetFieldsAreCheckedBeforeReading) {
    GifFile file(animated_gif(1, 1, {{0, 0, 1, 1, {0}}}, std::nullopt));
    const std::string invalid = "Invalid GIF budget or zero-delay policy";
    struct Case {
        const char* name;
        GifAnimationBudget budget;
        std::string want;
    };
    // Each case sets only the fields it is about and leaves the rest at their defaults. The two
    // buffer cases fix one slot because the buffer total depends on the slot count.
    const Case cases[] = {
        {"no frame slots", {.frame_slots = 0}, invalid},
        {"five frame slots", {.frame_slots = 5}, invalid},
        {"past the pixel cap", {.max_pixels = 32'000'001}, invalid},
        {"a zero delay of zero", {.zero_delay = {0, 0}}, invalid},
        // 1 pixel + 4 × 1 × (1 + 4) + 2,883,584.
        {"exactly the buffers", {.buffer_budget = 2'883'605, .frame_slots = 1}, "ok"},
        {"one byte short", {.buffer_budget = 2'883'604, .frame_slots = 1}, "GIF buffers exceed the animation budget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = open_gif_animation(file.path, c.budget, {});
        EXPECT_EQ(source ? "ok" : text_of(source.error()), c.want);
    }
}

TEST(GifAnimation, ComposesWithEachDisposal) {
    GifFile file(animated_gif(4, 3, four_frames(), std::nullopt));
    auto source = open_gif_animation(file.path, {}, {});
    ASSERT_TRUE(source) << text_of(source.error());
    std::vector<GifAnimationFrame> frames;
    while (true) {
        auto next = next_gif_frame(*source);
        ASSERT_TRUE(next) << text_of(next.error());
        if (!*next) break;
        frames.push_back(std::move(**next));
        // The pixels stay in `frames` for the checks below; only the slot goes back. A source with
        // no free slot refuses the next frame.
        frames.back().slot = {}; // let the next frame take the slot
    }
    ASSERT_EQ(frames.size(), 4u); // no loop block: one pass
    EXPECT_EQ(pixel(frames[1], 1, 1), kGreen);
    EXPECT_EQ(pixel(frames[1], 2, 1), kGreen);
    EXPECT_EQ(pixel(frames[1], 3, 1), kRed);
    EXPECT_EQ(pixel(frames[2], 0, 0), kBlue);
    EXPECT_EQ(pixel(frames[2], 1, 1), kRed); // restored to what was under the green
    EXPECT_EQ(pixel(frames[3], 0, 0), kClear); // the blue cleared to a transparent background
    EXPECT_EQ(pixel(frames[3], 3, 2), kRed);   // transparent index: unchanged
    // The delay comes through as stored in the file, where GIF counts in hundredths of a second.
    EXPECT_EQ(frames[2].delay, 10);
    EXPECT_EQ(frames[3].frame_index, 3u);
}

TEST(GifAnimation, LoopsSlotsAndRestart) {
    GifFile file(animated_gif(4, 3, four_frames(), 2));
    auto source = open_gif_animation(file.path, {.frame_slots = 1}, {});
    ASSERT_TRUE(source) << text_of(source.error());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen; // loop count, frame index
    {
        // The inner scope matters: leaving it destroys `held` and frees the single slot, without
        // which the loop below would fail on its first call.
        auto held = next_gif_frame(*source);
        ASSERT_TRUE(held && *held);
        const auto refused = next_gif_frame(*source);
        ASSERT_FALSE(refused);
        EXPECT_EQ(text_of(refused.error()), "Release old animation frames first");
        seen.emplace_back((*held)->loop_count, (*held)->frame_index);
    }
    while (true) {
        auto next = next_gif_frame(*source);
        ASSERT_TRUE(next) << text_of(next.error());
        if (!*next) break;
        seen.emplace_back((*next)->loop_count, (*next)->frame_index);
    }
    ASSERT_EQ(seen.size(), 12u); // a count of 2: three passes
    // The refused call used up no frame, so entry 4 is the first frame of the second pass and
    // entry 11 the last frame of the third.
    EXPECT_EQ(seen[4], (std::pair<std::uint64_t, std::uint64_t>{1, 0}));
    EXPECT_EQ(seen[11], (std::pair<std::uint64_t, std::uint64_t>{2, 3}));

    ASSERT_TRUE(restart_gif_source(*source, {}));
    EXPECT_EQ(source->generation, 1u);
    auto again = next_gif_frame(*source);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ((*again)->frame_index, 0u);
    EXPECT_EQ((*again)->generation, 1u);
    // Gives the only slot back, so that later calls for a frame can succeed.
    again = {};

    core::CancelSource cancel;
    cancel.cancel_and_drop();
    const auto cancelled = restart_gif_source(*source, cancel.token());
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(text_of(cancelled.error()), "Animation reading canceled");
    // A canceled restart does not spoil the source: a later one with a live token works.
    ASSERT_TRUE(restart_gif_source(*source, {}));

    // A file that grows during playback stops the source at the next pass.
    std::ofstream(file.path, std::ios::binary | std::ios::app) << 'x';
    std::optional<std::string> stop;
    // Two passes of 4 frames at most, so the test ends even if the change goes unnoticed. The
    // frames of the pass already begun may still arrive.
    for (int i = 0; i < 8 && !stop; ++i) {
        const auto next = next_gif_frame(*source);
        if (!next) stop = text_of(next.error());
    }
    EXPECT_EQ(stop, "GIF source length changed");
    // The error is not repeated: once stopped, the source answers with this other text.
    const auto after = next_gif_frame(*source);
    ASSERT_FALSE(after);
    EXPECT_EQ(text_of(after.error()), "Animation source needs a restart");
}

TEST(GifAnimation, FrameOutsideTheCanvasIsRefused) {
    // The frame starts at column 2 and is 3 wide, so it ends at 5 on a canvas of 4. Opening still
    // succeeds; the refusal comes when the frame is read.
    GifFile file(animated_gif(4, 3, {{2, 0, 3, 1, {0, 0, 0}}}, std::nullopt));
    auto source = open_gif_animation(file.path, {}, {});
    ASSERT_TRUE(source) << text_of(source.error());
    const auto frame = next_gif_frame(*source);
    ASSERT_FALSE(frame);
    EXPECT_EQ(text_of(frame.error()), "GIF frame lies outside the canvas");
}

} // namespace
} // namespace brivanta::image
