/*
 * Exercises requests for mosaic candidates from the debounce to the user's choice among the boxes.
 * An input is set, a request falls due 180 ms later, its result is accepted only while it still
 * matches the input, and gestures then turn the candidates into selection changes. Time is passed
 * in as a value, so no test sleeps. The detected helper runs the first three stages for tests that
 * need finished candidates.
 */
#include "capture_window/smart_mosaic.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace brivanta::capture_window {
namespace {

using std::chrono::milliseconds;

const Instant kStart{std::chrono::seconds(1000)};
// Boxes arrive relative to this area and are stored with its origin (100, 50) added.
constexpr PixelRect kArea{100, 50, 100, 80};

// A record whose detection answered with `boxes` (relative to the area).
SmartMosaicDetection detected(const std::vector<RectF>& boxes) {
    SmartMosaicDetection detection;
    detection.set_input(new_smart_mosaic_request(0, kArea, DetectionProfile::Tiny), kStart);
    const auto due = detection.take_due_request(kStart + milliseconds(180));
    EXPECT_TRUE(due.has_value());
    EXPECT_TRUE(detection.accept_result(due->first, due->second, boxes));
    return detection;
}

TEST(SmartMosaicRequest, NamesAndValidation) {
    const auto small = new_smart_mosaic_request(3, kArea, DetectionProfile::Small);
    EXPECT_EQ(small.engine_id, "ppocr-small-cpu");
    EXPECT_EQ(small.request_key, "small:det-only-raw-frozen");
    EXPECT_EQ(*validate_smart_mosaic_request(small), DetectionProfile::Small);
    // Engine and key are each valid alone, but they name different profiles, and validation must
    // compare them.
    SmartMosaicRequest mixed = small;
    mixed.request_key = "tiny:det-only-raw-frozen";
    EXPECT_EQ(validate_smart_mosaic_request(mixed).error().message().en, "Invalid detection profile");
}

TEST(SmartMosaicDetection, DebounceThenOneRequestAtATime) {
    SmartMosaicDetection detection;
    detection.set_input(new_smart_mosaic_request(0, kArea, DetectionProfile::Tiny), kStart);
    EXPECT_FALSE(detection.take_due_request(kStart + milliseconds(179)).has_value());
    const auto due = detection.take_due_request(kStart + milliseconds(180));
    ASSERT_TRUE(due.has_value());
    // This number travels with the request and has to be handed back to accept_result with the
    // boxes.
    EXPECT_EQ(due->second, 1u);
    // The first request is still unanswered, so no second one is given out however late it gets.
    EXPECT_FALSE(detection.take_due_request(kStart + milliseconds(500)).has_value());
    // The area moved: the old result is dropped.
    detection.set_input(new_smart_mosaic_request(0, {0, 0, 10, 10}, DetectionProfile::Tiny), kStart);
    EXPECT_FALSE(detection.accept_result(due->first, due->second, {{0, 0, 5, 5}}));
    EXPECT_TRUE(detection.candidates().empty());
}

TEST(SmartMosaicDetection, ProfileChangeCancelsAndRestarts) {
    SmartMosaicDetection detection;
    detection.set_input(new_smart_mosaic_request(0, kArea, DetectionProfile::Tiny), kStart);
    const auto due = detection.take_due_request(kStart + milliseconds(180));
    const auto task = detection.task_slot.register_task(due->first);
    // Choosing the profile already in use reports no change.
    EXPECT_FALSE(*detection.set_profile(DetectionProfile::Tiny, kStart));
    EXPECT_TRUE(*detection.set_profile(DetectionProfile::Small, kStart + milliseconds(200)));
    EXPECT_TRUE(task.token.is_cancelled());
    ASSERT_TRUE(detection.input().has_value());
    EXPECT_EQ(detection.input()->engine_id, "ppocr-small-cpu");
    // The debounce starts again at the change: 200 + 180 = 380 ms after kStart.
    EXPECT_EQ(detection.deadline(), kStart + milliseconds(380));
}

TEST(SmartMosaicDetection, BoxesAreValidatedClippedAndDeduplicated) {
    // The first box is cut at the area's left edge to {0, 0, 20, 10} and shifted to {100, 50, 20,
    // 10}. The exact repeat, the NaN, the zero width and the box beyond the area are dropped. A
    // box shifted by 0.1 is no duplicate, which leaves three.
    const auto detection = detected({{-5, 0, 25, 10}, {30, 30, 10, 10}, {30, 30, 10, 10}, {30.1f, 30, 10, 10},
                                     {NAN, 0, 1, 1}, {0, 0, 0, 5}, {500, 0, 5, 5}});
    ASSERT_EQ(detection.candidates().size(), 3u);
    EXPECT_EQ(detection.candidates()[0], (RectF{100, 50, 20, 10}));
    EXPECT_EQ(detection.candidates()[1], (RectF{130, 80, 10, 10}));
}

TEST(SmartMosaicDetection, ClicksDragsAndSelectAll) {
    // On the desktop these are {100, 50, 20, 20}, {110, 60, 20, 20} and {150, 50, 10, 10}; the
    // first two overlap from (110, 60) to (120, 70), where the first click lands.
    auto detection = detected({{0, 0, 20, 20}, {10, 10, 20, 20}, {50, 0, 10, 10}});
    const auto& c = detection.candidates();
    // A click on the overlap toggles the last candidate there.
    detection.begin_gesture({115, 65}, 4);
    auto change = detection.end_gesture({115, 65}, {});
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->added, (std::vector<RectF>{c[1]}));
    // A drag over all three with the second selected adds the two others; again removes all.
    detection.begin_gesture({100, 55}, 4);
    change = detection.end_gesture({160, 65}, {c[1]});
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->added, (std::vector<RectF>{c[0], c[2]}));
    // A copy, because change is overwritten by the next gesture while this selection is still
    // needed.
    const auto all = change->selection;
    detection.begin_gesture({100, 55}, 4);
    change = detection.end_gesture({160, 65}, all);
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->removed.size(), 3u);
    EXPECT_TRUE(change->selection.empty());
    // A short drag is a click.
    detection.begin_gesture({152, 52}, 4);
    change = detection.end_gesture({154, 53}, {});
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->added, (std::vector<RectF>{c[2]}));
    // With each candidate already selected there is nothing to add, and the answer is no change
    // instead of an empty one.
    EXPECT_FALSE(detection.select_all(all, false).has_value());
    EXPECT_EQ(detection.select_all({c[0]}, false)->added.size(), 2u);
    EXPECT_FALSE(detection.select_all({}, true).has_value());
}

}  // namespace
}  // namespace brivanta::capture_window
