/*
 * Loads FFmpeg, then sets its allocation cap once; a failed load returns before the once flag is
 * used.
 */
#include "recording/av_limits.hpp"

#include <mutex>

#include "recording/ffmpeg_library.hpp"

namespace brivanta::recording {

core::Result<void> load_bounded_ffmpeg() {
    BRIVANTA_TRY_VOID(load_ffmpeg());
    static std::once_flag once;
    std::call_once(once, [] { ffmpeg().av_max_alloc(kMaxAvAllocation); });
    return core::ok();
}

}  // namespace brivanta::recording
