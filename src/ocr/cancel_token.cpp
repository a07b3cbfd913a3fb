/*
 * Cancels an OCR job once and passes the cancellation on through a registered hook. The cancelled
 * flag and the hook sit in one record behind its lock, while the hook itself runs outside that
 * lock.
 */
#include "ocr/cancel_token.hpp"

namespace brivanta::ocr {

core::Error ocr_cancelled() {
    return core::Error(core::ErrorKind::cancelled, {"OCR 任务已取消", "OCR 任务已取消"});
}

bool is_ocr_cancelled_error(const core::Error& error) {
    return error.kind() == core::ErrorKind::cancelled;
}

core::Result<CancelOutcome> OcrCancelToken::cancel() const {
    OcrCancelHook hook;
    {
        std::lock_guard guard(record_->lock);
        // The exchange lets one caller through to the hook; later callers get AlreadyCancelled
        // even if that hook call failed.
        if (record_->cancelled.exchange(true)) return CancelOutcome::AlreadyCancelled;
        hook = record_->hook;
    }
    if (!hook) return CancelOutcome::CancelledNow;
    // Called on a copy after the lock is released, so a hook that ends up in remove_hook does not
    // wait for its own caller. Its error is returned, but the flag stays set.
    BRIVANTA_TRY_VOID((*hook)());
    return CancelOutcome::CancelledNow;
}

void OcrCancelToken::cancel_and_drop() const { (void)cancel(); }

core::Result<void> OcrCancelToken::check() const {
    if (is_cancelled()) return ocr_cancelled();
    return core::ok();
}

core::Result<void> OcrCancelToken::register_hook(OcrCancelHook hook) const {
    {
        std::lock_guard guard(record_->lock);
        if (record_->cancelled.load()) return ocr_cancelled();
        if (record_->hook) return core::Error::internal("当前 OCR 请求已有活动推理选项");
        record_->hook = hook;
    }
    // A cancel that slipped in between storing and now found the hook too late to rely on it.
    if (is_cancelled()) {
        remove_hook(hook);
        return ocr_cancelled();
    }
    return core::ok();
}

void OcrCancelToken::remove_hook(const OcrCancelHook& hook) const {
    std::lock_guard guard(record_->lock);
    // The comparison keeps a late removal from clearing a different hook registered since.
    if (record_->hook == hook) record_->hook.reset();
}

} // namespace brivanta::ocr
