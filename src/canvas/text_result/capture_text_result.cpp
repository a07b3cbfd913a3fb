/*
 * Tracks which recognition requests may still deliver, pairing a ticket with a cancellable task
 * for the first request and for a retry. Starting a request stores the same request id in both
 * halves, and a claim succeeds only while both still hold it, so a receipt is accepted once.
 * Showing or leaving a result raises the generation, which outdates earlier tickets.
 * make_recognition_job stands apart: it checks and packs the pixels for a worker without touching
 * the session.
 */
#include "canvas/text_result/capture_text_result.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/checked_math.hpp"

namespace brivanta::canvas {

namespace {

constexpr const char* kFirstReason = "结果会话初次识别失效";
constexpr const char* kRetryReason = "结果重试失效，保留原文与标记";

template <class Request>
void withdraw(OcrTaskSlot<Request>& slot, const char* reason) {
    // take() empties the slot before the cancellation runs, so the slot no longer shows the task
    // while its hook is called.
    if (auto task = slot.take()) cancel_ocr_task_with_reason(std::move(*task), reason);
}

bool revisions_equal(const render::CaptureContentKey& a, const render::CaptureContentKey& b) {
    return a.content_revision == b.content_revision && a.edit_revision == b.edit_revision && a.edit_epoch == b.edit_epoch;
}

// Claims a pending ticket whose task slot holds the same request.
std::optional<ResultRequestTicket> claim(std::optional<ResultRequestTicket>& ticket, OcrTaskSlot<ResultRequestTicket>& slot,
                                         std::uint64_t request_id) {
    if (!ticket || ticket->request_id != request_id || !slot.pending() || slot.pending()->request.request_id != request_id)
        return std::nullopt;
    // The id is passed by value and so outlives the task, which this call removes from the slot
    // and cancels.
    release_task_on_receipt(slot, slot.pending()->id);
    return std::exchange(ticket, std::nullopt);
}

}  // namespace

void TextResultSession::withdraw_first() { withdraw(first_task, kFirstReason); }
// Clears the ticket as well, whereas withdraw_first leaves request_ to its callers, which report
// whether one was pending.
void TextResultSession::withdraw_retry() {
    withdraw(retry_task, kRetryReason);
    retry_request_.reset();
}

std::uint64_t TextResultSession::next_request_id() {
    // Wrapping would reuse ids and let an old receipt claim a newer ticket. Ids start at 1, so 0
    // is never issued.
    if (last_request_id_ == std::numeric_limits<std::uint64_t>::max()) {
        std::fputs("OCR 结果请求身份计数耗尽\n", stderr);
        std::abort();
    }
    return ++last_request_id_;
}

bool TextResultSession::restart(std::optional<render::CaptureContentKey> key) {
    withdraw_first();
    const bool pending = std::exchange(request_, std::nullopt).has_value();
    // Raised even when nothing is pending, because a ticket copy held elsewhere must stop matching
    // too.
    ++generation_;
    result_key_ = std::move(key);
    owner = 0;
    withdraw_retry();
    return pending;
}

bool TextResultSession::reset(const render::CaptureContentKey& key) { return restart(key); }

bool TextResultSession::leave() { return restart(std::nullopt); }

bool TextResultSession::cancel_requests() {
    withdraw_retry();
    withdraw_first();
    return std::exchange(request_, std::nullopt).has_value();
}

ResultRequestTicket TextResultSession::begin_request(const render::CaptureContentKey& key, std::uint64_t owner_now) {
    // Replaces a pending retry as well as a pending first request. The generation and result_key_
    // stay as they are, since the shown result has not changed.
    cancel_requests();
    ResultRequestTicket ticket{key, next_request_id(), generation_, owner_now, false};
    first_task.register_task(ticket);
    request_ = ticket;
    return ticket;
}

std::optional<ResultRequestTicket> TextResultSession::begin_retry(const render::CaptureContentKey& key, std::uint64_t owner_now) {
    if (request_ || retry_request_ || !result_key_ || !render::capture_key_whole_equals(*result_key_, key))
        return std::nullopt;
    ResultRequestTicket ticket{key, next_request_id(), generation_, owner_now, true};
    retry_task.register_task(ticket);
    retry_request_ = ticket;
    return ticket;
}

bool TextResultSession::ticket_valid(const ResultRequestTicket& ticket, const std::optional<render::CaptureContentKey>& current,
                                     std::uint64_t owner_now, bool with_area) const {
    if (ticket.generation != generation_ || ticket.owner != owner_now || !current) return false;
    // The revisions are compared whatever with_area says, so a changed revision or epoch outdates
    // the ticket even when the area is ignored.
    if (!render::capture_key_same_content(ticket.key, *current, with_area) ||
        !revisions_equal(ticket.key, *current))
        return false;
    // A retry also needs the result it was started from to be the one still shown.
    return !ticket.is_retry || (result_key_ && render::capture_key_whole_equals(*result_key_, ticket.key));
}

bool TextResultSession::invalidate_requests(const std::optional<render::CaptureContentKey>& current, std::uint64_t owner_now,
                                            bool with_area) {
    if (retry_request_ && !ticket_valid(*retry_request_, current, owner_now, with_area)) withdraw_retry();
    if (request_ && !ticket_valid(*request_, current, owner_now, with_area)) {
        withdraw_first();
        request_.reset();
        return true;
    }
    return false;
}

// Stricter than ticket_valid, as the whole key must be equal. It does not look at the pending
// tickets: one withdrawn by cancel_requests keeps its generation and can still match here, and
// only the claim functions notice that it is gone.
bool TextResultSession::receipt_matches(const ResultRequestTicket& ticket, const render::CaptureContentKey& current,
                                        std::uint64_t owner_now) const {
    if (ticket.generation != generation_ || ticket.owner != owner_now ||
        !render::capture_key_whole_equals(ticket.key, current))
        return false;
    return !ticket.is_retry || (result_key_ && render::capture_key_whole_equals(*result_key_, ticket.key));
}

// Compares ids only; key, generation and owner are left to receipt_matches.
std::optional<ResultRequestTicket> TextResultSession::claim_receipt(std::uint64_t request_id) {
    return claim(request_, first_task, request_id);
}

std::optional<ResultRequestTicket> TextResultSession::claim_retry_receipt(std::uint64_t request_id) {
    return claim(retry_request_, retry_task, request_id);
}

std::optional<RecognitionJob> make_recognition_job(const image::BgraImage& image, const render::CaptureContentKey& key,
                                                   bool flag_a, bool copy_only) {
    const auto& area = key.area;
    if (!core::fits_within(area, key.canvas_rect.width, key.canvas_rect.height)) return std::nullopt;
    if (image.width != area.width || image.height != area.height || image.width > 65'535 || image.height > 65'535 ||
        std::uint64_t{image.width} * image.height > render::kComposePixelBudget || !image.has_consistent_size())
        return std::nullopt;
    // The area is relative to the canvas, so a canvas at x = -1920 with an area at x = 100 puts
    // the image at -1820.
    const auto x = core::checked_add<std::int64_t>(key.canvas_rect.x, area.x);
    const auto y = core::checked_add<std::int64_t>(key.canvas_rect.y, area.y);
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min(), kMax = std::numeric_limits<std::int32_t>::max();
    // The far edge must fit 32 bits too, so adding width to screen_x later cannot overflow: x =
    // 2147483000 with width 1000 is refused.
    if (!x || !y || *x < kMin || *y < kMin || *x + image.width > kMax || *y + image.height > kMax) return std::nullopt;
    // The pixels are copied into shared ownership, so the job stays usable after the caller
    // changes or frees its image. The int merely gives each job's liveness handle an object of its
    // own.
    return RecognitionJob{key, std::make_shared<const image::BgraImage>(image), std::make_shared<int>(0),
                          static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y), image.width, image.height,
                          flag_a, copy_only};
}

}  // namespace brivanta::canvas
