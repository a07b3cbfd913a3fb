#include "studio/resident_notice.hpp"

#include <unistd.h>

#include "platform/window_lookup.hpp"
#include "platform/window_system.hpp"

namespace brivanta::studio {

void notify_resident_capture_started() {
    auto resident = platform::find_window_by_class(kResidentWindowClass);
    if (!resident || !*resident) return;
    (void)platform::window_system().post_window_message(**resident, kCaptureStartedMessage,
                                                        static_cast<std::uint64_t>(::getpid()), 0);
}

}  // namespace brivanta::studio
