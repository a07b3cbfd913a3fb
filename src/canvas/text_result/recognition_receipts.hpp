#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "canvas/text_result/capture_text_result.hpp"
#include "canvas/text_result/stale_jobs.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"

// What the capture window does with a recognition that comes back from its worker: claim the
// request, decide whether the result still belongs to the capture, then install, copy, apply or
// report. The decisions are here; the view carries them out. UI thread only.
namespace brivanta::canvas {

// How a receipt stands after its claim.
enum class ReceiptClaim : std::uint8_t {
    dropped,  // no longer pending: dropped without a word
    stale,    // claimed, but the capture, owner or view changed meanwhile
    current,
};

// A receipt of the text-result session (its ticket's request id). Current when the key exists,
// the ticket still fits it and the owner, the full-text edit holds no uncommitted edit and the
// view takes results.
ReceiptClaim claim_ticket_receipt(TextResultSession& session, std::uint64_t request_id,
                                  const std::optional<render::CaptureContentKey>& current_key, std::uint64_t owner,
                                  bool edit_uncommitted, bool view_takes_results);

// A receipt of the recognition request, found by its token's identity. Current when the key
// exists and the request matches it, areas compared.
ReceiptClaim claim_request_receipt(RecognitionRequestSlot& slot, const void* token_identity,
                                   const std::optional<render::CaptureContentKey>& current_key);

// What a recognised text leads to: a message (an error, or a copy-only job that went stale), the
// result installed (not copy-only, or a blank copy-only result), or the text copied.
enum class TextResultOutcome : std::uint8_t { copy = 0, install = 1, message = 2 };
struct TextOutcome {
    TextResultOutcome outcome = TextResultOutcome::install;
    std::optional<core::BilingualText> message{};
};
TextOutcome text_result_outcome(const std::optional<core::BilingualText>& error, bool copy_only, bool current,
                                std::string_view text);

enum class ReceiptResult : std::uint8_t { cancelled, error, text };

struct RecognitionReceiptFacts {
    ReceiptClaim claim = ReceiptClaim::dropped;
    ReceiptResult result = ReceiptResult::cancelled;
    std::optional<core::BilingualText> error{};
    std::string_view text{};
    bool smart_effect = false;
    bool copy_only = false;
    bool clear_progress_on_cancel = false;
    bool quick_action_waiting = false;  // the quick action waits on a recognition step
    bool copy_only_current = false;     // `capture_job_is_current` for the job's own record
    std::string_view status{};          // the status text now shown
};

enum class ReceiptStep : std::uint8_t {
    drop,          // nothing at all
    keep,          // claimed; nothing else changes
    clear_status,
    status,        // the status becomes `text`
    notice,        // `show_capture_notice` with `text`
    smart_effect,  // apply the effect as one undoable step, then `smart_effect_status`
    quick_action,  // the quick action's text or table copy takes the result
    install,       // clear the status, install the result, its table and the overlay
    copy,          // copy the text; on success the window exits, else install and keep the copy
};
struct ReceiptPlan {
    ReceiptStep step = ReceiptStep::drop;
    std::optional<core::BilingualText> text{};
};
// Every claimed receipt also clears the view's recognition-running flag.
ReceiptPlan plan_recognition_receipt(const RecognitionReceiptFacts& facts);

// The status after a smart effect: its error, or how many regions were processed.
core::BilingualText smart_effect_status(const core::Result<std::size_t>& processed);

struct SelectionTextFacts {
    bool claimed = false;
    bool current = false;  // same placement and selection, and the selection key still matches
    ReceiptResult result = ReceiptResult::cancelled;
    std::optional<core::BilingualText> error{};
    bool has_text = false;  // the controls gave a text (an empty result falls back to recognition)
    std::string_view text{};
    bool copy_only = false;
    bool ready_for_copy = false;  // idle, no menu, no result, nothing pending, revisions as at start
    std::string_view status{};
};
enum class SelectionTextStep : std::uint8_t {
    drop, keep, clear_status, status,
    recognise,  // fall back to the local engine on the selection (keeping the copy-only flag)
    copy,       // copy; on success exit, else install without a key and keep the copy
    install,    // clear the status and install the text without a key
};
struct SelectionTextPlan {
    SelectionTextStep step = SelectionTextStep::drop;
    std::optional<core::BilingualText> text{};
};
SelectionTextPlan plan_selection_text_receipt(const SelectionTextFacts& facts);

// A QR step receipt is used only for the runner's current run, waiting on that very step.
bool qr_receipt_used(std::uint64_t receipt_run, std::uint8_t receipt_step, std::uint64_t runner_run, bool waiting,
                     std::optional<std::uint8_t> current_step);

// What a QR receipt saw at its start, compared with now.
struct QrReceiptStamp {
    std::optional<image::PixelRect> selection;
    std::uint64_t content_revision = 0;
    std::uint64_t edit_epoch = 0;
    friend bool operator==(const QrReceiptStamp&, const QrReceiptStamp&) = default;
};

// "已复制二维码内容 N 字" / "Copied N QR chars", N the decoded text's characters.
core::BilingualText qr_copied_notice(std::string_view decoded);

// A notice or failure of a quick action in the interface language: after `completed` steps the
// text is prefixed "已完成 n 步，后续失败：" / "Completed n steps; next step failed: "; the
// collected notes follow, each once, joined with "；" / "; ".
std::string quick_action_notice(std::uint64_t completed, const core::BilingualText& text,
                                std::span<const core::BilingualText> notes);

}  // namespace brivanta::canvas
