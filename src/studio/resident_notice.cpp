/*
 * Reaches the resident program in two ways: a window message says that a capture started, and the
 * runtime folder leads to its clipboard mailbox and its quick toasts.
 */
#include "studio/resident_notice.hpp"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "clipboard/resident_handover.hpp"
#include "mailbox/quick_toast_sender.hpp"
#include "mailbox/resident_window.hpp"
#include "platform/runtime_dir.hpp"
#include "platform/window_lookup.hpp"
#include "platform/window_system.hpp"

namespace brivanta::studio {

void notify_resident_capture_started() {
    auto resident = platform::find_window_by_class(mailbox::kResidentWindowClass);
    // A failed lookup and a lookup that found no window end alike, without a message.
    if (!resident || !*resident) return;
    (void)platform::window_system().post_window_message(**resident, mailbox::kCaptureStarted,
                                                        static_cast<std::uint64_t>(::getpid()), 0);
}

clipboard::ResidentClipboard* resident_clipboard(const core::Environment& environment) {
    // Built at the first call and kept for the process: later calls ignore their `environment`,
    // and a runtime folder that failed to resolve then is not tried again.
    static std::optional<clipboard::ResidentMailboxClipboard> mailbox = [&]() -> std::optional<clipboard::ResidentMailboxClipboard> {
        auto runtime_dir = platform::resolve_runtime_dir(platform::runtime_dir_inputs(environment));
        if (!runtime_dir) return std::nullopt;
        return clipboard::ResidentMailboxClipboard(std::move(*runtime_dir));
    }();
    // The pointer leads into the static above, so callers must not delete it.
    return mailbox ? &*mailbox : nullptr;
}

bool show_resident_quick_toast(const core::Environment& environment, const std::string& text, const core::DesktopRect& screen) {
    const auto runtime_dir = platform::resolve_runtime_dir(platform::runtime_dir_inputs(environment));
    if (!runtime_dir) return false;
    // A side beyond the wire's range stays beyond it, so the request is refused rather than shrunk.
    const auto side = [](std::uint32_t value) {
        // A width of 3000000000 becomes 2147483647; a bare cast would wrap it to -1294967296.
        return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
    };
    return mailbox::send_quick_toast(*runtime_dir, {text, {screen.x, screen.y, side(screen.width), side(screen.height)}});
}

}  // namespace brivanta::studio
