#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/cancel_token.hpp"
#include "ocr/ocr_result.hpp"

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

// Releases the current ticket, cancels a running job and clears candidate and failure; true when
// a ticket or a job was there.
bool cancel_local_retry_slot(LocalRetryTaskSlot& slot);

// Takes the job of that generation out of the slot and cancels its owner; false when the slot
// runs no such job.
bool release_retry_owner(LocalRetryTaskSlot& slot, std::uint64_t generation);

}  // namespace brivanta::ocr
