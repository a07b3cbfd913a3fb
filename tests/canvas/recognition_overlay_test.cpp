/*
 * Checks what the canvas draws over recognised text and which finished recognition may supply it.
 * The first test settles the order of choice: the words of a current result, then the first set of
 * regions that matches, then the second, then nothing. The second test follows a request slot in
 * which a newer request replaces the older one, and results are accepted by the identity of the
 * request's token.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canvas/text_result/recognition_overlay.hpp"
#include "canvas/text_result/stale_jobs.hpp"
#include "content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

TEST(RecognitionOverlay, WordsOfACurrentResultElseMatchingRegions) {
    RecognitionOverlayFacts words;
    // Everything is true at once, so each row shows what is next in line when one fact changes.
    words.result_current = words.overlay_on = words.words_map = true;
    words.first_matches = words.second_matches = true;
    struct Case {
        const char* what;
        std::function<void(RecognitionOverlayFacts&)> change;
        RecognitionOverlay overlay;
    };
    // A finish preview or an area drag hides everything, even though both sets of regions still
    // match. A closed panel only rules out the words, and the first regions then go before the
    // second.
    const Case cases[] = {
        {"current result's words", [](auto&) {}, RecognitionOverlay::words},
        {"finish frame previewed", [](auto& f) { f.finish_preview = true; }, RecognitionOverlay::none},
        {"area drag", [](auto& f) { f.area_drag = true; }, RecognitionOverlay::none},
        {"panel closed: the registry's regions", [](auto& f) { f.panel_closed = true; }, RecognitionOverlay::first_regions},
        {"stale result, only the view's regions match",
         [](auto& f) { f.result_current = false, f.first_matches = false; }, RecognitionOverlay::second_regions},
        {"overlay off, nothing matches",
         [](auto& f) { f.overlay_on = false, f.first_matches = f.second_matches = false; }, RecognitionOverlay::none},
    };
    for (const auto& c : cases) {
        auto f = words;
        c.change(f);
        EXPECT_EQ(recognition_overlay_to_draw(f), c.overlay) << c.what;
    }
}

TEST(RecognitionOverlay, TaskResultOnlyForTheCurrentUncancelledRequest) {
    RecognitionRequestSlot slot;
    const auto first = register_recognition_request(slot, testing::key_with(1));
    // The result carries its request's identity, so a late one can be told from the current one.
    const std::optional<FinishedRecognition<std::string>> of_first{{first.token.identity(), "第一"}};
    const auto* result = current_recognition_task_result(slot, of_first);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, "第一");

    // A newer request replaces the first: its late result no longer counts.
    const auto second = register_recognition_request(slot, testing::key_with(2));
    EXPECT_EQ(current_recognition_task_result(slot, of_first), nullptr);
    const std::optional<FinishedRecognition<std::string>> of_second{{second.token.identity(), "第二"}};
    EXPECT_NE(current_recognition_task_result(slot, of_second), nullptr);
    (void)second.token.cancel();
    // Same result and slot as two lines above; only the cancel through the returned token differs,
    // so the slot sees it too.
    EXPECT_EQ(current_recognition_task_result(slot, of_second), nullptr);
    EXPECT_EQ(current_recognition_task_result(slot, std::optional<FinishedRecognition<std::string>>{}), nullptr);
}

}  // namespace
}  // namespace brivanta::canvas
