#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "capture_view/selection_records.hpp"

// What the view knows about choosing an area besides the area itself: the target the pointer
// hovers before an area exists and the frame drawn for it, the counters that tell a stale control
// probe answer, the open size input's origin and a running corner-radius drag.
namespace brivanta::capture_view {

class SelectionState {
public:
    // The rectangle a click selects, canvas pixels.
    const std::optional<PixelRect>& hover_target() const { return hover_target_; }
    // Stores a changed target and moves the hover generation; false when it is the same.
    bool set_hover_target(std::optional<PixelRect> target) {
        if (target == hover_target_) return false;
        hover_target_ = target;
        ++hover_generation_;
        return true;
    }
    // The view took the target over (a click selected it, a press drew from it): the generation
    // moves, so an answer for the old target is known stale.
    void clear_hover_target() {
        hover_target_.reset();
        ++hover_generation_;
    }
    // Forgets the target where a probe restart or a new image tells the staleness on its own.
    void drop_hover_target() { hover_target_.reset(); }

    const std::optional<HoverFrame>& hover_frame() const { return hover_frame_; }
    void set_hover_frame(std::optional<HoverFrame> frame) { hover_frame_ = std::move(frame); }

    // Moves whenever what the pointer hovers changed or the probe was restarted.
    std::uint64_t hover_generation() const { return hover_generation_; }
    // Moves whenever the view restarts the window's control probe.
    std::uint64_t control_probe_restarts() const { return control_probe_restarts_; }
    void restart_control_probe() {
        ++hover_generation_;
        ++control_probe_restarts_;
    }

    // While the size input popup is open.
    const std::optional<SelectionSizeOrigin>& size_input() const { return size_input_; }
    void open_size_input(const SelectionSizeOrigin& origin) { size_input_ = origin; }
    void close_size_input() { size_input_.reset(); }

    const std::optional<SelectionRadiusDrag>& radius_drag() const { return radius_drag_; }
    void begin_radius_drag(const SelectionRadiusDrag& drag) { radius_drag_ = drag; }
    void end_radius_drag() { radius_drag_.reset(); }

private:
    std::optional<PixelRect> hover_target_;
    std::optional<HoverFrame> hover_frame_;
    std::uint64_t hover_generation_ = 0;
    std::uint64_t control_probe_restarts_ = 0;
    std::optional<SelectionSizeOrigin> size_input_;
    std::optional<SelectionRadiusDrag> radius_drag_;
};

}  // namespace brivanta::capture_view
