#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "detection/control_probe_budget.hpp"
#include "detection/selection_assist.hpp"
#include "platform/accessibility.hpp"
#include "platform/window_system.hpp"

// The text a selection shows when it is exactly one control's rectangle, read from the
// application itself instead of recognised from pixels. Password fields never give text.
namespace brivanta::detection {

// What the text queries work with: the accessibility client (opened with 250 ms per call), the
// live windows, and this process's id.
struct TextQueryContext {
    platform::Accessibility& accessibility;
    platform::WindowSystem& windows;
    std::uint32_t own_process = 0;
};

// One element under the selection's centre.
struct TextCandidate {
    platform::AccessibleInfo info;
    core::Rect<std::int32_t> clipped;  // desktop-relative, cut to the desktop and the enclosing one
    std::int64_t child_count = 0;
};

// Nested elements under the screen point, outermost first: one per level, the smallest that holds
// the point, at most 24 levels.
core::Result<std::vector<TextCandidate>> walk_controls_at_point(const TextQueryContext& context,
                                                                const platform::AccessibleInfo& root,
                                                                const core::DesktopRect& desktop,
                                                                const WindowTarget& target,
                                                                core::Point<std::int32_t> screen_point,
                                                                ProbeBudget& budget);

// UTF-16 code units of UTF-8 text, the measure of the text limits.
std::size_t utf16_units(std::string_view text);

// Nothing for a blank text, the text unchanged otherwise; an error past 16384 UTF-16 units.
core::Result<std::optional<std::string>> check_control_text_length(std::string text);

// `targets` top window first; `selection` desktop-relative.
core::Result<std::optional<std::string>> read_selection_control_text(const TextQueryContext& context,
                                                                     const core::DesktopRect& desktop,
                                                                     std::span<const WindowTarget> targets,
                                                                     const core::Rect<std::int32_t>& selection);

// The same with a client of its own, for the capture window's background text job.
core::Result<std::optional<std::string>> read_selection_control_text(const core::DesktopRect& desktop,
                                                                     std::span<const WindowTarget> targets,
                                                                     const core::Rect<std::int32_t>& selection);

// The rectangle desktop-relative only when the edges lie wholly on the desktop and are not empty.
std::optional<core::Rect<std::int32_t>> window_rect_fully_on_canvas(const core::DesktopRect& desktop,
                                                                    const ScreenEdges& edges);

inline constexpr std::string_view kSelectionOffCanvasText = "文字选区超出物理画布";
inline constexpr std::string_view kSelectionOverflowText = "文字选区坐标溢出";
inline constexpr std::string_view kControlPointOutOfRangeText = "控件物理点越界";
inline constexpr std::string_view kSubtreeOwnOverlayText = "UIA 子树命中自身覆盖层";
inline constexpr std::string_view kTreeTooDeepText = "控件树超过深度上限";
inline constexpr std::string_view kTextTooLongText = "控件正文超过长度上限，使用选区 OCR";
inline constexpr std::string_view kTextControlMovedText = "文字控件在读取期间移动";

}  // namespace brivanta::detection
