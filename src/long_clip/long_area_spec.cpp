#include "long_clip/long_area_spec.hpp"

#include <algorithm>

namespace brivanta::long_clip {
namespace {

bool inside(const core::DesktopRect& area, const core::DesktopRect& bounds) {
    const auto right = [](const core::DesktopRect& r) { return static_cast<std::int64_t>(r.x) + r.width; };
    const auto bottom = [](const core::DesktopRect& r) { return static_cast<std::int64_t>(r.y) + r.height; };
    return area.x >= bounds.x && area.y >= bounds.y && right(area) <= right(bounds) && bottom(area) <= bottom(bounds);
}

}  // namespace

core::Result<LongAreaSpec> make_long_area_spec(const core::DesktopRect& area, const core::DesktopRect& bounds,
                                               std::shared_ptr<const LongValidityProbe> probe) {
    if (!inside(area, bounds)) return core::Error::internal("采集选区超出采集器范围");
    const std::uint64_t pixels = static_cast<std::uint64_t>(area.width) * area.height;
    if (pixels == 0) return core::Error::internal("采集尺寸无效");
    LongAreaSpec spec{area, bounds, std::move(probe), pixels * 4, 1, 0};
    if (pixels <= 16'777'216) spec.max_raw_slots = std::min<std::uint64_t>(kLongRawFrameBudget / spec.frame_bytes, 4);
    spec.raw_budget_bytes = spec.max_raw_slots * spec.frame_bytes;
    return spec;
}

core::Result<LongAreaSpec> make_moved_area_spec(const LongAreaSpec& current, const core::DesktopRect& area) {
    if (area.width != current.area.width || area.height != current.area.height)
        return core::Error::internal("实时移动选区必须保持尺寸");
    return make_long_area_spec(area, current.bounds, current.probe);
}

bool same_capturer_part(const LongAreaSpec& a, const LongAreaSpec& b) {
    return a.bounds == b.bounds && a.frame_bytes == b.frame_bytes && a.area.width == b.area.width &&
           a.area.height == b.area.height;
}

}  // namespace brivanta::long_clip
