#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "capture_window/hover_feedback.hpp"
#include "detection/capture_control_selection.hpp"
#include "ui/executor.hpp"
#include "ui/window.hpp"

// Hover snapping of the capture window before an area exists: the frozen top-level windows and,
// through the control probe thread, the controls inside them. The window feeds it every pointer
// move and wheel notch while no area is chosen; what a click would select comes back as the
// view's hover target.
namespace brivanta::capture_window {

class ControlHover final : public detection::ControlSelectionHost {
public:
    // `view` must outlive this object; so must `window`.
    ControlHover(ui::Window& window, const capture_view::CaptureView& view, core::DesktopRect desktop);
    ControlHover(const ControlHover&) = delete;
    ControlHover& operator=(const ControlHover&) = delete;

    // The view's pointer moved to `pointer` (canvas pixels); the probe is asked when it is due.
    void pointer_moved(core::Point<std::int32_t> pointer);
    // The wheel over a hovered window walks the control layers; true when it was taken.
    bool wheel(float notches);
    // The window became the foreground window, or stopped being it.
    void activated(bool active);
    // The frozen desktop was taken again: new windows, nothing cached.
    void refreshed();
    // The view restarted the probe: the hover result and the probe's pending state go, and the
    // probe is woken for the next query.
    void restart_probe();
    // What a click selects now, in canvas pixels; none when nothing is hovered or an area exists.
    std::optional<image::PixelRect> target() const;
    // The frame to draw this frame around what is hovered: steadied over time, so it may lag
    // behind `target` or linger after it; none while the window offers no hover targets.
    std::optional<capture_view::HoverFrame> frame();

    // detection::ControlSelectionHost
    bool control_detection_allowed() const override;
    bool hover_selection_blocked() const override;
    std::optional<core::Rect<std::int32_t>> explicit_hover_target() const override;
    detection::ControlInstant now() const override;
    void schedule_requery(std::chrono::nanoseconds delay) override;
    void redraw() override;

private:
    detection::CaptureControlSetup setup() const;
    void deliver(detection::SentControlQuery query, detection::ControlQueryContext context);

    ui::Window& window_;
    const capture_view::CaptureView& view_;
    core::DesktopRect desktop_;
    detection::ThreadControlProbeLink link_;
    detection::CaptureControlSelection selection_;
    HoverFeedback feedback_;
    ui::Task requery_;
    // Replies awaited off the UI thread; at most one query runs at a time, so this stays short.
    std::vector<ui::Task> replies_;
};

// The window list as the control probe takes it: each listed window that passes the target
// filters, in canvas pixels of `desktop`, top-most first.
std::vector<detection::WindowTarget> window_targets_of(const std::vector<platform::TopLevelWindow>& windows,
                                                       const core::DesktopRect& desktop);

}  // namespace brivanta::capture_window
