#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "detection/control_feedback.hpp"
#include "detection/control_probe_budget.hpp"
#include "detection/control_probe_worker.hpp"
#include "detection/selection_assist.hpp"
#include "grab/screen_layout.hpp"

// The capture window's side of one-click selections before an area is chosen: when to ask the
// control probe, the answer kept as a layer stack (innermost control first, the window last) that
// the wheel walks, a small cache of complete answers, one retry of an incomplete answer, and the
// rectangle and label a click would select. UI thread only; the window drives it from its pointer,
// wheel, activation and reset handlers, and gives it time, timers and the probe through the two
// interfaces below so that the rules run the same under a test clock.
namespace brivanta::detection {

using ControlClock = std::chrono::steady_clock;
using ControlInstant = ControlClock::time_point;

// What the capture window keeps for the probe's reply: the window and pointer a query was sent for.
struct ControlQueryContext {
    WindowTarget window;
    core::DesktopRect desktop;
    std::uint64_t generation = 0;
    CanvasPoint pointer;
    core::Point<std::int32_t> screen_point;
    platform::NativeWindow window_handle = 0;
};

// The stack currently offered. Its current layer holds the pointer whenever it is used.
struct ControlLayerState {
    ControlProbeResult answer; // its layers are never empty
    WindowTarget window;
    core::DesktopRect desktop;
    std::uint64_t generation = 0;
    ControlInstant made_at;
    std::size_t index = 0;
    platform::NativeWindow window_handle = 0;
    bool wheel_chosen = false;
    bool repicked = false;
};

// A recent complete answer.
struct ControlCacheEntry {
    WindowTarget window;
    ControlProbeResult answer;
    ControlInstant applied;
    core::DesktopRect desktop;
};

// The thing under the pointer before the feedback steadies it; canvas pixels.
struct HoverTarget {
    std::string label;
    core::Rect<std::int32_t> rect;
    bool window_level = false;
    friend bool operator==(const HoverTarget&, const HoverTarget&) = default;
};

// What the capture window provides.
class ControlSelectionHost {
public:
    virtual ~ControlSelectionHost() = default;
    // The window's own part of the detection gate: no area and no selection drag, no menu, popup or
    // text entry, no annotation tool, no recognition running, no other pointer interaction.
    virtual bool control_detection_allowed() const = 0;
    // A selection gesture, the window's exclusive mode or a selected area: no hover selection then.
    virtual bool hover_selection_blocked() const = 0;
    // The rectangle the window set itself as the hover target, if any.
    virtual std::optional<core::Rect<std::int32_t>> explicit_hover_target() const = 0;
    virtual ControlInstant now() const = 0;
    // Calls `run_deferred_requery` on the UI thread after `delay`.
    virtual void schedule_requery(std::chrono::nanoseconds delay) = 0;
    virtual void redraw() = 0;
};

// The control probe as the capture window reaches it. The thread one is below; tests use their own.
class ControlProbeLink {
public:
    virtual ~ControlProbeLink() = default;
    virtual bool started() const = 0;
    // Starts the probe thread; false when it cannot be started (the next query tries again).
    virtual bool start() = 0;
    virtual void note_target(const core::DesktopRect& desktop, const WindowTarget* target,
                             core::Point<std::int32_t> screen_point) = 0;
    virtual void arm() = 0;
    // Sends one query; its reply must reach `apply_control_probe_reply` on the UI thread with the
    // context given here.
    virtual void send(const core::DesktopRect& desktop, const WindowTarget& target,
                      core::Point<std::int32_t> screen_point, ControlQueryContext context) = 0;
};

// The link over the probe thread. `deliver` receives every sent query with its context and must
// bring the awaited reply back to the UI thread (the window's executor waits for it).
class ThreadControlProbeLink final : public ControlProbeLink {
public:
    using Deliver = std::function<void(SentControlQuery, ControlQueryContext)>;
    explicit ThreadControlProbeLink(Deliver deliver) : deliver_(std::move(deliver)) {}

    bool started() const override { return probe_ != nullptr; }
    bool start() override;
    void note_target(const core::DesktopRect& desktop, const WindowTarget* target,
                     core::Point<std::int32_t> screen_point) override;
    void arm() override;
    void send(const core::DesktopRect& desktop, const WindowTarget& target,
              core::Point<std::int32_t> screen_point, ControlQueryContext context) override;

private:
    Deliver deliver_;
    std::shared_ptr<ControlProbe> probe_;
};

struct CaptureControlSetup {
    bool auto_snap = true;             // the "auto_adsorb" setting, read when the window is made
    core::DesktopRect desktop;         // the frozen desktop in screen pixels
    std::vector<WindowTarget> windows; // the frozen window list, top-most first
    grab::ScreenLayout screens;        // the monitors in canvas pixels
};

class CaptureControlSelection {
public:
    CaptureControlSelection(CaptureControlSetup setup, ControlSelectionHost& host,
                            ControlProbeLink& probe);

    // Every pointer move that reaches the window's pointer step, with the new canvas pointer.
    void update_pointer_window_target(CanvasPoint pointer);
    void query_control_layers(bool force);
    // The wheel in notches (positive away from the user); true when the event is consumed.
    bool step_control_layer(float notches);
    void apply_control_probe_reply(const ControlProbeReply& reply,
                                   const ControlQueryContext& context);
    // The deferred re-query or retry timer fired.
    void run_deferred_requery();
    std::optional<ControlLayerState> current_control_layers() const;

    // The capture window became the foreground window, or stopped being it.
    void arm_control_detection();
    void disarm_control_detection();
    void reset_control_detection();
    // A refresh of the frozen screen: the reset, an empty cache and no stack.
    void reset_control_detection_for_refresh(CaptureControlSetup setup);
    // The window set its own hover target: the stack no longer applies.
    void drop_control_layers();

    std::optional<HoverTarget> hover_target() const;
    std::optional<HoverTarget> hover_selection() const;
    std::optional<core::Rect<std::int32_t>> hover_selection_rect() const;

    // What the hover frame is offered this frame: the hover target with the flags of the layer
    // state it came from; none without a target, or when the target does not lie on the frozen
    // desktop.
    std::optional<HoverCandidate> hover_candidate() const;
    // One drawn frame of the hover feedback: the candidate steadied by the feedback (auto-snap
    // decides which of its two rules), the window's explicit hover target as it is, or none while
    // a selection is blocked. The window draws the result and repaints at the feedback's deadline.
    std::optional<FeedbackFrame> update_hover_feedback();

    ControlFeedback& feedback() { return feedback_; }
    const ControlFeedback& feedback() const { return feedback_; }
    const std::deque<ControlCacheEntry>& result_cache() const { return cache_; }
    CanvasPoint pointer() const { return pointer_; }

private:
    bool gate_open() const;
    const WindowTarget* window_under_pointer() const;
    std::optional<core::Point<std::int32_t>> screen_point() const;
    bool pointer_on_desktop() const;
    FeedbackPointer feedback_pointer(const WindowTarget* window) const;
    void note_feedback(const WindowTarget* window, ControlInstant now);
    void clear_wheel();
    void schedule(std::chrono::nanoseconds delay);
    void prune_cache(ControlInstant now);
    const ControlCacheEntry* best_cached(const WindowTarget& window, ControlInstant now,
                                         bool prune_by_age) const;
    bool query_due(bool force, ControlInstant now) const;
    std::optional<ControlLayerState> offered_control_layers() const;
    bool stack_reusable(const ControlLayerState& state, const WindowTarget* window,
                        ControlInstant now) const;
    bool finished_fresh(const ControlLayerState& state, ControlInstant now) const;
    std::optional<std::size_t> walk(const ControlLayerState& state, std::size_t start,
                                    std::int32_t& steps) const;

    CaptureControlSetup setup_;
    ControlSelectionHost& host_;
    ControlProbeLink& probe_;
    ControlFeedback feedback_;
    CanvasPoint pointer_{};

    bool armed_ = false;
    std::uint64_t generation_ = 0;
    bool query_in_flight_ = false;
    std::optional<CanvasPoint> last_queried_point_;
    std::optional<ControlInstant> last_query_time_;
    std::optional<ControlInstant> retry_deadline_;
    std::uint8_t retry_count_ = 0;
    bool requery_scheduled_ = false;
    float wheel_accumulator_ = 0.0F;
    std::int32_t pending_steps_ = 0;
    bool reset_done_ = false;
    std::optional<ControlLayerState> layers_;
    std::deque<ControlCacheEntry> cache_; // oldest first, at most 32
};

// The click-versus-drag rule of a press: a plain press stays a click while the pointer stays within
// 2 pixels of the press point on both axes; a press with a modifier is a drag at its first move.
struct PressDrag {
    CanvasPoint press;
    bool plain = true;
    bool dragging = false;
};
void update_press_drag(PressDrag& press, CanvasPoint pointer);

// The colour under the pointer for the colour-copy key, as 0x00RRGGBB: the point clamped into the
// frozen image, then that one pixel read through `pixel_at` (its BGRA bytes as one little-endian
// 32-bit value, so blue is the low byte).
std::uint32_t
sample_frozen_color(std::uint32_t width, std::uint32_t height, CanvasPoint point,
                    const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& pixel_at);

} // namespace brivanta::detection
