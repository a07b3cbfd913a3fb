/*
 * Carries a cancel from a source to the tokens sharing its record, through an atomic flag that
 * work polls and one optional hook. The record's lock orders registration against the cancel: a
 * hook stored before the flag is set gets called unless it is removed first, and a later one is
 * refused.
 */
#include "core/cancel_token.hpp"

namespace brivanta::core {

namespace {

Error cancelled_error(const CancelMessages& messages) {
    return Error(ErrorKind::cancelled, messages.cancelled);
}

}  // namespace

Result<void> CancelToken::check() const {
    if (is_cancelled()) return cancelled_error(record_->messages);
    return ok();
}

Result<void> CancelToken::register_hook(CancelHook hook) const {
    if (!record_) return ok();
    {
        std::lock_guard guard(record_->lock);
        if (record_->cancelled.load(std::memory_order_acquire))
            return cancelled_error(record_->messages);
        if (record_->hook) return Error::internal(record_->messages.hook_taken);
        record_->hook = hook;
    }
    // A cancel that slipped in between storing and now found the hook too late to rely on it.
    if (is_cancelled()) {
        remove_hook(hook);
        return cancelled_error(record_->messages);
    }
    return ok();
}

void CancelToken::remove_hook(const CancelHook& hook) const {
    if (!record_) return;
    std::lock_guard guard(record_->lock);
    if (record_->hook == hook) record_->hook.reset();
}

Result<CancelOutcome> CancelSource::cancel() const {
    CancelHook hook;
    {
        std::lock_guard guard(record_->lock);
        if (record_->cancelled.exchange(true, std::memory_order_acq_rel))
            return CancelOutcome::AlreadyCancelled;
        // This copy keeps the function alive if `remove_hook` runs meanwhile, and calling it
        // unlocked lets the hook itself use the token's hook methods without deadlock.
        hook = record_->hook;
    }
    if (hook) BRIVANTA_TRY_VOID((*hook)());
    return CancelOutcome::CancelledNow;
}

}  // namespace brivanta::core
