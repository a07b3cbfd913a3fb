/*
 * Finds live pin windows by the names of their control sockets, then reads the properties each
 * window publishes to learn which workspace and record it shows and whether it is still
 * responding. A control request passes through three phases: under the workspace lock the window
 * is checked and marked with a request id and deadline, without the lock the message is sent and
 * awaited, and under the lock again the mark is removed. Hiding a pin goes through the stored
 * record and a refresh signal instead, and closing one posts a window message.
 */
#include "pin/workspace/pin_control_requests.hpp"

#include <charconv>
#include <thread>

#include "core/time.hpp"
#include "pin/workspace/database_recovery.hpp"
#include "pin/workspace/group_edits.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "platform/peer_socket.hpp"
#include "platform/process_watch.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin {

namespace {

struct SocketName {
    std::int32_t pid = 0;
    std::uint32_t window = 0;
};

// "pin-control-<pid>-<window>.sock".
std::optional<SocketName> parse_socket_name(std::string_view name) {
    constexpr std::string_view prefix = "pin-control-";
    constexpr std::string_view suffix = ".sock";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    // The prefix holds no dot, so it cannot overlap the suffix and the length cannot underflow:
    // pin-control-4021-73400325.sock leaves 4021-73400325, split at its first dash into pid 4021
    // and window 73400325.
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    SocketName parsed;
    const auto pid_part = name.substr(0, dash);
    const auto window_part = name.substr(dash + 1);
    // Parsing has to reach the end of each part, so a part such as 12x is refused instead of being
    // read as 12.
    if (std::from_chars(pid_part.data(), pid_part.data() + pid_part.size(), parsed.pid).ptr != pid_part.data() + pid_part.size() ||
        std::from_chars(window_part.data(), window_part.data() + window_part.size(), parsed.window).ptr !=
            window_part.data() + window_part.size()) {
        return std::nullopt;
    }
    return parsed;
}

// What a pin window publishes about itself. Two reads are compared as a whole, which shows when a
// window id has come to stand for another pin or owner.
struct Identity {
    std::uint64_t scope = 0;
    std::uint64_t record = 0;
    std::uint64_t owner = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};

std::optional<Identity> read_identity(platform::NativeWindow window) {
    auto& system = platform::window_system();
    if (system.get_window_property(window, "Brivanta.Pin.v1").value_or(0) != window) return std::nullopt;
    Identity identity{system.get_window_property(window, kPinScopeProperty).value_or(0),
                      system.get_window_property(window, kPinRecordProperty).value_or(0),
                      system.get_window_property(window, kPinOwnerProperty).value_or(0)};
    if (identity.scope == 0 || identity.record == 0 || identity.owner == 0) return std::nullopt;
    return identity;
}

// The pin windows that have a control socket in the runtime folder (hidden ones too). A socket a
// killed process left behind is passed over: the server may have given its window's id to a
// window of another process since.
std::vector<SocketName> pin_sockets(const std::filesystem::path& runtime_dir) {
    std::vector<SocketName> found;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, and an error on the way ends the walk
    // with what was found so far.
    for (std::filesystem::directory_iterator it(runtime_dir, error), end; !error && it != end; it.increment(error)) {
        auto name = parse_socket_name(it->path().filename().string());
        if (name && platform::process_exists(name->pid)) found.push_back(*name);
    }
    return found;
}

constexpr int kTornReadAttempts = 5;

core::Error not_leased() {
    return core::Error::not_found(core::BilingualText::untranslated("贴图没有持有租约的活动窗口，控制请求未发送"));
}

core::Error unavailable() {
    return core::Error::unavailable({"贴图窗口状态已失效，请刷新", "The pin state is unavailable; refresh first"});
}

} // namespace

std::optional<LivePinWindow> read_live_pin(const PinControlPlaces& places, std::string_view record_id) {
    const std::uint64_t scope = pin_workspace_scope_hash(places.data_dir);
    const std::uint64_t record = fnv1a_hash_nonzero(record_id);
    std::optional<std::pair<SocketName, Identity>> found;
    for (const auto& socket : pin_sockets(places.runtime_dir)) {
        const auto identity = read_identity(socket.window);
        if (!identity || identity->scope != scope || identity->record != record) continue;
        // Two windows for one record: neither can be told apart, so the record has no live state.
        if (found) return std::nullopt;
        found.emplace(socket, *identity);
    }
    if (!found) return std::nullopt;
    const auto& [socket, first] = *found;
    auto& system = platform::window_system();
    // A read that met the pin in the middle of its heartbeat is tried again a few times.
    for (int attempt = 0; attempt < kTornReadAttempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The time is read on both sides of the state word; two equal stamps are taken to mean
        // that no heartbeat came between, so the word belongs to that time.
        const auto time = system.get_window_property(socket.window, kPinTimeProperty).value_or(0);
        const auto word = system.get_window_property(socket.window, kPinStateProperty).value_or(0);
        const auto time_again = system.get_window_property(socket.window, kPinTimeProperty).value_or(0);
        const std::uint64_t now = core::tick_ms();
        const auto flags = unpack_pin_control_state(word);
        // Only a torn or unreadable state is worth another try. The breaks below are final: with
        // the 1.5 s limit, a stamp of 10000 passes at 11400 but is stale at 11600, and one later
        // than now is not believed either.
        if (time == 0 || time != time_again || !flags) continue;
        if (time > now || now - time > kPinHeartbeatLimitMs) break;
        // Read again last, so that state from a window whose identity changed since the search is
        // not returned as this record's.
        if (read_identity(socket.window) != first) break;
        return LivePinWindow{socket.window, socket.pid, record, first.owner, *flags};
    }
    return std::nullopt;
}

core::Result<PinControlResult> send_pin_control_request(const PinControlPlaces& places, std::string_view record_id,
                                                        PinControlAction action,
                                                        const std::optional<LivePinWindow>& expected) {
    BRIVANTA_TRY_VOID(check_pin_id(record_id));
    const auto root = pin_workspace_root(places.data_dir);
    auto& system = platform::window_system();
    PinControlRequest request;
    LivePinWindow live;
    {
        // Held from the checks until the request is marked, so two requesters that take this lock
        // cannot both find the window free. It ends with this block, before the wait for the
        // answer.
        BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
        BRIVANTA_TRY(auto workspace, load_pin_workspace_locked(root, lock));
        const PinRecord* found = find_pin_record(workspace, record_id);
        if (!found || found->closed() || !is_pin_in_use(root, record_id)) return not_leased();
        auto window = read_live_pin(places, record_id);
        if (!window) return unavailable();
        // The flags are left out, since they may change while the window stays the same; the
        // generation is compared so that a changed owner counts as another window.
        const auto same_window = [&](const LivePinWindow& seen) {
            return seen.window == window->window && seen.pid == window->pid && seen.record_hash == window->record_hash &&
                   seen.generation == window->generation;
        };
        if ((expected && !same_window(*expected)) || window->flags.busy || window->flags.closing) {
            return core::Error::busy({"贴图窗口已变化或忙碌，请刷新后重试", "The pin changed or is busy; refresh and retry"});
        }
        live = *window;
        const std::uint64_t now = core::tick_ms();
        const auto pending = system.get_window_property(live.window, kPinPendingRequestProperty).value_or(0);
        const auto due = system.get_window_property(live.window, kPinPendingDeadlineProperty).value_or(0);
        // A mark blocks only while its deadline is believable, so one left by a requester that
        // died expires by itself. With the 5 s limit and now at 100000, a deadline of 103000
        // refuses the request, while 99000 is past and 200000 is further off than a request made
        // by now could set; both are ignored.
        if (pending != 0 && due > now && due - now <= kPinRequestLimitMs) {
            return core::Error::busy({"这张贴图已有待处理请求", "This pin already has a pending request"});
        }
        if (now >= UINT64_MAX - kPinRequestLimitMs) return core::Error::internal("贴图控制期限溢出");
        // A control number no other request of this workspace gets.
        BRIVANTA_TRY(request.request_id, allocate_pin_control_number(root, workspace));
        request.deadline = now + kPinRequestLimitMs;
        // The request id goes last, so that a reader never pairs it with another request's deadline.
        (void)system.remove_window_property(live.window, kPinPendingRequestProperty);
        BRIVANTA_TRY_VOID(system.set_window_property(live.window, kPinPendingDeadlineProperty, request.deadline));
        BRIVANTA_TRY_VOID(system.set_window_property(live.window, kPinPendingRequestProperty, request.request_id));
    }
    request.action = action;
    request.scope = pin_workspace_scope_hash(places.data_dir);
    request.record = live.record_hash;
    request.generation = live.generation;
    const auto socket = pin_control_socket_path(places.runtime_dir, live.pid, live.window);
    // The answer is kept and only examined after the cleanup: returning here on a failure would
    // leave the mark in place and block other requests until the deadline.
    auto answer = platform::send_peer_message(socket, encode_pin_control_request(request),
                                              static_cast<int>(kPinRequestLimitMs));
    // Answered or given up: the pin is free for the next request (unless another one is marked).
    {
        auto lock = lock_pin_workspace(root);
        // After the deadline another requester may have put its own mark here, so the properties
        // are removed only while they still carry this request's id.
        if (system.get_window_property(live.window, kPinPendingRequestProperty).value_or(0) == request.request_id) {
            (void)system.remove_window_property(live.window, kPinPendingRequestProperty);
            (void)system.remove_window_property(live.window, kPinPendingDeadlineProperty);
        }
    }
    BRIVANTA_TRY(const auto code, std::move(answer));
    return kPinControlResultNumbers.value(code).value_or(PinControlResult::failed);
}

core::Result<void> set_live_pin_hidden(const PinControlPlaces& places, std::string_view record_id, bool hidden) {
    // No live window is looked for, so this path also serves a record without one. If the edit
    // fails, no window is told to refresh.
    BRIVANTA_TRY(const auto edited,
                 apply_pin_group_edit(pin_workspace_root(places.data_dir), SetPinHidden{std::string(record_id), hidden}));
    (void)edited;
    notify_pin_windows_workspace_refresh(places);
    return core::ok();
}

core::Result<void> close_live_pin(const PinControlPlaces& places, std::string_view record_id) {
    // Unlike a control request, this takes no lock and does not look at the busy flag. Success
    // means the close message was posted; nothing here waits for the window to go.
    const auto window = read_live_pin(places, record_id);
    if (!window) return unavailable();
    return platform::window_system().post_window_message(window->window, platform::kWmClose, 0, 0);
}

void notify_pin_windows_workspace_refresh(const PinControlPlaces& places) {
    const std::uint64_t scope = pin_workspace_scope_hash(places.data_dir);
    auto summary = open_and_load_pin_workspace(pin_workspace_root(places.data_dir));
    // A workspace that cannot be loaded counts as revision 0, and 0 is written below as 1, so the
    // windows still get a non-zero refresh value.
    const std::uint64_t revision = summary ? summary->revision : 0;
    auto& system = platform::window_system();
    for (const auto& socket : pin_sockets(places.runtime_dir)) {
        const auto identity = read_identity(socket.window);
        // Matched by workspace alone, without a heartbeat check, so a window that is slow to
        // respond is signalled too. A failed write is ignored and the remaining windows still get
        // theirs.
        if (!identity || identity->scope != scope) continue;
        (void)system.set_window_property(socket.window, kPinRefreshProperty, revision == 0 ? 1 : revision);
    }
}

} // namespace brivanta::pin
