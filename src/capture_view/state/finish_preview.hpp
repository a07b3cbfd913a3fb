#pragma once

#include <cmath>
#include <cstdint>

#include "selection_finish/style.hpp"

// The finish preset whose look the canvas previews while its button is hovered, and the wheel's
// unspent fraction of a preset step.
namespace brivanta::capture_view {

class FinishPreview {
public:
    // The hovered preset, `selection_finish::kNoPreset` when none is.
    std::uint8_t hovered() const { return hovered_; }
    // Hovered true previews the preset; false ends the preview only when it is this preset's. True
    // when the previewed preset changed.
    bool hover(std::uint8_t preset, bool hovered) {
        const auto before = hovered_;
        if (hovered)
            hovered_ = preset;
        else if (hovered_ == preset)
            hovered_ = selection_finish::kNoPreset;
        return hovered_ != before;
    }
    void end() { hovered_ = selection_finish::kNoPreset; }

    float wheel_remainder() const { return wheel_remainder_; }
    // Adds the wheel's steps to the unspent fraction (a turn the other way drops it first) and
    // takes out the whole steps; whole steps end the preview. None whole: 0.
    float take_wheel_steps(float steps) {
        if (wheel_remainder_ != 0 && (steps > 0) != (wheel_remainder_ > 0)) wheel_remainder_ = 0;
        wheel_remainder_ += steps;
        const float whole = std::trunc(wheel_remainder_);
        if (whole == 0) return 0;
        wheel_remainder_ -= whole;
        end();
        return whole;
    }

private:
    std::uint8_t hovered_ = selection_finish::kNoPreset;
    float wheel_remainder_ = 0;
};

}  // namespace brivanta::capture_view
