#include <gtest/gtest.h>

#include "capture_window/ocr_local_candidate_view.hpp"

// The candidate card docks into the result panel's body: as wide as the body, its bottom 58
// points above the panel's bottom, never smaller than 1 point.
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
        {"beside the selection", {500, 100, 340, 400}, 600, {508, 158, 324, 348}},
        {"a sliver", {10, 10, 12, 40}, 600, {18, 608, 1, 1}},
        // A panel reaching below the viewport leaves no negative inset.
        {"below the viewport", {0, 500, 340, 400}, 600, {8, 0, 324, 348}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docked_candidate_card(c.panel, c.viewport_height), c.placed);
    }
}

}  // namespace
}  // namespace brivanta::capture_window
