/*
 * Checks a computed toolbar layout snapshot against placement rules and reports the first
 * violation as an internal error whose text usually carries the offending coordinates. One probe
 * compares the rows inside the property bar, the other the popup hung from it; both take the side
 * of the selection the bar sits on as `above`, and neither changes the snapshot.
 */
#include "toolbar/property_row_probes.hpp"

#include <array>
#include <string>

#include "core/float_text.hpp"

namespace brivanta::toolbar {
namespace {

constexpr std::array<std::string_view, 2> kTransformIds{"angle-menu", "arrange-menu"};
// How far a transform control may sit on the selection's side of a basic item's row.
constexpr float kRowSlack = 4;
constexpr float kPopupClearance = 7;

// Edges count as inside, so a centre exactly on the border passes.
bool inside(const core::RectF& rect, core::PointF point) {
    return point.x >= rect.x && point.x <= rect.x + rect.width && point.y >= rect.y && point.y <= rect.y + rect.height;
}

std::string point_text(core::PointF point) {
    return "Point { x: " + core::float_text(point.x) + ", y: " + core::float_text(point.y) + " }";
}

std::string rect_text(const core::RectF& rect) {
    return "PanelRect { x: " + core::float_text(rect.x) + ", y: " + core::float_text(rect.y) +
           ", width: " + core::float_text(rect.width) + ", height: " + core::float_text(rect.height) + " }";
}

// Only the centre is tested: an element whose edge sticks out of the bar still passes.
core::Result<core::PointF> centre_on_bar(const ToolbarLayoutSnapshot& snapshot, std::string_view id) {
    BRIVANTA_TRY(const auto centre, snapshot_element_centre(snapshot, id));
    if (!inside(snapshot.toolbar.property, centre)) return core::Error::internal("基础属性溢出二级栏：" + std::string(id));
    return centre;
}

}  // namespace

// Every id is compared with both transform controls; an empty `ids` succeeds without looking
// either up.
core::Result<void> probe_property_row_holds(const ToolbarLayoutSnapshot& snapshot, std::span<const std::string_view> ids,
                                            bool above) {
    for (const auto id : ids) {
        BRIVANTA_TRY(const auto centre, centre_on_bar(snapshot, id));
        for (const auto transform : kTransformIds) {
            BRIVANTA_TRY(const auto other, centre_on_bar(snapshot, transform));
            // y grows downwards, so with the bar above, inward means lower. For a centre at y 100,
            // a transform at 104 passes and 105 fails; sharing a row passes either way.
            const bool inward = above ? other.y > centre.y + kRowSlack : other.y < centre.y - kRowSlack;
            if (inward)
                return core::Error::internal("基础属性未靠近选区/变换行未向外：" + std::string(id) + "=" + point_text(centre) +
                                             ", " + std::string(transform) + "=" + point_text(other));
        }
    }
    return core::ok();
}

core::Result<core::RectF> probe_popup_outward(const ToolbarLayoutSnapshot& snapshot, float width, float height,
                                              bool above) {
    const auto rect = popup_rect_for_kind(snapshot, width, height);
    const auto& bar = snapshot.toolbar.property;
    // For a bar at y 100 with height 40, the popup must end by 93 when above, or start at 147 or
    // later when below.
    const bool outward = above ? rect.y + rect.height <= bar.y - kPopupClearance
                               : rect.y >= bar.y + bar.height + kPopupClearance;
    if (!outward) return core::Error::internal("弹窗没有朝整组外侧展开：" + rect_text(rect));
    return rect;
}

}  // namespace brivanta::toolbar
