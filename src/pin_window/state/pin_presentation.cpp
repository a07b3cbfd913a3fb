/*
 * Passes wheel notches to an accumulator kept between calls, and destroys or replaces the framed
 * drawing where its type is complete.
 */
#include "pin_window/state/pin_presentation.hpp"

#include "pin_window/pin_framed_view.hpp"

namespace brivanta::pin_window {

PinPresentation::PinPresentation(float zoom, bool exact, std::uint8_t opacity,
                                 std::optional<selection_finish::SelectionFinishStyle> finish,
                                 settings::PinZoomAnchor anchor)
    : zoom_(zoom), exact_(exact), opacity_(opacity), finish_(std::move(finish)), wheel_anchor_(anchor) {}

// Defined here because destroying `framed_` needs the full PinFramedPresentation, which the header
// only declares.
PinPresentation::~PinPresentation() = default;

std::int32_t PinPresentation::wheel_steps(std::uint8_t channel, float notches, std::chrono::steady_clock::time_point now) {
    return capture_view::accumulate_wheel_steps(wheel_steps_, channel, notches, now).whole;
}

// A drawing held before is destroyed by the assignment.
void PinPresentation::set_framed(std::unique_ptr<PinFramedPresentation> framed) { framed_ = std::move(framed); }

}  // namespace brivanta::pin_window
