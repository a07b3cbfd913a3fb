// Where the line retry's candidate popup sits inside the displayed image: below the find bar when
// it shows, never more than 230 px above the image's bottom, at most 320 px wide.
#include <gtest/gtest.h>

#include <string>

#include "pin_window/pin_local_retry_view.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinLocalRetryView, TheCandidatePopupKeepsInsideTheImageAndBelowTheFindBar) {
    struct Case {
        std::string what;
        float x, y, w, h;
        bool find;
        CandidatePopupPlace want;
    };
    const Case cases[] = {
        // Top 48 below the image's top with the bar, 4 without; height to 4 above the bottom.
        {"short image with the bar", 10, 20, 400, 200, true, {10 + 400 - 320 - 8, 20 + 48, 320, 200 - 48 - 4}},
        {"short image without the bar", 10, 20, 400, 200, false, {82, 24, 320, 200 - 4 - 4}},
        // Taller than 278 (bar) or 234 (none): 230 above the bottom, 226 high.
        {"tall image with the bar", 0, 5, 336, 300, true, {8, 5 + 300 - 230, 320, 226}},
        {"tall image without the bar", 0, 5, 336, 240, false, {8, 5 + 240 - 230, 320, 226}},
        // Thin images: at most 17 px wide gives 1 px; the popup still keeps inside.
        {"thin image", 3, 7, 17, 30, false, {3 + 8, 11, 1, 30 - 4 - 4}},
        {"an image one pixel high", 0, 0, 100, 1, true, {8, 0, 84, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(place_candidate_popup(c.x, c.y, c.w, c.h, c.find), c.want) << c.what;
}

}  // namespace
}  // namespace brivanta::pin_window
