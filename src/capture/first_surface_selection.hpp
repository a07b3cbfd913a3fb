#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "area_selection/drag.hpp"
#include "capture/first_surface.hpp"
#include "capture/first_surface_input.hpp"
#include "capture/first_surface_paint.hpp"
#include "capture/pointer_nudge.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"
#include "platform/surface_window.hpp"

// The early selection of the first surface: the area selection model the capture window's editor
// drives too (`area_selection/`: drag a rectangle, move or resize it from inside or its handles,
// Ctrl+A for a screen or the whole canvas, wheel resizing, restoring on a cancel), run on the
// recorded input with what only the surface does (click a window to select it, Esc and the right
// button to cancel, early finishing actions), and the queues of input that the capture window
// replays after the hand-over. Pure state: the window thread applies the effects (pointer grab,
// repaint, cursor).
namespace brivanta::capture {

struct EarlySelectionInputs {
    std::uint32_t width = 0, height = 0;          // the canvas (the desktop in physical pixels)
    std::vector<image::PixelRect> screens;        // surface pixels
    std::vector<image::PixelRect> windows;        // front to back, surface pixels
    std::optional<image::PixelRect> initial_selection;
    std::optional<core::Point<std::int32_t>> pointer;  // where the pointer is, if known
    std::size_t screen_index = 0;
    float scale = 1.0f;
    float hit_tolerance = 6.0f;
};

// What the window thread does after one event.
struct EventOutcome {
    bool done = false;  // the surface ends (cancelled)
    bool repaint = false;
    bool grab_pointer = false;
    bool release_pointer = false;
    platform::SurfaceCursor cursor = platform::SurfaceCursor::Cross;
    // A keyboard nudge of the real pointer, in physical pixels (arrow keys or W, A, S, D, one
    // pixel per press and growing while the key is held, as in the capture window): the window
    // thread moves the pointer and the move arrives as input. `nudge_pressed` says whether the
    // left button must be down for it (a press is in progress) or no button at all.
    std::optional<core::Point<std::int32_t>> nudge;
    bool nudge_pressed = false;
};

// The three window properties written after every event.
struct CropProperties {
    std::uint64_t crop_lt = 0;
    std::uint64_t crop_rb = 0;
    std::uint64_t dragging = 0;
};
CropProperties crop_properties(const std::optional<image::PixelRect>& selection, bool dragging);

class EarlySelectionState {
public:
    static constexpr std::size_t kMaxQueuedKeys = 32;
    static constexpr std::size_t kMaxReplay = 128;

    explicit EarlySelectionState(EarlySelectionInputs inputs);

    // One recorded event before or after the hand-over answer. Errors are the queue-full texts,
    // which end the first surface.
    core::Result<EventOutcome> handle(NativeInputEvent event);

    // The hand-over answer: none while a press or gesture is in progress (ask again later).
    // `placement_matches` says whether the capture window covers the surface's exact pixels.
    core::Result<std::optional<EarlySelection>> answer_handover(bool placement_matches, bool input_waiting);

    const EarlySelection& snapshot() const { return early_; }
    const std::optional<image::PixelRect>& selection() const { return early_.selection; }
    bool handed_over() const { return handed_over_; }
    bool cancelled() const { return early_.cancelled; }
    // What the frame shows: the selection, else the hovered window.
    FrameOverlay overlay() const;

    // What the capture window replays: the input queued before the hand-over answer, then what
    // came after it. A left press queued after the answer whose release never came ends with a
    // capture-lost record: the surface went away while the button was down.
    std::vector<NativeInputEvent> take_replay();

private:
    struct Press {
        bool held = false;
        std::int32_t x = 0, y = 0;
        bool on_target = false;
        bool drag_started = false;
        bool click_armed = false;
        bool moved = false;
    };

    core::Result<EventOutcome> handle_before_answer(NativeInputEvent& event);
    core::Result<EventOutcome> handle_after_answer(NativeInputEvent& event);
    core::Result<void> queue_key(NativeInputEvent event);
    core::Result<void> queue_pointer_move(const NativeInputEvent& event);
    core::Result<void> handle_wheel(const NativeInputEvent& event, core::Point<std::int32_t> point);
    void press(const NativeInputEvent& event, core::Point<std::int32_t> point, EventOutcome& outcome);
    void move(const NativeInputEvent& event, core::Point<std::int32_t> point);
    void release(core::Point<std::int32_t> point, EventOutcome& outcome);
    void select_all(NativeInputEvent& event, EventOutcome& outcome);
    // Early finishing actions; each returns whether it recorded one.
    bool arm_middle(const NativeInputEvent& event, core::Point<std::int32_t> point);
    bool arm_double_click(const NativeInputEvent& event, core::Point<std::int32_t> point);
    void arm_key(NativeInputEvent& event);
    bool swallow_taken_over_key(const NativeInputEvent& event);
    bool cancel(bool right_button, EventOutcome& outcome);
    void begin_gesture(core::Point<std::int32_t> point);
    void update_gesture(core::Point<std::int32_t> point);
    void end_gesture(core::Point<std::int32_t> point);
    bool has_pending_key() const;
    void drop_pointer_dependent();
    void recompute_hover();
    std::optional<image::PixelRect> window_at(core::Point<std::int32_t> point) const;
    platform::SurfaceCursor cursor_at(core::Point<std::int32_t> point) const;
    core::Point<std::int32_t> clamp_point(std::int32_t x, std::int32_t y) const;
    area_selection::Area canvas() const;
    std::optional<area_selection::Area> selection_area() const;
    bool creating() const;

    EarlySelectionInputs inputs_;
    EarlySelection early_;
    Press press_;
    // The selection's gesture while the left button drags it.
    std::optional<area_selection::AreaDrag> gesture_;
    bool pointer_known_ = false;
    bool select_all_latched_ = false;
    bool handed_over_ = false;
    NativeNudgeKeys nudge_keys_;
    // A left press queued after the hand-over answer and not yet released.
    bool queued_press_held_ = false;
    // Virtual keys whose key-down an early action took over: their repeats and key-up are not
    // replayed.
    std::vector<std::uint16_t> held_taken_over_;
    std::vector<NativeInputEvent> pending_replay_;
    std::deque<NativeInputEvent> handover_queue_;
};

}  // namespace brivanta::capture
