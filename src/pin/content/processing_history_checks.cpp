/*
 * Compares a stored processing history with the size and adjustments of the pin that holds it, and
 * drops single steps from its stacks. The current value and each stored step go through the same
 * range and size check against the original image. The verifying variant runs the full check and
 * discards the stacks it returns.
 */
#include "pin/content/processing_history_checks.hpp"

#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

core::Error size_error() { return workspace_fault("贴图处理历史的图像尺寸无效"); }

}  // namespace

core::Result<WireAdjustments> validate_pin_adjustments(const WireAdjustments& adjustments, PixelSize base) {
    if (adjustments.turns >= 4 || adjustments.brightness < -100 || adjustments.brightness > 100)
        return std::unexpected(workspace_fault("贴图处理历史的旋转或亮度参数无效"));
    // Runs after the turns are known to be below 4. Brightness has no part in the size.
    if (!is_pin_image_size(adjusted_size(base, adjustments.turns))) return std::unexpected(size_error());
    return adjustments;
}

core::Result<WireProcessingStacks> check_processing_history_against_host(const WireProcessingHistory& history,
                                                                          const ProcessingHost& host) {
    if (!is_pin_image_size(host.original) || !is_pin_image_size(host.processed)) return std::unexpected(size_error());
    if (history.version != 1 || PixelSize{history.original_width, history.original_height} != host.original ||
        PixelSize{history.width, history.height} != host.processed)
        return std::unexpected(workspace_fault("贴图处理历史的版本或源图尺寸与宿主不一致"));
    BRIVANTA_TRY_VOID(validate_pin_adjustments(history.current, host.original));
    // The current value has passed its range check here, so its turns can be used to derive the
    // expected processed size.
    if (history.current != host.adjustments || host.processed != adjusted_size(host.original, history.current.turns))
        return std::unexpected(workspace_fault("贴图处理历史的当前参数或处理后尺寸与宿主不一致"));
    if (!history.history) return WireProcessingStacks{};
    const auto& stacks = *history.history;
    if (stacks.version != 1 || stacks.undo.size() + stacks.redo.size() > kMaxStoredProcessingSteps)
        return std::unexpected(workspace_fault("贴图处理历史的版本或两栈总步数无效"));
    // Each step is checked against the original size, not the size the step before it left.
    for (const auto* stack : {&stacks.undo, &stacks.redo}) {
        for (const auto& step : *stack) BRIVANTA_TRY_VOID(validate_pin_adjustments(step, host.original));
    }
    return stacks;
}

core::Result<void> validate_host_processing_history(const WireProcessingHistory& history, const ProcessingHost& host) {
    BRIVANTA_TRY_VOID(check_processing_history_against_host(history, host));
    return core::ok();
}

bool trim_oldest_processing_step(WireProcessingHistory& history) {
    if (!history.history) return false;
    auto& undo = history.history->undo;
    auto& redo = history.history->redo;
    if (undo.empty() && redo.empty()) return false;
    // With 3 undo and 3 redo steps undo loses one; with 1 and 2, redo does.
    auto& side = !undo.empty() && undo.size() >= redo.size() ? undo : redo;
    side.erase(side.begin());
    return true;
}

}  // namespace brivanta::pin
