#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "core/geometry.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The last steps of the line retry's buttons (the line row's retry, the candidate's Copy and
// Retry): a release that completed its press does not act at once. The window first paints again;
// only when that frame was painted with the pointer free, the same window size and scale, and the
// keyboard focus still where it was at the press, does the action run on the frame after it. A
// press whose focus leaves, a deactivation or a changed window in between drops it, so what acts is
// always what the user saw when letting go.
namespace brivanta::capture_window {

// What the press-tracking paint saw. The capture window neither zooms nor pans, so the image's
// mapping to the window follows from these two.
struct PaintedGeometry {
    std::uint64_t token = 0;
    core::SizeF viewport;
    float scale = 0;
    friend bool operator==(const PaintedGeometry&, const PaintedGeometry&) = default;
};

// True only for the current paint token, the same viewport and scale (compared exactly, so NaN
// never matches), a viewport with both sides positive and a finite positive scale.
bool painted_geometry_matches(const PaintedGeometry& painted, std::uint64_t token, core::SizeF viewport, float scale);

// The actions that wait for the repaint.
bool commits_after_repaint(const capture_view::OcrPanelAction& action);

class RetryCommitGate {
public:
    // A press on one of the buttons: watches the focused element, and drops the press (through
    // `dropped`) and any confirmed one when it loses the focus.
    void pressed(ui::Window& window, std::function<void()> dropped);
    // A release that completed its press: waits for the repaint.
    void confirm(capture_view::OcrPanelAction action, ui::Window& window);
    // Forgets the presses and the painted geometry.
    void reset();
    bool waiting() const { return confirmed_.has_value(); }

    // Every render: `element` becomes the press tracker, with a fresh token so that the paint of an
    // element built before cannot commit. Its paint records the geometry while `pointer_free` (no
    // press holds the pointer, the primary button up) and queues `commit` for the frame after.
    ui::Element track(ui::Element element, std::function<bool()> pointer_free,
                      std::function<void(const capture_view::OcrPanelAction&)> commit);

private:
    struct Confirmed {
        capture_view::OcrPanelAction action;
        std::uint64_t id = 0;
        std::optional<ui::FocusHandle> focus;
        bool scheduled = false;
    };
    // Forgets the presses and the painted geometry but keeps the focus watch (which may be the
    // caller).
    void drop();
    void paint(std::uint64_t token, ui::Window& window, bool pointer_free,
               std::function<void(const capture_view::OcrPanelAction&)> commit);
    void commit(std::uint64_t id, ui::Window& window, const std::function<void(const capture_view::OcrPanelAction&)>& run);

    std::optional<Confirmed> confirmed_;
    std::optional<PaintedGeometry> painted_;
    std::optional<ui::FocusHandle> press_focus_;
    ui::Subscription focus_watch_;
    std::uint64_t token_ = 0;
    std::uint64_t next_id_ = 0;
};

}  // namespace brivanta::capture_window
