#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "grab/capture_frame_lease.hpp"
#include "memory_snapshot.hpp"
#include "platform/output_duplication.hpp"

namespace brivanta::grab::testing {

// A device whose completion answers, query failures and loss are scripted; every poll advances a
// fake clock by the sleep the lease asks for, so two-second waits take no real time.
class FakeDevice final : public platform::CaptureDevice {
public:
    std::deque<core::Result<bool>> answers;      // polled in order, the last repeats; none: `true`
    std::optional<core::Error> lost;             // reported by check_device once set
    int lose_after_polls = -1;                   // sets `lost` after this many polls
    int polls = 0;
    int completion_points = 0;

    void issue_completion_point() override { ++completion_points; }
    core::Result<bool> poll_completion() override {
        ++polls;
        if (lose_after_polls >= 0 && polls >= lose_after_polls && !lost) {
            lost = core::Error::unavailable({"设备已移除", "device removed"});
        }
        if (answers.empty()) return true;
        auto answer = answers.front();
        if (answers.size() > 1) answers.pop_front();  // the last answer repeats
        return answer;
    }
    core::Result<void> check_device() override {
        if (lost) return *lost;
        return core::ok();
    }
};

class FakeDuplication final : public platform::OutputDuplication {
public:
    explicit FakeDuplication(platform::PhysicalRect rect) : rect_(rect) {}

    std::deque<core::Result<std::optional<platform::DuplicatedFrame>>> frames;  // empty: no change
    int acquires = 0;
    int releases = 0;
    FakeDevice fake_device;

    platform::PhysicalRect desktop_rect() const override { return rect_; }
    core::Result<std::optional<platform::DuplicatedFrame>> acquire_next_frame(std::uint32_t) override {
        ++acquires;
        if (frames.empty()) return std::optional<platform::DuplicatedFrame>{};
        auto frame = std::move(frames.front());
        frames.pop_front();
        return frame;
    }
    core::Result<void> release_frame() override {
        ++releases;
        return core::ok();
    }
    platform::CaptureDevice& device() override { return fake_device; }

    // Queues a presented frame filled with one colour.
    void push_frame(std::uint8_t blue, std::uint32_t width = 0, std::uint32_t height = 0) {
        const auto w = width != 0 ? width : static_cast<std::uint32_t>(rect_.width);
        const auto h = height != 0 ? height : static_cast<std::uint32_t>(rect_.height);
        auto surface = std::make_shared<MemorySnapshot>(w, h, [blue](std::uint32_t, std::uint32_t) {
            return std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>{blue, 0, 0};
        });
        frames.push_back(std::optional<platform::DuplicatedFrame>{platform::DuplicatedFrame{1, surface}});
    }

private:
    platform::PhysicalRect rect_;
};

// A clock that only moves when the lease sleeps.
struct FakeClock {
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(1'000);
    LeaseClock lease_clock() const {
        auto shared = now;
        return {[shared] { return *shared; },
                [shared](std::uint32_t ms) { *shared += std::int64_t{ms} * 1'000'000; }};
    }
};

}  // namespace brivanta::grab::testing
