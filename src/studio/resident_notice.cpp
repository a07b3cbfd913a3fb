#include "studio/resident_notice.hpp"

#include <unistd.h>

#include "platform/window_system.hpp"

namespace brivanta::studio {

void notify_resident_capture_started() {
    auto windows = platform::find_windows_by_class(kResidentWindowClass);
    if (!windows || windows->empty()) return;
    (void)platform::window_system().post_window_message(windows->front(), kCaptureStartedMessage,
                                                        static_cast<std::uint64_t>(::getpid()), 0);
}

}  // namespace brivanta::studio
