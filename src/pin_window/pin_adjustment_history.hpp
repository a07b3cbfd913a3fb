#pragma once

#include <optional>
#include <vector>

#include "pin/content/processing_history_checks.hpp"
#include "pin/processing_history.hpp"

// The undo and redo history of a pin's image adjustments (rotation, flips, grey, invert,
// brightness): each entry is the whole adjustment state before a change.
namespace brivanta::pin_window {

// As many as a stored processing history may hold, so every history the window keeps can be saved.
inline constexpr std::size_t kMaxAdjustmentSteps = pin::kMaxStoredProcessingSteps;

// The adjustments after a code 21-27 action: `turns` adds quarter turns (kept modulo 4; an odd
// count swaps the flips, so that the picture keeps its look), flips and filters toggle,
// `brightness_delta` adds within -100..100, `reset` zeroes everything.
struct AdjustmentChange {
    std::uint8_t turns = 0;
    bool flip_x = false;
    bool flip_y = false;
    bool grayscale = false;
    bool invert = false;
    std::int16_t brightness_delta = 0;
    bool reset = false;
};
pin::WireAdjustments apply_adjustment_change(const pin::WireAdjustments& current, const AdjustmentChange& change);

class PinAdjustmentHistory {
public:
    PinAdjustmentHistory() = default;
    explicit PinAdjustmentHistory(const pin::WireProcessingStacks& stacks);

    // Records `before` as the state to return to; clears the redo side. The oldest step gives way
    // beyond `kMaxAdjustmentSteps`.
    void push(const pin::WireAdjustments& before);
    // The state to show after one undo (the current one moves to the redo side), or none.
    std::optional<pin::WireAdjustments> undo(const pin::WireAdjustments& current);
    std::optional<pin::WireAdjustments> redo(const pin::WireAdjustments& current);
    bool empty() const { return undo_.empty() && redo_.empty(); }
    // Whether an undo (or redo) has a step to take.
    bool can_step(bool redo) const { return redo ? !redo_.empty() : !undo_.empty(); }
    pin::WireProcessingStacks stacks() const;

private:
    std::vector<pin::WireAdjustments> undo_;
    std::vector<pin::WireAdjustments> redo_;
};

} // namespace brivanta::pin_window
