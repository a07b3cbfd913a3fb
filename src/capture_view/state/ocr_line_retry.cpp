/*
 * Carries one line's retry from its request to a candidate or a failure, along with what the popup
 * shows. `begin` keeps only the typed request and leaves the slot alone; `request` hands it out
 * only while the slot holds that same object. `revoke` and move assignment cancel the slot before
 * they drop or replace the rest.
 */
#include "capture_view/state/ocr_line_retry.hpp"

#include <utility>

namespace brivanta::capture_view {

// A moved-from std::optional stays engaged, so the exchanges with nullopt are what leave `other`
// without a candidate or a retried line.
OcrLineRetry::OcrLineRetry(OcrLineRetry&& other) noexcept
    : result_(other.result_),
      slot_(std::exchange(other.slot_, {})),
      request_(std::move(other.request_)),
      candidate_(std::exchange(other.candidate_, std::nullopt)),
      retried_(std::exchange(other.retried_, std::nullopt)),
      title_(std::move(other.title_)),
      status_(std::move(other.status_)),
      shown_(std::exchange(other.shown_, false)),
      focused_(std::exchange(other.focused_, false)) {}

OcrLineRetry& OcrLineRetry::operator=(OcrLineRetry&& other) noexcept {
    if (this == &other) return *this;
    // The old slot is overwritten below, after which this object could no longer cancel its job.
    ocr::cancel_local_retry_slot(slot_);
    result_ = other.result_;
    slot_ = std::exchange(other.slot_, {});
    request_ = std::move(other.request_);
    candidate_ = std::exchange(other.candidate_, std::nullopt);
    retried_ = std::exchange(other.retried_, std::nullopt);
    title_ = std::move(other.title_);
    status_ = std::move(other.status_);
    shown_ = std::exchange(other.shown_, false);
    focused_ = std::exchange(other.focused_, false);
    return *this;
}

std::shared_ptr<const LineRetryRequest> OcrLineRetry::request() const {
    if (!request_ || slot_.current != request_) return nullptr;
    return request_;
}

void OcrLineRetry::begin(std::shared_ptr<const LineRetryRequest> request, core::BilingualText title,
                         core::BilingualText status) {
    // Copies the plan out before the move below leaves `request` null.
    retried_ = request ? std::optional(request->plan) : std::nullopt;
    request_ = std::move(request);
    candidate_.reset();
    title_ = std::move(title);
    status_ = std::move(status);
    shown_ = true;
}

void OcrLineRetry::show_failure(const ocr::LocalLinePlan& line, core::BilingualText title, core::BilingualText status) {
    retried_ = line;
    request_.reset();
    candidate_.reset();
    title_ = std::move(title);
    status_ = std::move(status);
    shown_ = true;
}

void OcrLineRetry::accept(std::string text) {
    candidate_.emplace();
    // The new allocation is the candidate's identity; the 0 in it carries no meaning.
    candidate_->request = std::make_shared<const int>(0);
    candidate_->candidate_text = std::move(text);
}

void OcrLineRetry::select(std::size_t start, std::size_t end, bool reversed) {
    if (!candidate_) return;
    candidate_->start = start;
    candidate_->end = end;
    candidate_->reversed = reversed;
}

void OcrLineRetry::revoke() {
    ocr::cancel_local_retry_slot(slot_);
    request_.reset();
    retried_.reset();
    candidate_.reset();
    status_ = {};
    shown_ = false;
    focused_ = false;
}

}  // namespace brivanta::capture_view
