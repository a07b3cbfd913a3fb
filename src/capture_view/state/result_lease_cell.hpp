#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "capture_view/recognition/result_input_records.hpp"

// The view's cell of the full-text editor's input lease: the record the last paint made, the
// lease it installed, the press on the result's text waiting for its release and the frame's input
// handler. UI thread only; shared (by reference count) between the view and that handler.
namespace brivanta::capture_view {

class ResultLeaseCell {
public:
    const std::optional<ResultLeaseRecord>& record() const { return record_; }
    const std::shared_ptr<ResultInputLease>& lease() const { return lease_; }
    const std::optional<PendingResultPress>& pending_press() const { return pending_; }
    const std::shared_ptr<ResultEditListener>& handler() const { return handler_; }

    // Keeps the paint's record (dropping the one before) when asked to, else drops the offered one.
    void store_record(std::optional<ResultLeaseRecord> record, bool keep) {
        if (keep) record_ = std::move(record);
    }
    void set_lease(std::shared_ptr<ResultInputLease> lease) { lease_ = std::move(lease); }
    // The frame's input handler, kept so that its window subscriptions live as long as it serves.
    void set_handler(std::shared_ptr<ResultEditListener> handler) { handler_ = std::move(handler); }
    // The wheel: the record and the handler go, so no later input matches the painted lease.
    void drop_record_and_handler() {
        record_.reset();
        handler_.reset();
    }
    // Empties the cell when `lease` still owns it; false otherwise.
    bool release(const ResultInputLease& lease) {
        if (lease_.get() != &lease) return false;
        record_.reset();
        lease_.reset();
        pending_.reset();
        return true;
    }
    void set_pending_press(PendingResultPress press) { pending_ = std::move(press); }
    std::optional<PendingResultPress> take_pending_press() { return std::exchange(pending_, std::nullopt); }
    void clear_pending_press() { pending_.reset(); }

private:
    std::optional<ResultLeaseRecord> record_;
    std::shared_ptr<ResultInputLease> lease_;
    std::optional<PendingResultPress> pending_;
    std::shared_ptr<ResultEditListener> handler_;
};

}  // namespace brivanta::capture_view
