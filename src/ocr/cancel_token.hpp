#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/error.hpp"

namespace brivanta::ocr {

// The error of a cancelled OCR job. Callers recognise it by its kind (`ErrorKind::cancelled`),
// never by its text; it is a quiet end, not a failure to report.
core::Error ocr_cancelled();
bool is_ocr_cancelled_error(const core::Error& error);

// A hook that interrupts a running model; registered by the run options of one request.
using OcrCancelHook = std::shared_ptr<std::function<core::Result<void>()>>;

enum class CancelOutcome { AlreadyCancelled, CancelledNow };

// The shared, once-only cancel signal of one OCR job. Copies share the record; the last copy frees
// it.
class OcrCancelToken {
public:
    OcrCancelToken() : record_(std::make_shared<Record>()) {}

    // Sets the token for good and calls the registered hook once, outside the lock. A failing hook
    // does not undo the cancel: its error goes back to the canceller.
    core::Result<CancelOutcome> cancel() const;
    void cancel_and_drop() const;

    bool is_cancelled() const { return record_->cancelled.load(); }
    // Copies share one record, whose address tells tokens apart.
    const void* identity() const { return record_.get(); }
    core::Result<void> check() const;

    // Used only by the run options of one model request.
    core::Result<void> register_hook(OcrCancelHook hook) const;
    void remove_hook(const OcrCancelHook& hook) const;

private:
    struct Record {
        std::mutex lock;
        OcrCancelHook hook;
        std::atomic<bool> cancelled{false};
    };
    std::shared_ptr<Record> record_;
};

} // namespace brivanta::ocr
