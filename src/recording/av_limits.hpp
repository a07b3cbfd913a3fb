#pragma once
// FFmpeg trusts the sizes a file's headers claim when it allocates tables and packets: a damaged
// or hostile recording could ask for gigabytes. Every entry into FFmpeg here loads it and bounds a
// single allocation first, once per process, far above what a real frame or packet needs (an
// 8192 × 8192 plane is 64 MiB).
#include "core/error.hpp"

namespace brivanta::recording {

inline constexpr unsigned long kMaxAvAllocation = 256ul << 20;

// FFmpeg loaded (recording/ffmpeg_library) with its allocations bounded; why not when it cannot be.
core::Result<void> load_bounded_ffmpeg();

}  // namespace brivanta::recording
