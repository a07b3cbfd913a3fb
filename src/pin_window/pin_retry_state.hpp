#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/retry/local_line_plan.hpp"
#include "ocr/retry/local_retry_completion.hpp"
#include "ocr/text_layer.hpp"
#include "pin_window/pin_ocr_signature.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The local line retry of a pin's recognised image: one line cut out and recognised again in the
// background, its text offered as a candidate beside the original, which it never replaces.
namespace brivanta::pin_window {

// A marker compared by identity: every deferred step carries the markers it was made for and does
// nothing once one of them was replaced.
using PinRetryToken = std::shared_ptr<const int>;
inline PinRetryToken fresh_pin_retry_token() { return std::make_shared<const int>(0); }

// What a retry request answers: the installed result (by identity), the content it was made from
// and the pin's recognition generation. Any difference kills the request. The shared record is
// the request's ticket in the slot.
struct PinRetryIdentity {
    std::shared_ptr<const ocr::OcrResult> result;
    PinOcrSignature signature;
    std::uint64_t generation = 0;
};

// The planner's answer for one selection, kept so that the start button does not plan each frame.
struct PinRetryPlanCache {
    ocr::TextLayerRange range;
    std::expected<ocr::LocalLinePlan, ocr::LocalRetryFailure> outcome;
};

// Where the selection highlight was last painted: for which request, which range, and the image
// placement and display scale then. A click's start runs only while the pin still looks so.
struct PinRetryAnchor {
    std::shared_ptr<const PinRetryIdentity> request;
    ocr::TextLayerRange range;
    double origin_x = 0, origin_y = 0, zoom = 0;
    float display_scale = 0;
};

// What a startable button carries to its click: the request, the range, its plan, whether it came
// from the slot's pending request, the popup flag and intent generation it was drawn with, and the
// image placement and display scale then (a pin zoomed or panned since starts nothing).
struct PinRetryIntentSnapshot {
    std::shared_ptr<const PinRetryIdentity> identity;
    ocr::TextLayerRange range;
    ocr::LocalLinePlan plan;
    bool from_pending = false;
    bool popup_open = false;
    PinRetryToken generation;
    double origin_x = 0, origin_y = 0, zoom = 0;
    float display_scale = 0;
};

// What the popup's Retry carries when nothing can start: the refusal kind it shows, and what the
// pin looked like, so that a changed pin shows nothing.
struct PinRetryRefusalSnapshot {
    std::optional<ocr::TextLayerRange> selection;
    bool popup_open = false;
    PinRetryToken generation;
    std::shared_ptr<const PinRetryIdentity> identity;
    std::uint8_t kind = 0;
};

// A recorded start: the snapshot with the element that had the keyboard at the click, which must
// keep it until the start runs; armed by the next painted frame, run by the one after.
struct PinRetryIntent {
    PinRetryIntentSnapshot snapshot;
    ui::FocusHandle focus;
    ui::Subscription blur;
    PinRetryToken subscription;
    PinRetryToken armed;
};

enum class PinCandidateAction : std::uint8_t { Copy = 0, Retry = 1, Discard = 2 };

// What the popup's buttons carry while a candidate shows: the candidate and the request it answers.
struct PinCandidatePayload {
    PinRetryToken candidate;
    std::shared_ptr<const std::string> text;
    std::size_t start = 0, end = 0;
    bool reversed = false;
    std::shared_ptr<const PinRetryIdentity> request;
    PinOcrSignature signature;
    std::uint64_t generation = 0;
};

// A Copy or Retry clicked on the popup, run on the next frame while the keyboard stays where it was.
struct PinPendingCandidateAction {
    PinCandidatePayload payload;
    PinRetryToken token;
    // The element that had the keyboard at the click, and the watch that drops the action when it
    // loses it.
    ui::FocusHandle focus;
    ui::Subscription blur;
    PinCandidateAction action = PinCandidateAction::Copy;
    bool scheduled = false;
};

// The candidate text's wrapped lines: each line's byte range, and where the first one starts.
struct PinCandidateLines {
    struct Line {
        std::size_t start = 0, end = 0;
    };
    std::vector<Line> lines;
    float top = 0;
    float line_height = 0;
};

// The candidate text's layout as last painted: the lines, the text area's bounds in the window and
// its scroll metrics.
struct PinCandidateLayout {
    std::shared_ptr<const PinCandidateLines> lines;
    ui::Bounds bounds;
    float scroll = 0;
    float max_scroll = 0;
    float display_scale = 1;
};

// The visual line the caret went to with Up or Down, kept while the caret stays on it.
struct PinRememberedLine {
    std::shared_ptr<const PinCandidateLines> layout;
    std::size_t line = 0;
    std::size_t caret = 0;
};

// The candidate of an accepted retry: its text, never edited, and the selected part [start, end)
// with the caret at the start when `reversed`.
struct PinRetryCandidate {
    std::shared_ptr<const std::string> text;
    PinRetryToken token;
    std::size_t start = 0, end = 0;
    bool reversed = false;
    bool selecting = false;
    std::size_t drag_anchor = 0;
    // Ends a pointer selection when the text loses the keyboard.
    ui::Subscription blur;
    // The field's per-frame interaction state.
    std::optional<PinPendingCandidateAction> pending;
    std::optional<std::chrono::steady_clock::time_point> press_time;
    ui::Point pointer;
    std::optional<PinCandidateLayout> layout;
    PinRetryToken after_layout;
    std::optional<PinRememberedLine> remembered;
    // The x the caret keeps across consecutive Up and Down moves.
    std::optional<float> preferred_x;
    bool pressed = false;
    bool reveal = false;
};

struct PinLocalRetryState {
    ocr::LocalRetryTaskSlot slot;
    // The identity of the result this state belongs to; each request's ticket.
    std::shared_ptr<const PinRetryIdentity> identity;
    ocr::OcrProfile profile = ocr::OcrProfile::Tiny;
    bool running = false;
    std::optional<ocr::TextLayerRange> running_range;
    // The plan of the slot's pending request, for a Retry of the same line.
    std::optional<ocr::LocalLinePlan> pending_plan;
    // When the running retry started: its progress sweep's clock.
    std::optional<std::chrono::steady_clock::time_point> started;
    // The candidate of the last accepted retry.
    std::optional<PinRetryCandidate> candidate;
    // The candidate text's keyboard focus, made with the state.
    ui::FocusHandle candidate_focus;
    core::BilingualText title;
    core::BilingualText status;
    bool popup_open = false;
    std::optional<PinRetryPlanCache> plan;
    std::optional<PinRetryAnchor> anchor;
    std::optional<PinRetryIntent> intent;
    // A wheel turn over the start button or the popup, taken there so that the pin does not zoom.
    bool wheel_taken = false;
    // Replaced each time the intent is cleared, so that a button drawn before cannot record one.
    PinRetryToken intent_generation = fresh_pin_retry_token();
};

}  // namespace brivanta::pin_window
