#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "detection/control_probe_budget.hpp"
#include "detection/selection_assist.hpp"
#include "detection/tree_hit_test.hpp"
#include "platform/accessibility.hpp"
#include "platform/window_system.hpp"

// The control under the pointer as a stack of rectangles from the innermost control out to the
// window, found in another program's accessibility tree within 240 ms and 4096 elements. Runs on
// the control-probe thread, which keeps one context (and its cache of the four most recently probed
// windows) for its life.
namespace brivanta::detection {

// One probed window: its root element and the children read so far, kept while the window stays
// as it was frozen.
struct WindowProbeCacheEntry {
    WindowTarget target;
    core::DesktopRect desktop;
    platform::AccessibleInfo root;
    std::chrono::steady_clock::time_point created;
    // AT-SPI has one tree per application, where the design reads a control view and a raw view:
    // one walk over that tree serves both.
    ElementChildrenCache children;
};

struct ProbeContext {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    std::unique_ptr<platform::Accessibility> accessibility;
    platform::WindowSystem* windows = nullptr;
    std::uint32_t own_process = 0;
    std::vector<WindowProbeCacheEntry> window_cache;  // most recent first, at most 4
    // The instant cache entries age by; tests pass their own.
    Clock now = [] { return std::chrono::steady_clock::now(); };
};

// The accessibility client with the hover query's 120 ms per call, over the given windows.
core::Result<ProbeContext> open_probe_context(platform::WindowSystem& windows);

// `screen_point` in screen pixels. Fails with the cancellation text when the token is stale, with a
// source-window text when the window changed, and with the texts below.
core::Result<ControlProbeResult> query_control_at_point(ProbeContext& context,
                                                        const core::DesktopRect& desktop,
                                                        const WindowTarget& target,
                                                        core::Point<std::int32_t> screen_point,
                                                        std::optional<ControlQueryToken> token);

// One query without a token on a context of its own, for callers outside the probe thread.
core::Result<ControlProbeResult> query_control_at_point_once(platform::WindowSystem& windows,
                                                             const core::DesktopRect& desktop,
                                                             const WindowTarget& target,
                                                             core::Point<std::int32_t> screen_point);

// The root element must belong to the window's process.
core::Result<void> check_root_element_process(const platform::AccessibleInfo& root,
                                              const WindowTarget& target);

inline constexpr std::string_view kPointOffCanvasText = "控件探测点不在物理画布内";
inline constexpr std::string_view kPointOutsideWindowText = "控件探测点不在原窗口内";
inline constexpr std::string_view kRootProcessText = "UIA 根元素不属于原窗口进程";

}  // namespace brivanta::detection
