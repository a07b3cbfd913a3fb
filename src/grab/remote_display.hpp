#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "platform/process_list.hpp"
#include "platform/types.hpp"
#include "settings/settings_record.hpp"

namespace brivanta::grab {

using settings::RemoteDisplayMode;

// 0 local (own overlay windows always excluded from capture), 1 a remote-control tool runs
// (excluded only near a capture area), 2 remote-compatible (never excluded).
using RemoteDisplayState = std::uint8_t;

// "auto", "on", "off" (trimmed, ASCII case ignored); anything else is Auto.
RemoteDisplayMode parse_remote_display_mode(std::string_view text);
core::BilingualText remote_display_mode_label(std::uint8_t mode);

// Counts input events that another program synthesised (XTest), up to 8.
void count_injected_input(bool injected);

bool is_remote_tool_process_name(std::string_view name);
bool find_remote_tool_process(std::span<const platform::ProcessImage> processes);

// What Auto looks at, gathered once: injected input seen, and whether this X session is itself
// remote (an xrdp session: XRDP_SESSION set; or an SSH login, SSH_CONNECTION set, whose DISPLAY
// names a host).
struct RemoteSessionFacts {
    std::uint32_t injected_inputs = 0;
    bool remote_session = false;
};
RemoteSessionFacts current_remote_session_facts(const core::Environment& environment);

// The mode of this process: BRIVANTA_REMOTE_DISPLAY when it is set and valid UTF-8, otherwise the
// `remote_display` setting, loaded only in that case.
RemoteDisplayMode choose_remote_display_mode(const std::optional<std::string>& environment_value,
                                             const std::function<RemoteDisplayMode()>& load_setting);

// Mode → state; Auto detects with `facts`, then scans the running processes for remote tools.
RemoteDisplayState resolve_remote_display_state(RemoteDisplayMode mode, const RemoteSessionFacts& facts,
                                                std::span<const platform::ProcessImage> processes);

// The state of this process from the environment and, only when that does not decide, the
// setting. The program resolves it once at start and passes it to the calls below.
RemoteDisplayState detect_remote_display_state(const core::Environment& environment,
                                               const std::function<RemoteDisplayMode()>& load_setting);
bool remote_compatible_mode_on(RemoteDisplayState state);

// Whether a window, grown by 96 pixels on every side, overlaps the capture rectangle.
bool window_near_capture(const core::DesktopRect& window, const core::DesktopRect& capture);

// The display affinity the design gives its own overlay windows: WDA_NONE (0) or
// WDA_EXCLUDEFROMCAPTURE (0x11). X11 cannot hide a window from other programs' captures: the
// wanted affinity is kept per window, and an excluded window carries the mark our own grabs leave
// out (`platform::set_window_capture_excluded`); setting it fails only when the mark does.
inline constexpr std::uint32_t kAffinityNone = 0;
inline constexpr std::uint32_t kAffinityExcludeFromCapture = 0x11;
std::uint32_t capture_exclusion_affinity(RemoteDisplayState state);
core::Result<void> set_window_capture_exclusion(platform::NativeWindow window, RemoteDisplayState state);
void exclude_window_near_capture(platform::NativeWindow window, const core::DesktopRect& window_rect,
                                 const core::DesktopRect& capture, RemoteDisplayState state);
void sync_window_capture_exclusion(platform::NativeWindow window, const core::DesktopRect& window_rect,
                                   std::span<const core::DesktopRect> captures, RemoteDisplayState state);
// The affinity last chosen for a window (kAffinityNone when none was).
std::uint32_t window_capture_affinity(platform::NativeWindow window);
// Drops what was kept for a window that is gone: the server may give its id to a later window.
void forget_window_capture_affinity(platform::NativeWindow window);

}  // namespace brivanta::grab
