/*
 * Computes the adjustment state that follows a change and keeps the states on either side of it.
 * apply_adjustment_change is pure and stores nothing, so a caller pushes the old state itself.
 * Undo and redo move whole states between two stacks, and the caller's current state takes the
 * place of the one handed out.
 */
#include "pin_window/pin_adjustment_history.hpp"

#include <algorithm>
#include <utility>

namespace brivanta::pin_window {

pin::WireAdjustments apply_adjustment_change(const pin::WireAdjustments& current, const AdjustmentChange& change) {
    if (change.reset) return {};
    pin::WireAdjustments next = current;
    if (change.turns % 4 != 0) {
        // The sum is taken as int before the modulo, so it can't wrap: 3 turns plus 2 give 5,
        // stored as 1.
        next.turns = static_cast<std::uint8_t>((current.turns + change.turns) % 4);
        // An odd turn exchanges the axes the flips were made along.
        if (change.turns % 2 != 0) std::swap(next.flip_x, next.flip_y);
    }
    next.flip_x ^= change.flip_x;
    next.flip_y ^= change.flip_y;
    next.grayscale ^= change.grayscale;
    next.invert ^= change.invert;
    // Clamping loses the excess: 95 plus 10 stops at 100, and 10 less then gives 90.
    next.brightness = static_cast<std::int16_t>(std::clamp(current.brightness + change.brightness_delta, -100, 100));
    return next;
}

PinAdjustmentHistory::PinAdjustmentHistory(const pin::WireProcessingStacks& stacks)
    : undo_(stacks.undo), redo_(stacks.redo) {}

void PinAdjustmentHistory::push(const pin::WireAdjustments& before) {
    undo_.push_back(before);
    if (undo_.size() > kMaxAdjustmentSteps) undo_.erase(undo_.begin());
    redo_.clear();
}

std::optional<pin::WireAdjustments> PinAdjustmentHistory::undo(const pin::WireAdjustments& current) {
    if (undo_.empty()) return std::nullopt;
    auto previous = undo_.back();
    undo_.pop_back();
    redo_.push_back(current);
    return previous;
}

std::optional<pin::WireAdjustments> PinAdjustmentHistory::redo(const pin::WireAdjustments& current) {
    if (redo_.empty()) return std::nullopt;
    auto next = redo_.back();
    redo_.pop_back();
    undo_.push_back(current);
    return next;
}

pin::WireProcessingStacks PinAdjustmentHistory::stacks() const { return {1, undo_, redo_}; }

} // namespace brivanta::pin_window
