#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/cancel_token.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/retry/local_line_plan.hpp"

// The task slot of one window's local line retry and the completion of a finished job: whether
// its outcome still answers the slot's current request, and the candidate text or failure text it
// becomes. Tickets are the window's request records, compared by identity.
namespace brivanta::ocr {

using RetryTicket = std::shared_ptr<const void>;

struct RetryJob {
    RetryTicket ticket;
    std::uint64_t generation = 0;
    core::CancelSource cancel;
};

struct RetryCandidate {
    std::string text;
    RetryTicket ticket;
};

struct LocalRetryTaskSlot {
    // Raised by every registered request; a job's generation.
    std::uint64_t task_counter = 0;
    std::optional<RetryCandidate> candidate;
    std::optional<std::string> failure;
    std::optional<RetryJob> running;
    RetryTicket current;
};

struct RetryReceipt {
    RetryTicket ticket;
    std::uint64_t generation = 0;
};

struct RetryCancelled {};
// Cancelled, an error text, or the recognised crop.
using RetryOutcome = std::variant<RetryCancelled, std::string, OcrResult>;

enum class LocalRetryVerdict : std::uint8_t { Accepted = 0, Failed = 1, Cancelled = 2, Stale = 3, NotCurrent = 4 };

inline constexpr std::size_t kMaxRetryFailureBytes = 4096;

// `still_current`: the window is active and the ticket's source equals the current source and
// text. A stale outcome cancels the slot.
LocalRetryVerdict complete_local_retry(LocalRetryTaskSlot& slot, const RetryReceipt& receipt, bool still_current,
                                       RetryOutcome outcome);

// A registered request: the ticket it answers, its plan, its generation and its cancel token.
struct RetryRegistration {
    RetryTicket ticket;
    LocalLinePlan plan;
    std::uint64_t generation = 0;
    core::CancelToken cancel;
};

// Registers a retry of the line holding [start, end) as the slot's request, replacing and
// cancelling a running one; clears candidate and failure. Refused with kind 0 when not allowed,
// 1 when the source's result or text changed, else the planning failure's kind.
std::expected<RetryRegistration, std::uint8_t> begin_line_retry_request(
    LocalRetryTaskSlot& slot, RetryTicket ticket, bool allowed, bool source_unchanged, const OcrResult& result,
    std::uint64_t start, std::uint64_t end, const RetryImageRect& image, std::uint32_t padding);

// Releases the current ticket, cancels a running job and clears candidate and failure; true when
// a ticket or a job was there.
bool cancel_local_retry_slot(LocalRetryTaskSlot& slot);

// Takes the job of that generation out of the slot and cancels its owner; false when the slot
// runs no such job.
bool release_retry_owner(LocalRetryTaskSlot& slot, std::uint64_t generation);

}  // namespace brivanta::ocr
