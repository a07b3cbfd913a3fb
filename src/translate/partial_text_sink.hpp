#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/channel.hpp"

// How a streamed translation shows its progress: partial texts go to the window at most once per
// 40 ms, and the run learns that the window has gone away when the channel's receiver ended.
namespace brivanta::translate {

class PartialTextSink {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{40};

    explicit PartialTextSink(core::Channel<std::string>::Sender sender,
                             std::function<Clock::time_point()> now = Clock::now)
        : sender_(std::move(sender)), now_(std::move(now)) {}

    // False only when nobody listens any more; a text offered within 40 ms of the last one sent
    // (the first, opening one aside) is dropped, not delayed.
    bool emit(std::string_view text);
    bool wanted() const { return sender_.receiver_open(); }

private:
    core::Channel<std::string>::Sender sender_;
    std::function<Clock::time_point()> now_;
    std::optional<Clock::time_point> last_sent_;
    bool opened_ = false;
};

}  // namespace brivanta::translate
