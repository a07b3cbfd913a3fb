#pragma once

#include <array>
#include <optional>
#include <string>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/state/result_click_state.hpp"

// Whether a press and the following release on the result view belong together, so that a click
// of one of its buttons acts only on the result, text and view it was started on. The press
// records what it was about; the release compares a record built anew with it.
namespace brivanta::capture_view {

// None without a recognised text or a transform, and none while the full-text editor of the
// shown result is closed (the result panel's own controls serve then).
std::optional<ResultClickContext> result_click_context(const CaptureView& view);

// What the window says about the moment of a press or release.
struct ResultPointerFacts {
    bool window_active = false;
    bool focus_in_view = false;     // the keyboard focus is in the capture view (the editor's too)
    bool pointer_captured = false;  // this window holds the mouse capture
    bool primary_down = false;      // the primary button as the system reports it (swaps honoured)
};
// A press (0) takes no held mouse capture; a release (1) takes one this window holds while the
// primary button is down.
enum class ResultInputMode : std::uint8_t { Press = 0, Release = 1 };

bool result_press_allowed(const CaptureView& view, const ResultPointerFacts& facts, ResultInputMode mode);
// Also: the context drawn with the element is still the view's.
bool result_press_allowed_at(const CaptureView& view, const ResultClickContext& drawn, const ResultPointerFacts& facts,
                             ResultInputMode mode);

// The record a press on `target` (its id and bounds) makes now.
std::optional<ResultPressRecord> result_press_record(const CaptureView& view, ResultButtonKind kind, std::string target,
                                                     std::array<float, 4> geometry);
// The press is allowed at the pointer and a record built now equals the stored one.
bool result_release_matches_press(const CaptureView& view, const ResultPressRecord& record, const ResultPointerFacts& facts,
                                  ResultInputMode mode);

// A press on a button: the state is reset, and a record of a press that is allowed and that
// still matches what was drawn is stored under a new lease token (returned).
ResultToken begin_result_press(CaptureView& view, const ResultClickContext& drawn, ResultButtonKind kind,
                               std::string target, std::array<float, 4> geometry, ui::Point position,
                               std::uint64_t focus, const ResultPointerFacts& facts);
// The release of a left press on the same element at the same place, still matching: the stored
// press, taken. The state is idle afterwards in every case.
std::optional<ResultPressRecord> resolve_result_click(CaptureView& view, const std::string& target, ui::Point position,
                                                      const ResultPointerFacts& facts);
// Drops the stored press when it carries `lease` (the window lost the activation, the focus left).
void cancel_result_click(CaptureView& view, const ResultToken& lease);

// Opens the full-text editor on the shown result (its kept edit, else the recognised text), or
// collapses it keeping its text. False when the view refused.
bool open_full_text_editor(CaptureView& view, CaptureHost& host);
bool close_full_text_editor(CaptureView& view);

// The action of a matched press's kind.
bool run_result_button(CaptureView& view, ResultButtonKind kind, CaptureHost& host);

}  // namespace brivanta::capture_view
