#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/error.hpp"
#include "grab/desktop.hpp"
#include "platform/output_duplication.hpp"

namespace brivanta::grab {

// The clock and sleep a lease waits with; tests pass their own.
struct LeaseClock {
    std::function<std::int64_t()> now_ns;
    std::function<void(std::uint32_t milliseconds)> sleep_ms;
    static LeaseClock system();
};

// Ties one acquired frame to the copy out of it: records the copy, waits until the device has
// finished it (or is lost), gives the frame back exactly once, and reports every failure met on
// the way in one error, the first failure first.
class FrameLease {
public:
    FrameLease(platform::OutputDuplication& duplication, LeaseClock clock = LeaseClock::system());
    FrameLease(const FrameLease&) = delete;
    FrameLease& operator=(const FrameLease&) = delete;
    ~FrameLease();

    // Runs `copy` (the copy out of the frame) once, then issues the completion point.
    Result<void> submit_frame_copy(const std::function<Result<void>()>& copy);

    // Waits, returns the frame, and gives `result`'s value back or the collected error.
    template <class T>
    Result<T> finish(Result<T> result, const CancelCheck& cancel = {}) && {
        std::optional<core::Error> incoming;
        if (!result) incoming = result.error();
        if (auto error = std::move(*this).finish_without_result(std::move(incoming), cancel); !error) {
            return error.error();
        }
        return result;
    }

    // For a frame given back without a copy, or a copy whose result the caller keeps itself.
    Result<void> finish_without_result(std::optional<core::Error> error, const CancelCheck& cancel = {}) &&;

    // The labels of the six failure slots, in slot order.
    static const std::array<const char*, 6>& slot_labels();

private:
    void record(std::size_t slot, core::Error error);
    void ask_cancel(const CancelCheck& cancel);
    void wait(const CancelCheck& cancel);

    platform::OutputDuplication* duplication_;  // the frame-return obligation; null once returned
    LeaseClock clock_;
    std::optional<std::int64_t> wait_start_ns_;
    std::uint8_t state_ = 0;  // 0 no copy, 1 copy without completion point, 2 waiting, 3 finished
    std::array<std::optional<core::Error>, 6> slots_;
};

// The message of a wait that passed two seconds.
core::Error gpu_wait_timeout();

}  // namespace brivanta::grab
