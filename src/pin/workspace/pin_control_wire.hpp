#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/code_table.hpp"

// What a live pin window and the programs that command it share: the window properties a pin
// publishes (identity and heartbeat, readable by every process of the display), the codes of the
// control exchange, and the request that travels over the pin's control socket. The socket, not
// a property, carries requests, so that the pin learns the sender's user from the kernel.
namespace brivanta::pin {

inline constexpr std::string_view kPinScopeProperty = "Brivanta.Pin.WorkspaceScope";
inline constexpr std::string_view kPinRecordProperty = "Brivanta.Pin.WorkspaceId";
inline constexpr std::string_view kPinOwnerProperty = "Brivanta.Pin.ControlOwner";
inline constexpr std::string_view kPinStateProperty = "Brivanta.Pin.ControlState";
inline constexpr std::string_view kPinTimeProperty = "Brivanta.Pin.ControlTime";
inline constexpr std::string_view kPinRefreshProperty = "Brivanta.Pin.WorkspaceRefresh";
inline constexpr std::string_view kPinExitPreserveProperty = "Brivanta.Pin.ExitPreserve";
// A requester marks the request it is sending (its id and deadline) while it waits for the answer,
// so that a second requester sees the pin is taken. The request itself travels on the socket.
inline constexpr std::string_view kPinPendingRequestProperty = "Brivanta.Pin.ControlRequest";
inline constexpr std::string_view kPinPendingDeadlineProperty = "Brivanta.Pin.ControlDeadline";

// A heartbeat older than this makes the pin's state unavailable.
inline constexpr std::uint64_t kPinHeartbeatLimitMs = 1500;
inline constexpr std::uint64_t kPinRequestLimitMs = 5000;

// The published state word: bit 0 valid, 1 locked, 2 click-through, 3 busy, 4 closing.
struct PinControlFlags {
    bool locked = false;
    bool click_through = false;
    bool busy = false;
    bool closing = false;
    friend bool operator==(const PinControlFlags&, const PinControlFlags&) = default;
};
std::uint64_t pack_pin_control_state(const PinControlFlags& flags);
std::optional<PinControlFlags> unpack_pin_control_state(std::uint64_t word);

// What a request asks and what its answer says; their numbers on the socket are those of the tables.
enum class PinControlAction : std::uint8_t { unlock, click_through_off, lock, click_through_on, locate };
enum class PinControlResult : std::uint8_t { done, window_changed, busy, no_answer, failed, closing };

inline constexpr core::CodeTable<PinControlAction, std::uint32_t, 5> kPinControlActionNumbers{{{
    {PinControlAction::unlock, 1},
    {PinControlAction::click_through_off, 2},
    {PinControlAction::lock, 3},
    {PinControlAction::click_through_on, 4},
    {PinControlAction::locate, 5},
}}};
static_assert(kPinControlActionNumbers.covers_through(PinControlAction::locate));

inline constexpr core::CodeTable<PinControlResult, std::uint8_t, 6> kPinControlResultNumbers{{{
    {PinControlResult::done, 1},
    {PinControlResult::window_changed, 2},
    {PinControlResult::busy, 3},
    {PinControlResult::no_answer, 4},
    {PinControlResult::failed, 5},
    {PinControlResult::closing, 6},
}}};
static_assert(kPinControlResultNumbers.covers_through(PinControlResult::closing));

struct PinControlRequest {
    PinControlAction action = PinControlAction::locate;
    std::uint64_t request_id = 0;
    std::uint64_t scope = 0;
    std::uint64_t record = 0;
    std::uint64_t generation = 0;
    // The tick (CLOCK_BOOTTIME milliseconds) after which the request is void.
    std::uint64_t deadline = 0;
    friend bool operator==(const PinControlRequest&, const PinControlRequest&) = default;
};

// What a pin window says about itself when it checks a request it took.
struct PinControlIdentity {
    std::uint64_t scope = 0;
    std::uint64_t record = 0;
    std::uint64_t owner = 0;
};

// The answer a request gets before anything is applied, in this order: `window_changed` when it
// names another scope, record or owner (or 0) or is not newer than the last one handled, `closing`,
// `busy`, then `no_answer` when its deadline has passed or lies more than 5 s ahead. None: apply it.
std::optional<PinControlResult> check_pin_control_request(const PinControlRequest& request, const PinControlIdentity& own,
                                                          const PinControlFlags& state, std::uint64_t now,
                                                          std::uint64_t last_handled);

inline constexpr std::size_t kPinControlRequestBytes = 48;
std::vector<std::uint8_t> encode_pin_control_request(const PinControlRequest& request);
// None for anything but exactly one request of ours with an action the table knows.
std::optional<PinControlRequest> decode_pin_control_request(std::span<const std::uint8_t> bytes);

// The control socket of a pin window, in the runtime folder, named by its process and window.
std::filesystem::path pin_control_socket_path(const std::filesystem::path& runtime_dir, std::int32_t pid,
                                              std::uint32_t window);

} // namespace brivanta::pin
