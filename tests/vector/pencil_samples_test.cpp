/*
 * Checks how one pointer move becomes a list of client positions to add to a stroke. A cursor
 * carries the last screen position and time from one call to the next: begin_pen_samples sets it,
 * and gather_pen_samples reads and then updates it. With a valid cursor, the gather call may ask a
 * callback for the positions between the two moves; the current position always comes last in the
 * results tested here.
 */
#include "vector/pencil_samples.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace brivanta::vector {
namespace {

TEST(PenSamples, CurrentPositionRoundedAwayFromZero) {
    PenSampleCursor cursor;
    begin_pen_samples(cursor, ScreenPoint{-1920, 0}, {4, 4}, 10);
    EXPECT_TRUE(cursor.valid);
    const auto samples = gather_pen_samples(cursor, ScreenPoint{-1920, 0}, {10.5f, -10.5f}, 20, {});
    // Halves round away from zero on both axes: 10.5 becomes 11 and -10.5 becomes -11. The cursor
    // keeps screen pixels, so x is -1920 + 11 = -1909.
    EXPECT_EQ(samples, (std::vector<PointF>{{11, -11}}));
    EXPECT_EQ(cursor.screen_x, -1909);
    EXPECT_EQ(cursor.time_ms, 20u);
    // NaN becomes 0 and 3e10 is clamped to the int32 limit, which avoids an undefined
    // float-to-integer conversion.
    EXPECT_EQ(gather_pen_samples(cursor, ScreenPoint{0, 0}, {NAN, 3e10f}, 30, {}), (std::vector<PointF>{{0, 2147483647.0f}}));
    EXPECT_EQ(gather_pen_samples(cursor, std::nullopt, {1, 2}, 40, {}), (std::vector<PointF>{{1, 2}}));
    EXPECT_FALSE(cursor.valid);  // no client origin: the next event starts afresh
}

// A window whose client area starts left of the primary screen, a stroke sample at client
// (10, 10) at 100 ms, the next move event at client (40, 16) at 130 ms: the history between them.
struct HistoryCase {
    const char* name;
    std::vector<PenHistoryEntry> history;  // newest first, screen pixels
    std::uint32_t time_ms;
    std::vector<PointF> want;              // client pixels
};

TEST(PenSamples, RecoversThePositionsTheHistoryKeptBetweenTwoMoves) {
    const ScreenPoint origin{-1000, 50};
    // Lets the table use client coordinates: at(22, 12, 110) stores screen position (-978, 62).
    const auto at = [&](std::int32_t x, std::int32_t y, std::uint32_t t) { return PenHistoryEntry{{origin.x + x, origin.y + y}, t}; };
    // The cursor stands at (10, 10) and 100 ms in every row. When the history cannot be matched or
    // is out of order, the result falls back to the current position alone.
    const std::vector<HistoryCase> cases = {
        {"between the samples, oldest first", {at(40, 16, 130), at(31, 15, 120), at(22, 12, 110), at(10, 10, 100), at(3, 3, 90)}, 130,
         {{22, 12}, {31, 15}, {40, 16}}},
        {"a position held twice is fed once", {at(40, 16, 130), at(31, 15, 122), at(31, 15, 121), at(10, 10, 100)}, 130,
         {{31, 15}, {40, 16}}},
        {"the old sample's position repeated is not fed again", {at(40, 16, 130), at(10, 10, 105), at(10, 10, 100)}, 130,
         {{40, 16}}},
        {"no entry at the current position", {at(39, 16, 130), at(22, 12, 110), at(10, 10, 100)}, 130, {{40, 16}}},
        {"an entry older than the old sample is left out", {at(40, 16, 130), at(22, 12, 110), at(5, 5, 95)}, 130,
         {{22, 12}, {40, 16}}},
        {"a history out of time order", {at(40, 16, 130), at(31, 15, 105), at(22, 12, 120), at(10, 10, 100)}, 130,
         {{40, 16}}},
        {"a message time before the cursor's", {at(40, 16, 90)}, 90, {{40, 16}}},
        {"no history", {}, 130, {{40, 16}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PenSampleCursor cursor;
        begin_pen_samples(cursor, origin, {10, 10}, 100);
        ScreenPoint asked{};
        const auto samples = gather_pen_samples(cursor, origin, {40.2f, 15.6f}, c.time_ms, [&](ScreenPoint p, std::uint32_t) {
            asked = p;
            return c.history;
        });
        EXPECT_EQ(samples, c.want);
        // The move rounds to client (40, 16), and adding the origin gives (-960, 66). This also
        // proves that the callback ran in each row, even for the time before the cursor's.
        EXPECT_EQ(asked, (ScreenPoint{-960, 66}));
        EXPECT_EQ(cursor.screen_x, -960);
        // The cursor takes the new time even when it runs backwards, from 100 to 90.
        EXPECT_EQ(cursor.time_ms, c.time_ms);
    }
}

TEST(PenSamples, TheFirstMoveOfAStrokeAsksNoHistory) {
    // No begin call, so the cursor is not valid and there is no earlier sample to recover from.
    PenSampleCursor cursor;
    bool asked = false;
    const auto samples = gather_pen_samples(cursor, ScreenPoint{0, 0}, {5, 6}, 10, [&](ScreenPoint, std::uint32_t) {
        asked = true;
        return std::vector<PenHistoryEntry>{};
    });
    EXPECT_EQ(samples, (std::vector<PointF>{{5, 6}}));
    EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace brivanta::vector
