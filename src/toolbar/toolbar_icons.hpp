#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "annotation/tool.hpp"
#include "ui/element.hpp"

// The icon set shared by every window that shows icons: icon n is "icons/<name>.svg", drawn
// single-colour at 20 × 20 px unless a widget says otherwise.
namespace brivanta::toolbar {

enum class ToolbarIcon : std::uint8_t {};
inline constexpr std::uint8_t kToolbarIconCount = 140;

// Named icons the toolbar code refers to.
namespace icon {
inline constexpr ToolbarIcon kCrop{0}, kReselect{3}, kRefresh{4}, kEdit{5}, kText{16}, kEraser{25}, kUndo{28},
    kRedo{29}, kMore{32}, kTheme{33}, kSave{34}, kCopy{35}, kLongCapture{36}, kSettings{45}, kPin{48}, kOcr{49},
    kOcrTranslate{50}, kTable{51}, kFormula{52}, kTranslate{53}, kQr{54}, kSmartMosaic{55}, kConfirm{56}, kClose{57},
    kGrip{58}, kChevron{60}, kKeyboard{62}, kToolbar{63}, kVideo{64}, kHistory{71}, kSearch{72}, kSliders{102},
    kGroup{106}, kUngroup{107}, kEnterGroup{108}, kParentGroup{109}, kBringFront{110}, kSendBack{111},
    kDuplicate{112}, kTrash{113}, kLayers{114}, kCheck{115}, kMonitor{117}, kMonitors{118}, kGuides{119},
    kRotateLeft{30}, kRotateRight{31}, kFillStroke{75}, kFillSolid{76}, kLineSolid{77}, kLineDash{78}, kRadius{79},
    kOpacity{80}, kSmooth{81}, kBlendMultiply{90}, kBlendAlpha{91}, kAlignLeft{92}, kAlignCenter{93}, kAlignRight{94},
    kItalic{96}, kUnderline{97}, kStrike{98}, kLine{105};
inline constexpr ToolbarIcon kChevronUp{61}, kRecord{65}, kRegionRect{101}, kEyeOff{121}, kClickThrough{124}, kImage{127}, kImages{128},
    kFile{131};
}  // namespace icon

std::string_view toolbar_icon_name(ToolbarIcon icon);
// "icons/" + name + ".svg".
std::string toolbar_icon_path(ToolbarIcon icon);
ToolbarIcon tool_icon_id(annotation::Tool tool);

// Where icon drawings come from: the SVG text of an asset path, or none when the asset is missing.
using IconSource = std::function<std::shared_ptr<const std::string>(std::string_view path)>;
// The source over the icon set compiled into the program (`ui::embedded_icon_svg`).
IconSource embedded_icons();

// The icon element, 20 × 20, painted in the opaque 24-bit colour; an icon the source lacks leaves
// an empty box of the same size.
ui::Element toolbar_icon(ToolbarIcon icon, std::uint32_t rgb, const IconSource& source, float size = 20);
ui::Element tool_icon(annotation::Tool tool, std::uint32_t rgb, const IconSource& source, float size = 20);

}  // namespace brivanta::toolbar
