/*
 * Turns a returned recognition into one step for the view to carry out. A claim function first
 * settles whether the receipt is dropped, stale or current; the planner then combines that with
 * the result kind, the job's flags and the shown status to choose a step and its message.
 * Selection text goes through a similar planner of its own, with the claim given as flags. The
 * remaining functions check QR receipts and build notice texts. Only the claims change state, in
 * the session or slot passed to them.
 */
#include "canvas/text_result/recognition_receipts.hpp"

#include <algorithm>
#include <vector>

#include "canvas/text_result/result_table.hpp"
#include "core/utf8.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::canvas {
namespace {

// Cancelling looks for these texts in the status line, so they must equal what was shown there
// byte for byte.
const core::BilingualText kLocalProgress{"正在本机识别文字…", "Recognizing text locally…"};
const core::BilingualText kSelectionProgress{"正在捕获选区文字…", "Capturing text in the selection…"};

// Either language counts, whatever the interface language is now.
bool shows(std::string_view status, const core::BilingualText& text) { return status == text.zh || status == text.en; }

}  // namespace

ReceiptClaim claim_ticket_receipt(TextResultSession& session, std::uint64_t request_id,
                                  const std::optional<render::CaptureContentKey>& current_key, std::uint64_t owner,
                                  bool edit_uncommitted, bool view_takes_results) {
    const auto ticket = session.claim_receipt(request_id);
    if (!ticket) return ReceiptClaim::dropped;
    // The key is tested before it is dereferenced; a missing key makes the claimed receipt stale,
    // not dropped.
    const bool current = current_key && session.receipt_matches(*ticket, *current_key, owner) && !edit_uncommitted &&
                         view_takes_results;
    return current ? ReceiptClaim::current : ReceiptClaim::stale;
}

ReceiptClaim claim_request_receipt(RecognitionRequestSlot& slot, const void* token_identity,
                                   const std::optional<render::CaptureContentKey>& current_key) {
    // The claim empties the slot, so the request is read first.
    const auto request = slot.pending() ? std::optional(slot.pending()->request) : std::nullopt;
    if (!claim_recognition_request(slot, token_identity)) return ReceiptClaim::dropped;
    // Reading the request here relies on a successful claim meaning that the slot held one when it
    // was copied above.
    const bool current = current_key && render::keyed_request_matches(*request, *current_key, true);
    return current ? ReceiptClaim::current : ReceiptClaim::stale;
}

TextOutcome text_result_outcome(const std::optional<core::BilingualText>& error, bool copy_only, bool current,
                                std::string_view text) {
    // An error wins over staleness, so a failed copy-only job reports its own error and not the
    // changed capture.
    if (error) return {TextResultOutcome::message, *error};
    if (copy_only && !current)
        return {TextResultOutcome::message,
                core::BilingualText{"识别期间截图范围或内容已改变，请重新识别文字",
                                    "The capture area or content changed during recognition; recognize the text again"}};
    // A blank text is installed even for a copy-only job, so the copy step is not planned with
    // nothing to copy.
    if (!copy_only || text_is_blank(text)) return {TextResultOutcome::install};
    return {TextResultOutcome::copy};
}

// The order of the tests sets the priority: cancellation comes before staleness, so a cancelled
// job on a changed capture does not ask for a new recognition. Past the stale test the claim is
// known to be current.
ReceiptPlan plan_recognition_receipt(const RecognitionReceiptFacts& f) {
    if (f.claim == ReceiptClaim::dropped) return {};
    if (f.result == ReceiptResult::cancelled) {
        if (f.quick_action_waiting)
            return {ReceiptStep::notice, core::BilingualText{"识别已取消，选区已保留", "Recognition canceled; selection kept"}};
        // Unless the flag forces it, the status is cleared only while it still shows the progress
        // text, so a newer message survives.
        if (f.clear_progress_on_cancel || shows(f.status, kLocalProgress)) return {ReceiptStep::clear_status};
        return {ReceiptStep::keep};
    }
    if (f.claim == ReceiptClaim::stale) {
        if (f.quick_action_waiting)
            return {ReceiptStep::notice, core::BilingualText{"截图范围或内容已改变，请重试", "Capture changed; retry"}};
        return {ReceiptStep::status,
                core::BilingualText{"识别期间截图范围、内容或结果会话已改变，请重新识别",
                                    "The capture area, content or result session changed; recognize again"}};
    }
    if (f.smart_effect) {
        if (f.result == ReceiptResult::error) return {ReceiptStep::status, f.error};
        return {ReceiptStep::smart_effect};
    }
    // Errors take this path too, because the result kind has not been looked at yet for a waiting
    // quick action.
    if (f.quick_action_waiting) return {ReceiptStep::quick_action};
    // The error is passed on only when the result kind is an error, so a leftover message cannot
    // turn a text into a failure. A job that is not copy-only counts as current.
    const auto outcome = text_result_outcome(f.result == ReceiptResult::error ? f.error : std::nullopt, f.copy_only,
                                             !f.copy_only || f.copy_only_current, f.text);
    switch (outcome.outcome) {
        case TextResultOutcome::message: return {ReceiptStep::status, outcome.message};
        case TextResultOutcome::install: return {ReceiptStep::install};
        case TextResultOutcome::copy: return {ReceiptStep::copy};
    }
    return {};
}

core::BilingualText smart_effect_status(const core::Result<std::size_t>& processed) {
    if (!processed) return processed.error().message();
    if (*processed == 0) return {"未发现可处理的文字区域", "No text regions found to process"};
    return {"已处理识别到的文字区域，可一次撤销。请检查识别遗漏。",
            "Recognized text regions processed; undo reverts them at once. Check for missed text."};
}

SelectionTextPlan plan_selection_text_receipt(const SelectionTextFacts& f) {
    if (!f.claimed) return {};
    // Cancellation is handled before the selection is compared, so a cancelled capture never
    // reports a changed selection.
    if (f.result == ReceiptResult::cancelled)
        return {shows(f.status, kSelectionProgress) ? SelectionTextStep::clear_status : SelectionTextStep::keep};
    if (!f.current)
        return {SelectionTextStep::status,
                core::BilingualText{"选区已改变，请重新捕获文字", "The selection changed; capture the text again"}};
    if (f.result == ReceiptResult::error) return {SelectionTextStep::status, f.error};
    if (f.copy_only && !f.ready_for_copy)
        return {SelectionTextStep::status,
                core::BilingualText{"文字捕获期间截图范围或内容已改变，请重新捕获文字",
                                    "The capture area or content changed while capturing text; capture it again"}};
    // Comes after the copy-only readiness test, so a copy-only job that is no longer ready does
    // not fall back to recognition.
    if (!f.has_text) return {SelectionTextStep::recognise};
    if (f.copy_only && !text_is_blank(f.text)) return {SelectionTextStep::copy};
    return {SelectionTextStep::install};
}

bool qr_receipt_used(std::uint64_t receipt_run, std::uint8_t receipt_step, std::uint64_t runner_run, bool waiting,
                     std::optional<std::uint8_t> current_step) {
    // An empty current step compares unequal to every step number, 0 included.
    return receipt_run == runner_run && waiting && current_step == receipt_step;
}

core::BilingualText qr_copied_notice(std::string_view decoded) {
    // Counts the bytes that begin a character: "A码" is four bytes, two of them continuations, so N
    // is 2.
    const auto count = std::to_string(std::ranges::count_if(decoded, [](char c) { return !core::is_utf8_continuation(c); }));
    return {"已复制二维码内容 " + count + " 字", "Copied " + count + " QR chars"};
}

std::string quick_action_notice(std::uint64_t completed, const core::BilingualText& text,
                                std::span<const core::BilingualText> notes) {
    const bool english = settings::ui_language_is_english();
    std::string first = settings::pick_ui_text_pair(text);
    // The prefix is added before the duplicates are sought, so with completed above 0 a note equal
    // to the bare text still appears.
    if (completed > 0)
        first = (english ? "Completed " : "已完成 ") + std::to_string(completed) +
                (english ? " steps; next step failed: " : " 步，后续失败：") + first;
    std::vector<std::string> parts{first};
    for (const auto& note : notes) {
        const std::string& part = settings::pick_ui_text_pair(note);
        if (std::ranges::find(parts, part) == parts.end()) parts.push_back(part);
    }
    std::string joined;
    // The separator goes in only once something has been joined: "A" with notes "B", "B" gives "A;
    // B" in English.
    for (const auto& part : parts) joined += (joined.empty() ? "" : (english ? "; " : "；")) + part;
    return joined;
}

}  // namespace brivanta::canvas
