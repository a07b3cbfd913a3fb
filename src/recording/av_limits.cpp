#include "recording/av_limits.hpp"

#include <mutex>

extern "C" {
#include <libavutil/mem.h>
}

namespace brivanta::recording {

void bound_av_allocations() {
    static std::once_flag once;
    std::call_once(once, [] { av_max_alloc(kMaxAvAllocation); });
}

}  // namespace brivanta::recording
