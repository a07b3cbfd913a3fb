#include "grab/capture_frame_lease.hpp"

#include <chrono>
#include <thread>

#include "core/time.hpp"

namespace brivanta::grab {

using core::Error;

namespace {

enum Slot : std::size_t { Body = 0, Query = 1, Device = 2, Return = 3, Timeout = 4, Cancel = 5 };
constexpr std::int64_t kWaitTimeoutNs = 2'000'000'000;

bool is_cancellation(const Error& error) { return error.kind() == core::ErrorKind::cancelled; }

}  // namespace

Error gpu_wait_timeout() { return Error::untranslated(core::ErrorKind::timeout, "GPU 截图同步等待超过两秒"); }

LeaseClock LeaseClock::system() {
    return {core::qpc_now, [](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
}

const std::array<const char*, 6>& FrameLease::slot_labels() {
    static const std::array<const char*, 6> labels = {"采集正文", "GPU 完成查询", "GPU 设备失效",
                                                      "归还桌面帧", "GPU 本地等待超时", "采集取消"};
    return labels;
}

FrameLease::FrameLease(platform::OutputDuplication& duplication, LeaseClock clock)
    : duplication_(&duplication), clock_(std::move(clock)) {}

FrameLease::~FrameLease() {
    // A lease dropped without finishing (an exception path) still gives its frame back.
    if (duplication_ != nullptr && state_ != 3) (void)std::move(*this).finish_without_result(std::nullopt);
}

void FrameLease::record(std::size_t slot, Error error) {
    if (!slots_[slot]) slots_[slot] = std::move(error);
}

void FrameLease::ask_cancel(const CancelCheck& cancel) {
    if (cancel && !slots_[Cancel] && cancel()) record(Cancel, capture_cancelled());
}

Result<void> FrameLease::submit_frame_copy(const std::function<Result<void>()>& copy) {
    if (state_ != 0) return Error::internal("桌面帧租约不能重复提交拷贝");
    state_ = 1;
    auto copied = copy();
    state_ = 2;
    wait_start_ns_ = clock_.now_ns();
    duplication_->device().issue_completion_point();
    return copied;
}

void FrameLease::wait(const CancelCheck& cancel) {
    if (state_ == 3) return;
    if (state_ == 1) {
        state_ = 2;
        wait_start_ns_ = clock_.now_ns();
        duplication_->device().issue_completion_point();
    }
    auto& device = duplication_->device();
    if (state_ == 2) {
        while (true) {
            auto done = device.poll_completion();
            if (done && *done) break;
            if (!done) record(Query, done.error());
            if (auto lost = device.check_device(); !lost) {
                record(Device, lost.error());
                break;
            }
            if (clock_.now_ns() - *wait_start_ns_ >= kWaitTimeoutNs) {
                record(Timeout, gpu_wait_timeout());
                // A completion query that keeps failing would keep us here for good: once it has
                // failed and two seconds have passed, stop waiting and report both.
                if (slots_[Query]) break;
            }
            ask_cancel(cancel);
            bool failed = false;
            for (std::size_t slot = Body; slot <= Timeout; ++slot) failed = failed || slots_[slot].has_value();
            clock_.sleep_ms(failed ? 10 : 1);
        }
    }
    if (!slots_[Device]) {
        if (auto lost = device.check_device(); !lost) record(Device, lost.error());
    }
    state_ = 3;
    auto* duplication = std::exchange(duplication_, nullptr);
    if (duplication == nullptr) {
        record(Return, Error::internal("帧归还责任已经消费"));
        return;
    }
    if (auto returned = duplication->release_frame(); !returned) record(Return, returned.error());
}

Result<void> FrameLease::finish_without_result(std::optional<Error> error, const CancelCheck& cancel) && {
    if (error) record(is_cancellation(*error) ? Cancel : Body, std::move(*error));
    ask_cancel(cancel);
    wait(cancel);
    ask_cancel(cancel);
    std::optional<std::size_t> primary;
    std::size_t occupied = 0;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (!slots_[slot]) continue;
        ++occupied;
        if (!primary) primary = slot;
    }
    if (occupied == 0) return core::ok();
    Error first = *slots_[*primary];
    if (occupied == 1) return first;
    // Several failures: the first one's text, then every other with its slot's label.
    auto text = first.message();
    for (std::size_t slot = *primary + 1; slot < slots_.size(); ++slot) {
        if (!slots_[slot]) continue;
        text.zh += std::string("；") + slot_labels()[slot] + "：" + slots_[slot]->message().zh;
        text.en += std::string("；") + slot_labels()[slot] + "：" + slots_[slot]->message().en;
    }
    return Error{first.kind(), text};
}

}  // namespace brivanta::grab
