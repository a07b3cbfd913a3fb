#pragma once

#include <string_view>

#include "core/bilingual_text.hpp"
#include "ocr/text_layer.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// The local line retry on a pin: the selection inside one recognised line is cut out of the pin's
// image with a 4 px margin and recognised again in the background; the text comes back as a
// candidate in a popup that can be copied, retried or discarded. The recognition result, its text
// layer, the selection and the pin's drawing never change. The request slot is the shared one
// (ocr/retry); this is the pin's side: the identity that binds a request to one result of one
// content, the gates every step passes, and revocation.
namespace brivanta::pin_window {

class PinView;
struct PinLocalRetryState;

// The state belongs to the installed result of the content shown now, with text selection on.
bool pin_local_retry_is_current(const PinView& view);

// The keyboard is on the pin (its view or the find bar's query) or on the candidate's text.
bool pin_owns_focus(const PinView& view, const ui::Window& window);
bool pin_candidate_has_focus(const PinView& view, const ui::Window& window);

// No foreign pointer gesture runs: nothing holds the pointer and the text layer takes input, or
// the pointer selects inside the candidate text. `relaxed` admits the press that starts that.
bool pin_retry_pointer_idle(const PinView& view, const ui::Window& window, bool relaxed);

// The selection highlight was last painted for this state's request, this selection and the
// image's placement and display scale now.
bool pin_retry_anchor_current(const PinView& view, const ui::Window& window);

// A retry may act now: the window is active with the keyboard in the pin, the state is current,
// no foreign pointer gesture runs, the anchor is current and, while a retry runs, the selection is
// still the one it was started for.
bool pin_local_retry_can_act(const PinView& view, const ui::Window& window, bool relaxed = false);

// Before each render, each start and each outcome: a state of another result goes (and one for
// the installed result is made), an inactive window revokes, an intent that lost its keyboard or
// its validity goes, and a new selection is planned once.
void sync_pin_local_retry(PinView& view, ui::Window& window);

// Starts the retry of the line holding [start, end) when it may act and that is the selection.
void start_pin_line_retry(PinView& view, ui::Window& window, ocr::TextLayerRange range);

// Copies the candidate's selected part, or the whole candidate; the pin and the candidate stay.
void copy_pin_candidate(PinView& view, ui::Window& window);

// Retries the line of the slot's pending request again.
void retry_pin_candidate_line(PinView& view, ui::Window& window);

// Revocation reasons, passed to the job's cancel and written out when its hook fails.
inline constexpr std::string_view kRetryBlurReason = "贴图失焦，撤销局部候选";
inline constexpr std::string_view kRetryBlurAtRenderReason = "贴图失焦，撤销局部意图";
inline constexpr std::string_view kRetryDiscardReason = "显式丢弃候选";
inline constexpr std::string_view kRetrySelectionReason = "原图选字意图改变";
inline constexpr std::string_view kRetryFindSelectReason = "查找显式选择改变局部意图";
inline constexpr std::string_view kRetrySensitiveReason = "打开敏感文字候选";

// Cancels the request and its job, drops the candidate and the plan, closes the popup and
// forgets the anchor.
void discard_pin_local_candidate(PinView& view, std::string_view reason);

// Drops a recorded start and renews the intent generation.
void clear_pin_retry_intent(PinLocalRetryState& retry);

// Cancels the slot's job with a reason that is written out when the job's cancel hook fails.
void cancel_pin_line_retry(PinLocalRetryState& retry, std::string_view reason);

}  // namespace brivanta::pin_window
