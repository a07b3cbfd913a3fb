#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// How far the capture's quick action has come: its steps run one at a time on the capture's
// output, each starting once the one before has finished; a failure stops the run with one
// status text and keeps the window and its selection. The recipe and the run's progress are the
// view's `quick` part. UI thread only.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

// The step the run is at (1-8), or 0 when none runs.
std::uint8_t current_quick_step(const CaptureView& view);

// After every frame: starts a recipe without the edit-first flag once the area is chosen and the
// window is idle.
void maybe_start_quick_action(CaptureView& view, CaptureHost& host);

// The confirm command (Enter, the confirm button) of a capture with a recipe: starts the run, also
// an edit-first one, from the step it stands at. False without a recipe (the plain copy runs).
bool confirm_quick_action(CaptureView& view, CaptureHost& host);

// A finished step moves the run to the next slot.
void advance_quick_action(CaptureView& view);

// Runs the current step; every step that succeeds calls it again.
void run_capture_quick_action(CaptureView& view, CaptureHost& host);

// Escape while a step runs: the run stops with "已取消快捷动作，选区已保留"; true when one ran.
bool cancel_quick_action(CaptureView& view, CaptureHost& host);

// The quick save of a quick action's save step came back (`cancelled`: Escape stopped the run
// meanwhile). False when no save step waited for it.
bool quick_save_step_finished(CaptureView& view, const core::Result<core::BilingualText>& outcome, bool cancelled,
                              CaptureHost& host);

// Stops the run with `message` (prefixed by the count of finished steps, followed by the notes)
// and shows the toolbar again.
void report_quick_action_failure(CaptureView& view, CaptureHost& host, const core::BilingualText& message);

}  // namespace brivanta::capture_view
