/*
 * Decides whether this program's overlay windows are hidden from captures and remembers the choice
 * made for each window. A mode, taken from the environment or else the setting, is resolved with
 * the session facts and, if still open, a process scan into a state of 0, 1 or 2; the window
 * functions turn that state into an affinity. They receive the state as an argument, so input
 * counted after detection does not change a state already handed out. The shared data are an
 * atomic input counter and a map guarded by a mutex.
 */
#include "grab/remote_display.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/json/utf8.hpp"
#include "core/ascii.hpp"
#include "platform/capture_exclusion.hpp"

namespace brivanta::grab {

namespace {

constexpr std::int64_t kNearMargin = 96;
// Serves both as the cap on counting and as the value at which Auto decides. A cap below the
// deciding value would keep Auto from ever seeing enough input.
constexpr std::uint32_t kInjectedInputThreshold = 8;

// Relaxed order is enough, because no other data is published through this counter.
std::atomic<std::uint32_t> injected_inputs{0};


// The host part of DISPLAY ("localhost:10.0" → "localhost"); empty for a local display (":0").
std::string display_host(const std::optional<std::string>& display) {
    if (!display) return {};
    const std::string& text = *display;
    // The last colon separates host and display number, so "::1:10.0" gives "::1". Text without a
    // colon gives an empty host and so counts as local.
    const auto colon = text.rfind(':');
    return colon == std::string::npos ? std::string() : text.substr(0, colon);
}

// Hold this for every use of the map, including the lookup through affinities(), which hands out a
// bare reference.
std::mutex affinity_mutex;
std::unordered_map<platform::NativeWindow, std::uint32_t>& affinities() {
    static std::unordered_map<platform::NativeWindow, std::uint32_t> map;
    return map;
}

// Keeps the wanted affinity for the callers that read it back, and marks the window for our own
// grabs; the affinity is kept even when the mark cannot be set.
core::Result<void> keep_affinity(platform::NativeWindow window, std::uint32_t affinity) {
    {
        // The inner block releases the lock before the platform call, so readers of the map do not
        // wait for the window system.
        std::lock_guard lock(affinity_mutex);
        affinities()[window] = affinity;
    }
    return platform::set_window_capture_excluded(window, affinity == kAffinityExcludeFromCapture);
}

}  // namespace

RemoteDisplayMode parse_remote_display_mode(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    // Empty or blank text must leave here: substr with npos as its start would throw.
    if (first == std::string_view::npos) return RemoteDisplayMode::automatic;
    // For " on " the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    text = text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
    const std::string lower = core::ascii_lower(text);
    if (lower == "on") return RemoteDisplayMode::on;
    if (lower == "off") return RemoteDisplayMode::off;
    return RemoteDisplayMode::automatic;
}

// Takes a mode number, not a RemoteDisplayState: 2 reads "Off" here, while state 2 is the
// compatible one. Unknown numbers also read "Off".
core::BilingualText remote_display_mode_label(std::uint8_t mode) {
    switch (mode) {
    case 0: return {"自动", "Auto"};
    case 1: return {"始终兼容", "Always"};
    default: return {"关闭", "Off"};
    }
}

void count_injected_input(bool injected) {
    if (!injected) return;
    // A failed exchange reloads `seen`, so the cap is tested again on each retry: of two threads
    // that both read 7, one writes 8 and the other then stops.
    auto seen = injected_inputs.load(std::memory_order_relaxed);
    // Counting stops past the threshold, so busy input handling does not keep writing.
    while (seen < kInjectedInputThreshold &&
           !injected_inputs.compare_exchange_weak(seen, seen + 1, std::memory_order_relaxed)) {
    }
}

bool is_remote_tool_process_name(std::string_view name) {
    // Entries must be lower case, since the name is lowered before the search. They match anywhere
    // in it, so a prefix or an ".exe" ending does no harm.
    static constexpr const char* kTools[] = {"todesk",   "sunlogin",      "awesun",  "teamviewer", "anydesk",
                                             "rustdesk", "parsecd",       "remoting_host", "raylink",
                                             "srserver", "winvnc",        "tvnserver", "vncserver"};
    const std::string lower = core::ascii_lower(name);
    return std::any_of(std::begin(kTools), std::end(kTools),
                       [&](const char* tool) { return lower.find(tool) != std::string::npos; });
}

bool find_remote_tool_process(std::span<const platform::ProcessImage> processes) {
    return std::any_of(processes.begin(), processes.end(), [](const platform::ProcessImage& process) {
        if (process.pid == 0) return false;
        // The file name only: a tool name in a folder of the path does not count.
        return is_remote_tool_process_name(process.executable_name) || is_remote_tool_process_name(process.command_name);
    });
}

RemoteSessionFacts current_remote_session_facts(const core::Environment& environment) {
    RemoteSessionFacts facts;
    facts.injected_inputs = injected_inputs.load(std::memory_order_relaxed);
    // xrdp marks its sessions; an SSH login whose display is forwarded ("localhost:10") shows
    // the screen on another machine. A local display has no host part.
    const bool xrdp = environment.xrdp_session.has_value();
    // Both signs are needed: an SSH login with DISPLAY ":0" is not remote, and neither is a host
    // name in DISPLAY without SSH.
    const bool forwarded = environment.ssh_connection.has_value() && !display_host(environment.display).empty();
    facts.remote_session = xrdp || forwarded;
    return facts;
}

// An explicit mode ignores the facts and the processes. In Auto, 8 injected inputs or a remote
// session give 2; with 7 and no remote session, a running tool gives 1 and none gives 0.
RemoteDisplayState resolve_remote_display_state(RemoteDisplayMode mode, const RemoteSessionFacts& facts,
                                                std::span<const platform::ProcessImage> processes) {
    switch (mode) {
    case RemoteDisplayMode::on: return 2;
    case RemoteDisplayMode::off: return 0;
    case RemoteDisplayMode::automatic: break;
    default: return 0;
    }
    if (facts.injected_inputs >= kInjectedInputThreshold || facts.remote_session) return 2;
    return find_remote_tool_process(processes) ? 1 : 0;
}

RemoteDisplayMode choose_remote_display_mode(const std::optional<std::string>& environment_value,
                                             const std::function<RemoteDisplayMode()>& load_setting) {
    // Any valid text beats the setting, even blank or unknown text, which parses as Auto without
    // calling `load_setting`.
    if (environment_value && core::json::is_valid_utf8(*environment_value)) {
        return parse_remote_display_mode(*environment_value);
    }
    return load_setting();
}

RemoteDisplayState detect_remote_display_state(const core::Environment& environment,
                                               const std::function<RemoteDisplayMode()>& load_setting) {
    const auto mode = choose_remote_display_mode(environment.remote_display, load_setting);
    const auto facts = current_remote_session_facts(environment);
    // The process scan is the last and dearest test: only Auto with no other sign needs it.
    if (mode == RemoteDisplayMode::automatic && facts.injected_inputs < kInjectedInputThreshold &&
        !facts.remote_session) {
        const auto processes = platform::running_process_images();
        return resolve_remote_display_state(mode, facts, processes);
    }
    // The empty list is harmless only because the resolver returns before its scan in these cases.
    // Keep the condition above in step with the resolver's tests.
    return resolve_remote_display_state(mode, facts, {});
}

bool remote_compatible_mode_on(RemoteDisplayState state) { return state == 2; }

bool window_near_capture(const core::DesktopRect& w, const core::DesktopRect& c) {
    // Sums are 64-bit so edges near the 32-bit limits do not wrap. With a capture from x = 0 to
    // 100, a window at x = 195 is near and one at 196 is not.
    return w.x < std::int64_t{c.x} + c.width + kNearMargin && c.x < std::int64_t{w.x} + w.width + kNearMargin &&
           w.y < std::int64_t{c.y} + c.height + kNearMargin && c.y < std::int64_t{w.y} + w.height + kNearMargin;
}

// No rectangle is known here, so state 1 excludes the window wherever it is.
std::uint32_t capture_exclusion_affinity(RemoteDisplayState state) {
    return state == 2 ? kAffinityNone : kAffinityExcludeFromCapture;
}

core::Result<void> set_window_capture_exclusion(platform::NativeWindow window, RemoteDisplayState state) {
    return keep_affinity(window, capture_exclusion_affinity(state));
}

// Only ever adds the exclusion: in state 2, or when far away in state 1, the window keeps the
// affinity it had. Use sync_window_capture_exclusion to lift one.
void exclude_window_near_capture(platform::NativeWindow window, const core::DesktopRect& window_rect,
                                 const core::DesktopRect& capture, RemoteDisplayState state) {
    if (state == 0 || (state == 1 && window_near_capture(window_rect, capture))) {
        (void)keep_affinity(window, kAffinityExcludeFromCapture);
    }
}

void sync_window_capture_exclusion(platform::NativeWindow window, const core::DesktopRect& window_rect,
                                   std::span<const core::DesktopRect> captures, RemoteDisplayState state) {
    // Stays in force when `captures` is empty, even in state 0, so syncing with no captures lifts
    // the exclusion.
    std::uint32_t affinity = kAffinityNone;
    for (const auto& capture : captures) {
        if (state == 0 || (state == 1 && window_near_capture(window_rect, capture))) {
            affinity = kAffinityExcludeFromCapture;
            break;
        }
    }
    (void)keep_affinity(window, affinity);
}

std::uint32_t window_capture_affinity(platform::NativeWindow window) {
    std::lock_guard lock(affinity_mutex);
    const auto it = affinities().find(window);
    return it == affinities().end() ? kAffinityNone : it->second;
}

void forget_window_capture_affinity(platform::NativeWindow window) {
    std::lock_guard lock(affinity_mutex);
    // Erasing an unknown window does nothing, and the mark on the window itself is not touched.
    affinities().erase(window);
}

}  // namespace brivanta::grab
