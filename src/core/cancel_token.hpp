#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::core {

// A hook that interrupts work a flag alone cannot reach (a native model run): registered by the
// code that starts such work, for as long as it runs. The cancel calls it once.
using CancelHook = std::shared_ptr<std::function<Result<void>()>>;

enum class CancelOutcome : std::uint8_t { AlreadyCancelled, CancelledNow };

// How the errors of one cancellation read. Its creator words them for the job it stops, so the
// end of an OCR job reads as the OCR engine's; callers recognise a cancel by its kind
// (`ErrorKind::cancelled`, see `is_cancelled_error`), never by its text.
struct CancelMessages {
    BilingualText cancelled = Error::cancelled().message();
    // An internal fault (Chinese only): a second hook while one is registered.
    std::string hook_taken = "取消令牌已登记中断钩子";
};

// The receiving end of a cancellation. Cheap to copy; copies share one record. A default token
// never fires, so operations that take one need no null checks.
class CancelToken {
public:
    CancelToken() = default;

    bool is_cancelled() const {
        return record_ && record_->cancelled.load(std::memory_order_acquire);
    }
    // The cancelled error (kind `cancelled`) once the source has cancelled:
    //   BRIVANTA_TRY_VOID(token.check());
    Result<void> check() const;
    // Copies share one record, whose address tells tokens apart; null for a default token.
    const void* identity() const { return record_.get(); }

    // At most one hook at a time. Refused with the cancelled error once the token has fired (the
    // hook would never be called) and with an internal error while another hook is registered.
    // A default token never fires, so it keeps no hook and accepts every one.
    Result<void> register_hook(CancelHook hook) const;
    // Removes `hook` when it is the one registered (the same pointer, not an equal function).
    void remove_hook(const CancelHook& hook) const;

protected:
    struct Record {
        explicit Record(CancelMessages texts) : messages(std::move(texts)) {}
        std::atomic<bool> cancelled{false};
        std::mutex lock; // guards `hook` and orders it against the cancel
        CancelHook hook;
        const CancelMessages messages;
    };
    explicit CancelToken(std::shared_ptr<Record> record) : record_(std::move(record)) {}

    std::shared_ptr<Record> record_;
};

// The owner of a cancellation and a token of its own: every copy and every token taken from it
// sees `cancel()`. The flag is set once and stays set.
class CancelSource : public CancelToken {
public:
    CancelSource() : CancelSource(CancelMessages{}) {}
    explicit CancelSource(CancelMessages messages)
        : CancelToken(std::make_shared<Record>(std::move(messages))) {}
    // Copies share the record. There are no moves: a moved-from source would hold no record, and
    // a copy costs one reference count.
    CancelSource(const CancelSource&) = default;
    CancelSource& operator=(const CancelSource&) = default;

    // Sets the flag for good and calls the registered hook once, outside the lock. A failing hook
    // does not undo the cancel: its error goes back to the canceller.
    Result<CancelOutcome> cancel() const;
    // `cancel()` for callers that have nothing to do about a failing hook.
    void cancel_and_drop() const { (void)cancel(); }

    CancelToken token() const { return *this; }
};

inline bool is_cancelled_error(const Error& error) { return error.kind() == ErrorKind::cancelled; }

}  // namespace brivanta::core
