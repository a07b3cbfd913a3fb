/*
 * Posts messages to the resident program's window, which is looked up by class on each call, so no
 * handle is kept between notices.
 */
#include "settings_window/resident_notices.hpp"

#include <unistd.h>

#include "mailbox/resident_window.hpp"
#include "platform/window_lookup.hpp"
#include "platform/window_system.hpp"

namespace brivanta::settings_window {
namespace {

void post_to_resident(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam) {
    const auto resident = platform::find_window_by_class(mailbox::kResidentWindowClass);
    // The lookup can fail, or succeed without finding a window; both must be ruled out before the
    // double dereference.
    if (!resident || !*resident) return;
    (void)platform::window_system().post_window_message(**resident, message, wparam, lparam);
}

}  // namespace

void notify_resident_settings_changed(const core::Environment& environment) {
    if (environment.no_resident_notify == "1") return;
    post_to_resident(mailbox::kSettingsChanged, 0, 0);
}

void notify_resident_hotkey_recording(const core::Environment& environment, platform::NativeWindow window, bool start) {
    if (environment.no_resident_notify == "1") return;
    // The sign carries `start`: handle 500 is posted as 500 to begin and as -500, in 64-bit two's
    // complement, to end.
    const auto handle = static_cast<std::int64_t>(window);
    post_to_resident(mailbox::kHotkeyRecording, static_cast<std::uint64_t>(::getpid()),
                     static_cast<std::uint64_t>(start ? handle : -handle));
}

}  // namespace brivanta::settings_window
