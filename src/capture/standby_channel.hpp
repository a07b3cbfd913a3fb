#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "platform/named_event.hpp"
#include "platform/shared_block.hpp"

// The request channel between the resident program and one standby capture process: an 80-byte
// shared block (`StandbyRequestBlock`) and two named events, all named after both processes and
// both tokens, in transport version 3.
namespace brivanta::capture {

inline constexpr std::uint32_t kStandbyMagic = 0x4C4D4950;  // "LMIP", 'L' most significant
inline constexpr std::uint32_t kStandbyVersion = 3;
inline constexpr std::uint32_t kStandbyBlockBytes = 80;

// The five values that bind a channel to one pair of processes.
struct StandbyIdentity {
    std::uint64_t resident_instance_token = 0;
    std::uint64_t standby_token = 0;
    std::uint64_t resident_window = 0;
    std::uint32_t resident_pid = 0;
    std::uint32_t standby_pid = 0;
};

enum class StandbyState : std::uint32_t { Created = 1, Ready = 2, Writing = 3, Published = 4, Consumed = 5, Closed = 6 };
enum class StandbyTransport : std::uint32_t { NamedEventMapping = 1, WindowOnlyFallback = 2 };
const char* standby_transport_name(StandbyTransport transport);

// The block as it lies in the mapping (little-endian, naturally aligned).
struct StandbyRequestBlock {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t size;
    std::uint32_t resident_pid;
    std::uint32_t standby_pid;
    std::uint32_t quick_action_code;
    std::uint64_t resident_instance_token;
    std::uint64_t standby_token;
    std::uint64_t resident_window;
    std::uint64_t standby_window;
    std::uint32_t state;
    std::uint32_t stop;
    std::uint32_t request_mode;
    std::uint32_t foreground_grant;
    std::int64_t request_qpc;
};
static_assert(sizeof(StandbyRequestBlock) == kStandbyBlockBytes);
static_assert(offsetof(StandbyRequestBlock, state) == 56 && offsetof(StandbyRequestBlock, request_qpc) == 72);

// "Local\Brivanta.Capture.IPC.v3.<resident pid>.<standby pid>.<instance token>.<standby token>.<kind>",
// tokens as 16 lower-case hexadecimal digits; kind "metadata", "request" or "foreground-complete".
std::string standby_object_name(const StandbyIdentity& identity, std::string_view kind);

// Writes the standby's fields and `state` = Created.
void init_standby_block(StandbyRequestBlock& block, const StandbyIdentity& identity, std::uint64_t standby_window);

// True when the block belongs to this instance and holds valid values.
bool check_standby_block(const StandbyRequestBlock& block, const StandbyIdentity& identity,
                         std::uint64_t standby_window);

std::uint32_t load_state(const StandbyRequestBlock& block);
void store_state(StandbyRequestBlock& block, StandbyState state);
bool stop_set(const StandbyRequestBlock& block);

struct StandbyRequestValues {
    std::uint32_t request_mode = 0;  // 0 region, 1 current screen, 2 all screens
    std::uint32_t quick_action_code = 0;
    std::int64_t request_qpc = 0;
};

// The standby side: the published request, nullopt when the instance is stopping, or the error.
core::Result<std::optional<StandbyRequestValues>> consume_standby_request(StandbyRequestBlock& block);

// The three objects, created by the standby controller or opened by name by the others.
struct StandbyChannel {
    platform::SharedBlock mapping;
    platform::NamedEvent request;
    platform::NamedEvent foreground_complete;

    StandbyRequestBlock& block() const { return *static_cast<StandbyRequestBlock*>(mapping.data()); }
};

// Creates the objects exclusively and initialises the block; a name that exists is refused.
core::Result<StandbyChannel> create_standby_channel(const StandbyIdentity& identity, std::uint64_t standby_window);
core::Result<StandbyChannel> open_standby_channel(const StandbyIdentity& identity);

// Sets `stop`, then wakes both events.
void signal_standby_stop(StandbyChannel& channel);

// Removes the channel objects of standby processes that ended without unlinking them.
std::size_t sweep_dead_standby_objects();

// The requester's side (the resident program and test harnesses): takes a Ready instance
// (2 → 3), writes the request, publishes it (4), signals the request event, records the
// foreground grant (1 granted, 2 refused) and signals foreground-complete.
core::Result<void> publish_standby_request(StandbyChannel& channel, const StandbyIdentity& identity,
                                           std::uint64_t standby_window, const StandbyRequestValues& request,
                                           bool foreground_granted);

}  // namespace brivanta::capture
