#pragma once

#include <cstdint>
#include <optional>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// The arrow keys and W, A, S, D in the capture window: before an area exists they move the system
// pointer (where a drag will start), during an area drag they move the dragged edge or corner, by
// the shared step rule (1, 1, 2, 2, … pixels while a key is held). A key held while the user
// presses on the highlighted target goes on nudging the drag that press starts.
namespace brivanta::capture_view {

// The screen rectangle the pointer is kept in, in global pixels: the screen under the view's
// pointer, else the start screen.
core::DesktopRect nudge_screen_rect(const CaptureView& view);

// The key-down handler; true when the key was consumed.
bool capture_view_nudge_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);
// The key-up handler: the key leaves the held sets; the step goes on only for a plain nudge key
// while nudging is still possible.
void capture_view_nudge_key_up(CaptureView& view, const ui::KeyUpEvent& key);

// What a primary press takes over from nudging before it: the record and the keys held with it.
struct PressNudge {
    PendingNudge record;
    std::uint8_t held = 0;
};

// At a press: the pending record goes out of the view and is kept for the press only when the
// press is a plain single primary click of the window system (not replayed), `area_idle` holds
// and a held key moved the pointer under the record; the interaction ends either way.
std::optional<PressNudge> take_press_nudge(CaptureView& view, const ui::MouseButton button, int click_count,
                                           const ui::Modifiers& modifiers, bool area_idle);

// A press that began on the highlighted target finishes the nudge taken at the press: while its
// record still belongs to this capture (the frozen image, the screen rectangle, the session), the
// keys held with it go on stepping on their auto-repeats.
void finish_press_nudge(CaptureView& view, const PressNudge& nudge, const ui::Modifiers& modifiers);

// Keys the first surface was nudging with that are still held when the window takes over: they
// become pressed and repeatable here, with the surface's step state, so a held key goes on
// nudging with its grown step.
void restore_held_nudge_keys(CaptureView& view, const capture::NudgeStepState& step, std::uint8_t mask, std::uint8_t held);

}  // namespace brivanta::capture_view
