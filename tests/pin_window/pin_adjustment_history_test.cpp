/*
 * Checks that the undo history of image adjustments stays within the limit of its stored form, and
 * that the stacks it hands out pass the stored form's own check even after an undo.
 */
#include <gtest/gtest.h>

#include "pin/content/processing_history_checks.hpp"
#include "pin_window/pin_adjustment_history.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinAdjustmentHistory, KeepsNoMoreStepsThanAStoredHistoryMayHold) {
    PinAdjustmentHistory history;
    // Each step carries its own number as brightness, so the ends show which were kept: 7 to 70
    // are 64 steps.
    for (std::int16_t step = 1; step <= 70; ++step) history.push({.brightness = step});
    pin::WireProcessingStacks stacks = history.stacks();
    ASSERT_EQ(stacks.undo.size(), pin::kMaxStoredProcessingSteps);
    EXPECT_EQ(stacks.undo.front().brightness, 7);  // the six oldest gave way
    EXPECT_EQ(stacks.undo.back().brightness, 70);

    // Undo moves steps to the redo side without changing the total, so the stored form is valid.
    const pin::WireAdjustments current{.brightness = 71};
    const auto shown = history.undo(current);
    ASSERT_TRUE(shown);
    stacks = history.stacks();
    EXPECT_EQ(stacks.undo.size() + stacks.redo.size(), pin::kMaxStoredProcessingSteps);
    pin::WireProcessingHistory stored;
    stored.original_width = stored.width = 20;
    stored.original_height = stored.height = 10;
    // The record must hold the adjustments shown after the undo, the same as the host below, not
    // the 71 from before it.
    stored.current = *shown;
    stored.history = stacks;
    const pin::ProcessingHost host{*shown, {20, 10}, {20, 10}};
    const auto checked = pin::check_processing_history_against_host(stored, host);
    ASSERT_TRUE(checked) << checked.error().message().zh;
    EXPECT_EQ(*checked, stacks);
}

}  // namespace
}  // namespace brivanta::pin_window
