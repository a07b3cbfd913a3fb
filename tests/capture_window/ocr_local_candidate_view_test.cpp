#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "capture_window/ocr_local_candidate_view.hpp"
#include "capture_window/ocr_retry_commit.hpp"

// The candidate card docks into the result panel's body: as wide as the body, its bottom 58
// points above the panel's bottom, never smaller than 1 point. Without a panel it stands in the
// bottom-right corner of the screen's area.
namespace brivanta::capture_window {
namespace {

TEST(DockedCandidateCard, SpansTheBodyAndSitsAboveTheFooter) {
    struct Case {
        const char* name;
        core::RectF panel;
        float viewport_height;
        CandidateCardPlacement placed;
    } cases[] = {
        // bottom inset 600 − (100 + 400 − 52) + 6 = 158: the card ends at 442 = 500 − 58.
        {"beside the selection", {500, 100, 340, 400}, 600, {508, std::nullopt, 158, 348, 324, true}},
        {"a sliver", {10, 10, 12, 40}, 600, {18, std::nullopt, 608, 1, 1, true}},
        // A panel reaching below the viewport leaves no negative inset.
        {"below the viewport", {0, 500, 340, 400}, 600, {8, std::nullopt, 0, 348, 324, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docked_candidate_card(c.panel, c.viewport_height), c.placed);
    }
}

TEST(CornerCandidateCard, StandsEightPointsFromTheRightAndNeverNarrowerThanAPoint) {
    struct Case {
        const char* name;
        core::RectF area;
        CandidateCardPlacement placed;
    } cases[] = {
        // 360 wide, 8 from the right edge (1920 − 8 − 360 + 100), its top 230 above the bottom.
        {"a full screen", {100, 50, 1920, 1080}, {1652, 900, std::nullopt, std::nullopt, 360, false}},
        {"narrower than the card", {0, 0, 200, 300}, {8, 70, std::nullopt, std::nullopt, 184, false}},
        // Low: the top stays 8 below the area's top.
        {"low", {0, 40, 400, 100}, {32, 48, std::nullopt, std::nullopt, 360, false}},
        // At most 9 wide: 1 point at the left edge; 9 … 17 wide: 1 point, 8 from the right.
        {"9 wide", {20, 0, 9, 500}, {20, 270, std::nullopt, std::nullopt, 1, false}},
        {"13 wide", {20, 0, 13, 500}, {24, 270, std::nullopt, std::nullopt, 1, false}},
        {"17 wide", {20, 0, 17, 500}, {28, 270, std::nullopt, std::nullopt, 1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(corner_candidate_card(c.area), c.placed);
    }
}

TEST(RetryCommitGeometry, ACommitSeesTheGeometryTheRepaintSawOrNothing) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const PaintedGeometry painted{7, {800, 600}, 2};
    struct Case {
        const char* name;
        PaintedGeometry painted;
        std::uint64_t token;
        core::SizeF viewport;
        float scale;
        bool matches;
    } cases[] = {
        {"unchanged", painted, 7, {800, 600}, 2, true},
        {"painted before a reset", painted, 8, {800, 600}, 2, false},
        {"resized", painted, 7, {800, 601}, 2, false},
        {"another scale", painted, 7, {800, 600}, 1.5F, false},
        {"an empty window", {7, {0, 600}, 2}, 7, {0, 600}, 2, false},
        {"a scale that is not a number", {7, {800, 600}, nan}, 7, {800, 600}, nan, false},
        {"an endless scale", {7, {800, 600}, INFINITY}, 7, {800, 600}, INFINITY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(painted_geometry_matches(c.painted, c.token, c.viewport, c.scale), c.matches);
    }
}

}  // namespace
}  // namespace brivanta::capture_window
