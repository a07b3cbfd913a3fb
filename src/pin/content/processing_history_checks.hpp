#pragma once

#include "core/error.hpp"
#include "pin/content/pin_adjustments.hpp"
#include "pin/processing_history.hpp"

// The stored history of a pin's image adjustments, checked against the pin that holds it, and
// the step-by-step trimming that keeps it under a size limit.
namespace brivanta::pin {

// At most this many undo and redo steps together in a stored processing history.
inline constexpr std::size_t kMaxStoredProcessingSteps = 64;

// One stored adjustment value for a base image: quarter turns below 4, brightness -100..100
// ("贴图处理历史的旋转或亮度参数无效"), and the adjusted size 1 to 65535 a side with at most
// 32,000,000 pixels ("贴图处理历史的图像尺寸无效").
core::Result<WireAdjustments> validate_pin_adjustments(const WireAdjustments& adjustments, PixelSize base);

// What the pin that holds a stored processing history says about it: its original (base) size,
// its processed size and its current adjustments. The history must agree on all three; its stacks
// (an absent history gives two empty ones) come back for installation.
struct ProcessingHost {
    WireAdjustments adjustments;
    PixelSize original;
    PixelSize processed;
};
core::Result<WireProcessingStacks> check_processing_history_against_host(const WireProcessingHistory& history,
                                                                          const ProcessingHost& host);

// The same check for a history that is only verified, not installed.
core::Result<void> validate_host_processing_history(const WireProcessingHistory& history, const ProcessingHost& host);

// Drops the step farthest from the current value: undo's first entry when undo is not shorter
// than redo, else redo's first. False when both stacks are empty or absent.
bool trim_oldest_processing_step(WireProcessingHistory& history);

}  // namespace brivanta::pin
