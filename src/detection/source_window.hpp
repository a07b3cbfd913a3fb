#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "detection/control_probe_budget.hpp"
#include "detection/selection_assist.hpp"
#include "platform/window_system.hpp"

// The guards around every control query: the window a query refers to must still be the very
// window of the frozen picture, and child windows under the point are looked at before any
// accessibility tree.
namespace brivanta::detection {

// Ok when the target is still alive, shown, owned by the same client and process, and placed
// exactly where the frozen picture shows it. `own_process` is this process's id.
core::Result<void> verify_control_source_window(platform::WindowSystem& windows,
                                                const core::DesktopRect& desktop,
                                                const WindowTarget& target,
                                                std::uint32_t own_process);

// Nested native child windows under a point, outermost first.
struct NativeChildChain {
    std::vector<ControlLayer> layers;
    bool finished = false;
    bool simple = false;  // the innermost window is a simple standard control
};

// X11 toolkits draw their controls inside the top-level window and create no child window per
// control, so there is never a chain to find: the accessibility tree answers alone.
std::optional<NativeChildChain> native_child_at_point(const core::DesktopRect& desktop,
                                                      const WindowTarget& target,
                                                      core::Point<std::int32_t> screen_point,
                                                      const ProbeBudget& budget);

// Texts of the checks, for callers and tests that branch on them.
inline constexpr std::string_view kSourceIdentityInvalidText = "控件源窗口身份无效";
inline constexpr std::string_view kSourceGoneText = "控件源窗口已失效或被替换";
inline constexpr std::string_view kSourceMovedText = "控件源窗口已移动，不匹配冻结画面";

}  // namespace brivanta::detection
