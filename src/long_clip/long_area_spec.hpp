#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/error.hpp"
#include "core/geometry.hpp"

namespace brivanta::long_clip {

// Answers an error text when the capture must not go on (its target window is gone).
using LongValidityProbe = std::function<std::optional<core::BilingualText>()>;

inline constexpr std::uint64_t kLongRawFrameBudget = 67'108'864;  // 64 MiB of frames in flight

// The area a producer captures, in physical screen pixels, inside the rectangle its capturer
// covers, and what its frames may hold in memory: at most four frames and 64 MiB for areas up to
// 16,777,216 pixels, one frame above that.
struct LongAreaSpec {
    core::DesktopRect area;
    core::DesktopRect bounds;
    std::shared_ptr<const LongValidityProbe> probe;
    std::uint64_t frame_bytes = 0;
    std::uint64_t max_raw_slots = 0;
    std::uint64_t raw_budget_bytes = 0;
};

core::Result<LongAreaSpec> make_long_area_spec(const core::DesktopRect& area, const core::DesktopRect& bounds,
                                               std::shared_ptr<const LongValidityProbe> probe);
// The same capturer at another position: the size must stay and the area stay inside the bounds.
core::Result<LongAreaSpec> make_moved_area_spec(const LongAreaSpec& current, const core::DesktopRect& area);
// Equal bounds, frame bytes and area size: the open capture serves both.
bool same_capturer_part(const LongAreaSpec& a, const LongAreaSpec& b);

}  // namespace brivanta::long_clip
