#pragma once

#include <optional>

#include "annotation/editor/style_step.hpp"
#include "core/geometry.hpp"

namespace brivanta::annotation {

// Property popups that open as tool windows of their own, next to the control that asked for
// them, when the owning window cannot hold them (a pin's property bar lives in a separate
// window). Sizes are logical pixels; anchors and placements physical screen pixels. The menu
// kinds number the same as the toolbar's popup kinds.

// The popup's content for `tool` (the tool of the kind's parameter record, else the tool in
// focus): the large parameter panel for the kinds that step a value of that tool, else the
// kind's own fixed size when it has one, else a one-row strip.
core::SizeF parameter_popup_content_size(PropertyMenu kind, Tool tool,
                                         std::optional<core::SizeF> fixed_size);

// The asking control in physical pixels, its window's scale, and optionally a horizontal
// reference in logical pixels (the centre of the control as it was painted).
struct PanelAnchor {
    core::DesktopRect rect;
    float scale = 1.0F;
    std::optional<float> reference;
};

// The work area's default when the monitor's cannot be read.
inline constexpr core::DesktopRect kFallbackWorkArea{0, 0, 1280, 720};

// A panel of `width` × `height` logical pixels below the anchor (6 logical pixels apart), above it
// when it would end below the work area, shifted by the reference less `reference_offset`, and
// kept inside the work area (shrunk to it when larger). `work_area` is the monitor's nearest to
// the anchor's centre; none means it could not be read.
core::DesktopRect place_panel_in_work_area(const PanelAnchor& anchor,
                                           const std::optional<core::DesktopRect>& work_area,
                                           float width, float height, float reference_offset);

// The parameter popup window for its content: 24 logical pixels more each way, referenced 28
// pixels in, placed as above and given back in logical pixels.
core::RectF parameter_popup_window_rect(const PanelAnchor& anchor,
                                        const std::optional<core::DesktopRect>& work_area,
                                        core::SizeF content);

} // namespace brivanta::annotation
