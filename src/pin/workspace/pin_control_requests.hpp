#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "pin/workspace/pin_control_wire.hpp"
#include "platform/types.hpp"

// The requester's side of the pin control protocol: finding the live pin windows of a workspace
// and their state, commanding one of them, and telling them all that the workspace changed.
namespace brivanta::pin {

struct LivePinWindow {
    platform::NativeWindow window = 0;
    std::int32_t pid = 0;
    std::uint64_t record_hash = 0;
    std::uint64_t generation = 0;
    PinControlFlags flags;
};

// Where a requester stands: the data directory names the workspace, the runtime folder holds the
// pins' control sockets.
struct PinControlPlaces {
    std::filesystem::path data_dir;
    std::filesystem::path runtime_dir;
};

// The one window of `record_id` with a fresh heartbeat (at most 1.5 s old, read twice alike), or
// none: a pin whose process hangs or ended becomes unavailable within 1.5 s, and a record that two
// windows claim has no live state.
std::optional<LivePinWindow> read_live_pin(const PinControlPlaces& places, std::string_view record_id);

// Sends one request to the record's live window and waits for its answer (at most 5 s). The
// record must be active and leased ("贴图没有持有租约的活动窗口，控制请求未发送"); its window must
// be available, the one `expected` names when given (the state the requester showed), and neither
// busy nor closing; a window still waiting for another request's answer is refused
// ("这张贴图已有待处理请求").
core::Result<PinControlResult> send_pin_control_request(const PinControlPlaces& places, std::string_view record_id,
                                                        PinControlAction action,
                                                        const std::optional<LivePinWindow>& expected = std::nullopt);

// Stores the record's hidden flag and asks its window to follow.
core::Result<void> set_live_pin_hidden(const PinControlPlaces& places, std::string_view record_id, bool hidden);
// Asks the record's window to close as its user would (its record is kept as closed).
core::Result<void> close_live_pin(const PinControlPlaces& places, std::string_view record_id);

// Every live pin window of the workspace reloads its record (after a change made elsewhere).
void notify_pin_windows_workspace_refresh(const PinControlPlaces& places);

} // namespace brivanta::pin
