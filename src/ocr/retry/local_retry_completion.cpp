/*
 * Registers, finishes and cancels the one line retry a task slot can hold. A request is planned
 * first, then takes over the slot under a new generation number; the finished job comes back with
 * a receipt of ticket and generation, and its outcome is taken only while both still match the
 * slot. The functions work on the shared slot without a lock of their own, so callers must keep
 * their calls from overlapping.
 */
#include "ocr/retry/local_retry_completion.hpp"

#include "core/utf8.hpp"
#include "ocr/graphemes.hpp"
#include "ocr/retry/local_candidate_rules.hpp"

namespace brivanta::ocr {

namespace {

constexpr std::size_t kCandidateBytes = 65'536;

std::string cut_failure_text(std::string text) {
    if (text.size() <= kMaxRetryFailureBytes) return text;
    text.resize(core::utf8_character_start(text, kMaxRetryFailureBytes));
    return text;
}

}  // namespace

LocalRetryVerdict complete_local_retry(LocalRetryTaskSlot& slot, const RetryReceipt& receipt, bool still_current,
                                       RetryOutcome outcome) {
    // A newer request has raised the generation and replaced the ticket, so a late outcome of the
    // old job ends here and leaves the slot as it is.
    if (!slot.running || slot.running->generation != receipt.generation || slot.running->ticket != receipt.ticket ||
        receipt.ticket != slot.current)
        return LocalRetryVerdict::NotCurrent;
    if (!still_current) {
        cancel_local_retry_slot(slot);
        return LocalRetryVerdict::Stale;
    }
    // The job leaves the slot before the outcome is read, so every verdict below finds no running
    // job. The ticket stays in `current` except after a cancelled outcome.
    release_retry_owner(slot, receipt.generation);
    if (std::holds_alternative<RetryCancelled>(outcome)) {
        slot.current.reset();
        slot.failure.reset();
        return LocalRetryVerdict::Cancelled;
    }
    if (auto* error = std::get_if<std::string>(&outcome)) {
        slot.failure = cut_failure_text(std::move(*error));
        return LocalRetryVerdict::Failed;
    }
    auto& result = std::get<OcrResult>(outcome);
    if (!result_within_budgets(result, kCandidateBytes)) {
        slot.failure = "局部重新识别候选超过预算";
        return LocalRetryVerdict::Failed;
    }
    if (result.text.empty() || is_white_space(result.text)) {
        slot.failure = "局部重新识别未得到文字";
        return LocalRetryVerdict::Failed;
    }
    slot.candidate = RetryCandidate{std::move(result.text), receipt.ticket};
    slot.failure.reset();
    return LocalRetryVerdict::Accepted;
}

std::expected<RetryRegistration, std::uint8_t> begin_line_retry_request(
    LocalRetryTaskSlot& slot, RetryTicket ticket, bool allowed, bool source_unchanged, const OcrResult& result,
    std::uint64_t start, std::uint64_t end, const RetryImageRect& image, std::uint32_t padding) {
    if (!allowed) return std::unexpected(std::uint8_t{0});
    if (!source_unchanged) return std::unexpected(std::uint8_t{1});
    // Planning comes before the first change to the slot, so a refused request leaves a running
    // job, its ticket and any earlier candidate in place.
    auto plan = plan_local_line_retry(result, start, end, image, padding);
    if (!plan) return std::unexpected(static_cast<std::uint8_t>(plan.error()));
    if (slot.running) slot.running->cancel.cancel_and_drop();
    const std::uint64_t generation = ++slot.task_counter;
    core::CancelSource cancel;
    slot.running = RetryJob{ticket, generation, cancel};
    slot.current = ticket;
    slot.candidate.reset();
    slot.failure.reset();
    return RetryRegistration{std::move(ticket), *plan, generation, cancel.token()};
}

bool cancel_local_retry_slot(LocalRetryTaskSlot& slot) {
    // Read first, since the resets below clear both.
    const bool had = slot.current != nullptr || slot.running.has_value();
    slot.current.reset();
    if (slot.running) {
        slot.running->cancel.cancel_and_drop();
        slot.running.reset();
    }
    slot.candidate.reset();
    slot.failure.reset();
    return had;
}

bool release_retry_owner(LocalRetryTaskSlot& slot, std::uint64_t generation) {
    if (!slot.running || slot.running->generation != generation) return false;
    slot.running->cancel.cancel_and_drop();
    slot.running.reset();
    return true;
}

}  // namespace brivanta::ocr
