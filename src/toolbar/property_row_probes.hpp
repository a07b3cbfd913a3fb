#pragma once

#include <span>
#include <string_view>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "toolbar/popup_placement.hpp"

// What the toolbar self-test scenarios check of the property row on a recorded frame: that the
// basic items stay on the bar with the transform row on its outer side, and that popups open
// away from the selection. `above` says the bars sit above the selection. Failure texts are the
// scenarios' own, Chinese only.
namespace brivanta::toolbar {

// Every listed element's centre inside the property bar (edges included), else "基础属性溢出二级栏："
// and the id; then "angle-menu" and "arrange-menu" inside it too and no more than 4 pixels nearer
// to the selection than each listed element, else "基础属性未靠近选区/变换行未向外：" with both
// elements and their centres. An element that was not drawn gives the snapshot's error.
core::Result<void> probe_property_row_holds(const ToolbarLayoutSnapshot& snapshot, std::span<const std::string_view> ids,
                                            bool above);

// The rectangle the snapshot's open popup of that size gets; it must keep 7 pixels clear of the
// property bar on the side away from the selection, else "弹窗没有朝整组外侧展开：" and the rectangle.
core::Result<core::RectF> probe_popup_outward(const ToolbarLayoutSnapshot& snapshot, float width, float height,
                                              bool above);

}  // namespace brivanta::toolbar
