/*
 * Feeds short, hand-written motion histories to the functions that guess the next displacement and
 * place the seam. The first test covers which samples count, their median and whether they agree
 * enough for an estimate. The second covers how a predicted row, the scroll direction and the row
 * errors decide the cut. A prediction of −1 stands for none, both as a result and as an input.
 */
#include "long_clip/seam_motion.hpp"

#include <gtest/gtest.h>

namespace brivanta::long_clip {
namespace {

// The fourth field is 10 in each sample; the prediction test below relies on it as the last cut.
std::vector<MotionSample> history_of(std::initializer_list<std::pair<std::int32_t, bool>> moves) {
    std::vector<MotionSample> h;
    for (const auto& [d, trusted] : moves) h.push_back({0, 0, d, 10, trusted});
    return h;
}

TEST(SeamMotion, EstimateFollowsTheRecentTrustedRun) {
    struct Case {
        std::vector<MotionSample> history;
        std::vector<std::int32_t> recent;
        std::int32_t median;
        std::optional<std::int32_t> estimate;
    };
    // The run reads back from the newest sample, skips zero and untrusted moves and stops where
    // the direction flips. An even count takes the upper median, so 40 and 60 give 60. The allowed
    // spread grows with the move: 3 is too much for 5 and 8 but passes for 11 and 14.
    const Case cases[] = {
        {history_of({{40, true}, {42, true}, {38, true}}), {38, 40, 42}, 40, 40},
        {history_of({{40, true}, {60, true}}), {40, 60}, 60, std::nullopt},
        {history_of({{20, true}, {22, true}, {-30, true}, {-31, true}}), {-31, -30}, -30, -30},
        {history_of({{20, true}, {0, true}, {21, false}, {22, true}}), {20, 22}, 22, 22},
        {history_of({{5, true}, {7, true}}), {5, 7}, 7, 7},
        {history_of({{5, true}, {8, true}}), {5, 8}, 8, std::nullopt},
        {history_of({{14, true}, {11, true}}), {11, 14}, 14, 14},
        {history_of({{9, false}}), {}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recent_same_direction_displacements(c.history), c.recent);
        EXPECT_EQ(median_recent_displacement(c.history), c.median);
        EXPECT_EQ(estimate_seam_motion(c.history), c.estimate);
    }
}

TEST(SeamMotion, SeamRowPrefersThePredictionThenTheScrollEnd) {
    const std::vector<float> flat(40, 3.0f);
    EXPECT_EQ(choose_seam_row(flat, 12, 17), 17u);
    EXPECT_EQ(choose_seam_row(flat, 12, -1), 39u);
    EXPECT_EQ(choose_seam_row(flat, -12, -1), 0u);
    std::vector<float> dip(40, 9.0f);
    dip[30] = 1.0f;  // far from the prediction and far better than anything near it
    EXPECT_EQ(choose_seam_row(dip, 12, 3), 30u);
    EXPECT_EQ(choose_seam_row({}, 5, -1), 0u);

    const auto h = history_of({{20, true}, {20, true}});
    EXPECT_EQ(predict_seam_offset(h, 25, 100), 5);  // last cut 10 + 20 − 25
    // The same sum would give 10 + 20 + 25 = 55, still below 100, but the move runs against the
    // history.
    EXPECT_EQ(predict_seam_offset(h, -25, 100), -1);
    // Direction decides here, not size: 3 continues a run of 20s. An untrusted newest sample
    // breaks the run even for an identical move.
    EXPECT_TRUE(is_motion_continuation(h, 3));
    EXPECT_FALSE(is_motion_continuation(h, -3));
    EXPECT_FALSE(is_motion_continuation(history_of({{20, true}, {20, false}}), 20));
}

}  // namespace
}  // namespace brivanta::long_clip
