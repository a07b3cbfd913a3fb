/*
 * Turns the kind of a property control into the short Chinese and English heading of its group.
 * The answer depends on the kind alone, so where a full control and its menu form both have a
 * case, such as FillMode and FillModeMenu, the heading stays the same when the bar compacts.
 */
#include "toolbar/property_group_heading.hpp"

namespace brivanta::toolbar {

core::BilingualText property_group_heading(PropertyItemKind kind) {
    using K = PropertyItemKind;
    switch (kind) {
    case K::FillMode:
    case K::FillModeMenu:
        return {"填充", "Fill"};
    case K::LineStyle:
    case K::LineStyleMenu:
        return {"线型", "Line"};
    case K::ArrowStyle:
    case K::ArrowStyleMenu:
        return {"箭头", "Arrow"};
    case K::StraightenArrow:
        return {"拉直", "Straight"};
    case K::SmoothPolyline:
    case K::KeepCorners:
        return {"平滑", "Smooth"};
    case K::ClosedFill:
        return {"闭合", "Closed"};
    case K::DeletePoint:
        return {"顶点", "Point"};
    case K::HighlighterBlend:
    case K::HighlighterBlendMenu:
        return {"叠加", "Blend"};
    case K::HighlighterShape:
    case K::HighlighterShapeMenu:
        return {"笔迹", "Stroke"};
    case K::CornerRadius:
        return {"圆角", "Radius"};
    case K::FontFamily:
        return {"字体", "Font"};
    // BoldToggle and TextStyleMenu are the compact form of TextStyleToggles, so the three share a
    // heading; BoldButton, the serial tool's control, has its own.
    case K::TextStyleToggles:
    case K::BoldToggle:
    case K::TextStyleMenu:
        return {"字形", "Style"};
    case K::TextAlign:
        return {"对齐", "Align"};
    case K::TextOutline:
        return {"描边", "Outline"};
    case K::TextBackground:
        // The background group reads "Fill" in English, as the fill group does.
        return {"底色", "Fill"};
    case K::BoldButton:
        return {"粗体", "Bold"};
    case K::WatermarkAngle:
    case K::RotationAngle:
        return {"角度", "Angle"};
    case K::EffectKind:
    case K::SmartEffect:
        return {"效果", "Effect"};
    case K::RegionMode:
        return {"区域", "Area"};
    case K::SmartRedact:
        return {"智能", "Smart"};
    // A kind without a case, such as StrokeWidth or Hint, ends here with empty texts.
    default:
        return {};
    }
}

}  // namespace brivanta::toolbar
