/*
 * Passes a page choice between processes through two window properties. A starting process looks
 * for a window whose stored process id is alive and writes its page there; the window's owner
 * reads and removes that value when it polls. A window has to be published before the search can
 * find it.
 */
#include "main_window/main_window_handover.hpp"

#include <signal.h>
#include <unistd.h>

#include "platform/window_system.hpp"

namespace brivanta::main_window {

core::Result<void> publish_main_window(platform::NativeWindow window) {
    return platform::window_system().set_window_property(window, kMainWindowProperty,
                                                         static_cast<std::uint64_t>(::getpid()));
}

std::optional<platform::NativeWindow> find_running_main_window() {
    auto& system = platform::window_system();
    auto windows = system.top_level_windows();
    if (!windows) return std::nullopt;
    for (const auto& window : *windows) {
        // Signal 0 delivers nothing; kill only reports whether the process exists and may be
        // signalled.
        const auto owner = system.get_window_property(window.id, kMainWindowProperty);
        // A window whose process ended is no running main window.
        if (owner && *owner != 0 && ::kill(static_cast<pid_t>(*owner), 0) == 0) return window.id;
    }
    return std::nullopt;
}

core::Result<void> request_main_page(platform::NativeWindow window, MainPage page) {
    // Page 0 travels as 1, so a stored 0 can mean no request.
    return platform::window_system().set_window_property(window, kPageRequestProperty,
                                                         static_cast<std::uint64_t>(page) + 1);
}

std::optional<MainPage> take_main_page_request(platform::NativeWindow window) {
    auto& system = platform::window_system();
    const auto value = system.get_window_property(window, kPageRequestProperty);
    if (!value || *value == 0) return std::nullopt;
    (void)system.remove_window_property(window, kPageRequestProperty);
    return main_page_of(*value - 1);
}

}  // namespace brivanta::main_window
