/*
 * Implements the shared block and two events through which a requester hands one capture request
 * to a standby process. The creating side makes the objects and fills in the identity fields. A
 * requester opens them by name, takes the block from Ready to Writing, fills in the request and
 * marks it Published, and the standby side then moves it to Consumed. The `state` field decides
 * which side may touch the request fields, so its changes and the event signals must keep their
 * order.
 */
#include "capture/standby_channel.hpp"

#include <atomic>
#include <charconv>

#include <fmt/format.h>

#include "settings/quick_action_recipe.hpp"

namespace brivanta::capture {

namespace {

// Both the object names and the sweep start from this prefix; a change on one side alone would
// hide the objects from the sweep.
constexpr char kNamePrefix[] = "Local\\Brivanta.Capture.IPC.v3.";

// `std::atomic_ref` is built on a non-const object here, so the const is cast away to let readers
// load from a const block.
std::atomic_ref<std::uint32_t> atomic_field(const std::uint32_t& field) {
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(field));
}

core::Error channel_error(const char* text) { return core::Error::untranslated(core::ErrorKind::bad_input, text); }

}  // namespace

const char* standby_transport_name(StandbyTransport transport) {
    return transport == StandbyTransport::NamedEventMapping ? "named-event-mapping-v2" : "window-only-fallback-v2";
}

// Processes 12 and 34 with tokens 0xab and 1 give
// "Local\Brivanta.Capture.IPC.v3.12.34.00000000000000ab.0000000000000001.request" for kind
// "request". Creator and opener must pass the same identity, or they name different objects.
std::string standby_object_name(const StandbyIdentity& identity, std::string_view kind) {
    return fmt::format("{}{}.{}.{:016x}.{:016x}.{}", kNamePrefix, identity.resident_pid, identity.standby_pid,
                       identity.resident_instance_token, identity.standby_token, kind);
}

void init_standby_block(StandbyRequestBlock& block, const StandbyIdentity& identity, std::uint64_t standby_window) {
    block.magic = kStandbyMagic;
    block.version = kStandbyVersion;
    block.size = kStandbyBlockBytes;
    block.resident_pid = identity.resident_pid;
    block.standby_pid = identity.standby_pid;
    block.resident_instance_token = identity.resident_instance_token;
    block.standby_token = identity.standby_token;
    block.resident_window = identity.resident_window;
    block.standby_window = standby_window;
    // Stored last, once the identity fields are in place. `stop`, `foreground_grant` and the
    // request fields are not written here.
    store_state(block, StandbyState::Created);
}

// Gives the raw number, not the enum, because shared memory can hold a value outside the enum;
// `check_standby_block` accepts only 1 to 6.
std::uint32_t load_state(const StandbyRequestBlock& block) { return atomic_field(block.state).load(); }
// Overwrites whatever state is there. Steps that two sides may race for, Ready to Writing and
// Published to Consumed, use a compare-exchange instead.
void store_state(StandbyRequestBlock& block, StandbyState state) {
    atomic_field(block.state).store(static_cast<std::uint32_t>(state));
}
bool stop_set(const StandbyRequestBlock& block) { return atomic_field(block.stop).load() != 0; }

// Any of the six states passes, so success does not mean the instance is free;
// `publish_standby_request` settles that with its own exchange. The quick action code must decode
// even before a request has been written, because publishing runs this check first.
bool check_standby_block(const StandbyRequestBlock& block, const StandbyIdentity& identity,
                         std::uint64_t standby_window) {
    const std::uint32_t state = load_state(block);
    return state >= 1 && state <= 6 && block.magic == kStandbyMagic && block.version == kStandbyVersion &&
           block.size == kStandbyBlockBytes && block.resident_pid == identity.resident_pid &&
           block.standby_pid == identity.standby_pid &&
           block.resident_instance_token == identity.resident_instance_token &&
           block.standby_token == identity.standby_token && block.resident_window == identity.resident_window &&
           block.standby_window == standby_window &&
           settings::decode_quick_action_code(block.quick_action_code).has_value() &&
           atomic_field(block.foreground_grant).load() < 3;
}

// Stop is looked at first, so a wake-up caused by `signal_standby_stop` ends as nullopt and not as
// an error about a missing request.
core::Result<std::optional<StandbyRequestValues>> consume_standby_request(StandbyRequestBlock& block) {
    if (stop_set(block)) return std::optional<StandbyRequestValues>();
    std::uint32_t expected = static_cast<std::uint32_t>(StandbyState::Published);
    // Only one caller can turn 4 into 5, so a second signal for the same request fails here. The
    // acquire half pairs with the release store of Published and makes the request fields visible
    // before they are copied below.
    if (!atomic_field(block.state).compare_exchange_strong(expected, static_cast<std::uint32_t>(StandbyState::Consumed),
                                                           std::memory_order_acq_rel)) {
        return channel_error("待命 IPC 收到未发布或重复的请求信号");
    }
    StandbyRequestValues values{block.request_mode, block.quick_action_code, block.request_qpc};
    // By now the state is Consumed and stays so: a request with mode 3 or a stamp of 0 is used up,
    // not left for another try.
    if (values.request_mode >= 3 || values.request_qpc <= 0) return channel_error("待命 IPC 已发布的请求元数据无效");
    BRIVANTA_TRY(auto decoded, settings::decode_quick_action_code(values.quick_action_code));
    (void)decoded;
    return std::optional<StandbyRequestValues>(values);
}

core::Result<StandbyChannel> create_standby_channel(const StandbyIdentity& identity, std::uint64_t standby_window) {
    auto mapping = platform::SharedBlock::create(standby_object_name(identity, "metadata"), kStandbyBlockBytes);
    if (!mapping) {
        // `busy`, here a name that exists already, becomes a `bad_input` error with its own text;
        // other errors pass through unchanged. The two events below follow the same pattern.
        if (mapping.error().kind() == core::ErrorKind::busy) return channel_error("待命 IPC 映射同名对象已存在；拒绝覆盖");
        return mapping.error();
    }
    auto request = platform::NamedEvent::create(standby_object_name(identity, "request"), platform::EventReset::Auto);
    if (!request) {
        if (request.error().kind() == core::ErrorKind::busy) return channel_error("待命 IPC 事件同名对象已存在；拒绝复用");
        return request.error();
    }
    auto foreground = platform::NamedEvent::create(standby_object_name(identity, "foreground-complete"),
                                                   platform::EventReset::Manual);
    if (!foreground) {
        if (foreground.error().kind() == core::ErrorKind::busy) {
            return channel_error("待命 IPC 前台完成事件同名对象已存在；拒绝复用");
        }
        return foreground.error();
    }
    // The block holds 64-bit fields and atomically accessed 32-bit ones, so its base must be a
    // multiple of 8 for the offsets to keep their natural alignment.
    if (reinterpret_cast<std::uintptr_t>(mapping->data()) % 8 != 0) return channel_error("待命 IPC 映射未满足原子字段对齐");
    StandbyChannel channel{std::move(*mapping), std::move(*request), std::move(*foreground)};
    // Done after all three objects exist, so a block marked Created has both of its events.
    init_standby_block(channel.block(), identity, standby_window);
    return channel;
}

// Checks only that the objects open and the address is aligned. Whether the block's contents fit
// the identity is tested by `check_standby_block` when a request is published.
core::Result<StandbyChannel> open_standby_channel(const StandbyIdentity& identity) {
    BRIVANTA_TRY(auto mapping, platform::SharedBlock::open(standby_object_name(identity, "metadata"), kStandbyBlockBytes));
    BRIVANTA_TRY(auto request, platform::NamedEvent::open(standby_object_name(identity, "request"), platform::EventReset::Auto));
    BRIVANTA_TRY(auto foreground, platform::NamedEvent::open(standby_object_name(identity, "foreground-complete"),
                                                             platform::EventReset::Manual));
    if (reinterpret_cast<std::uintptr_t>(mapping.data()) % 8 != 0) return channel_error("待命 IPC 映射未满足原子字段对齐");
    return StandbyChannel{std::move(mapping), std::move(request), std::move(foreground)};
}

// The flag is stored before the signals so that a woken thread already finds it set. Both events
// are signalled because one thread may wait for a request and another for the foreground result.
void signal_standby_stop(StandbyChannel& channel) {
    atomic_field(channel.block().stop).store(1);
    channel.request.signal();
    channel.foreground_complete.signal();
}

std::size_t sweep_dead_standby_objects() {
    // The rest of a name is "<resident pid>.<standby pid>.…": the standby process owns it.
    return platform::sweep_dead_shared_objects(kNamePrefix, [](std::string_view rest) -> std::optional<int> {
        // For "12.34.…" the text after the first dot is "34.…"; parsing stops at the next dot and
        // yields 34. A part such as "34x", one without digits or one too large for int gives no
        // owner.
        const auto first_dot = rest.find('.');
        if (first_dot == std::string_view::npos) return std::nullopt;
        const auto owner = rest.substr(first_dot + 1);
        int pid = 0;
        const auto [end, error] = std::from_chars(owner.data(), owner.data() + owner.size(), pid);
        if (error != std::errc() || end == owner.data() || *end != '.') return std::nullopt;
        return pid;
    });
}

core::Result<void> publish_standby_request(StandbyChannel& channel, const StandbyIdentity& identity,
                                           std::uint64_t standby_window, const StandbyRequestValues& request,
                                           bool foreground_granted) {
    auto& block = channel.block();
    if (!check_standby_block(block, identity, standby_window) || stop_set(block) ||
        atomic_field(block.foreground_grant).load() != 0) {
        return channel_error("待命实例不可用");
    }
    // Refused before the state is touched, so the instance stays Ready for another request. Mode
    // and stamp are checked on the consuming side.
    if (!settings::decode_quick_action_code(request.quick_action_code)) return channel_error("快速动作编码无效");
    std::uint32_t expected = static_cast<std::uint32_t>(StandbyState::Ready);
    // Of several requesters only one turns 2 into 3; the others get `busy` and must not write.
    // While the state is Writing, `consume_standby_request` refuses the block, so half-written
    // values are not read.
    if (!atomic_field(block.state).compare_exchange_strong(expected, static_cast<std::uint32_t>(StandbyState::Writing))) {
        return core::Error::busy({"待命实例已被占用", "The standby instance was taken already"});
    }
    block.request_mode = request.request_mode;
    block.quick_action_code = request.quick_action_code;
    block.request_qpc = request.request_qpc;
    atomic_field(block.foreground_grant).store(0);
    // The release order makes the three values above visible to whoever acquires Published. It
    // must come before the signal, since a standby woken earlier would find no published request
    // and report an error.
    atomic_field(block.state).store(static_cast<std::uint32_t>(StandbyState::Published), std::memory_order_release);
    channel.request.signal();
    // The request is out before the grant is known, so the standby can read 0, not yet decided,
    // until `foreground_complete` is signalled. The result is therefore stored before that signal.
    atomic_field(block.foreground_grant).store(foreground_granted ? 1 : 2);
    channel.foreground_complete.signal();
    return core::ok();
}

}  // namespace brivanta::capture
