#pragma once

#include <atomic>
#include <memory>

namespace brivanta::core {

// The receiving end of a cancellation request. Cheap to copy; a default token never fires, so
// operations that take one need no null checks.
class CancelToken {
public:
    CancelToken() = default;

    bool is_cancelled() const { return flag_ && flag_->load(std::memory_order_acquire); }

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}

    std::shared_ptr<std::atomic<bool>> flag_;
};

// The owner of a cancellation: every token taken from it sees `cancel()`.
class CancelSource {
public:
    CancelSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() { flag_->store(true, std::memory_order_release); }
    bool is_cancelled() const { return flag_->load(std::memory_order_acquire); }
    CancelToken token() const { return CancelToken(flag_); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace brivanta::core
