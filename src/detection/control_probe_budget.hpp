#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "detection/selection_assist.hpp"

// What every control query shares: the token that a newer pointer position invalidates, the budget
// of time and visited nodes, and the records an answer travels in. Queries read other programs'
// accessibility trees, which can be slow, hung or hostile, so every call into them is fenced by
// these tests. Failures carry Chinese-only internal texts: the capture window never shows them and
// falls back to the window frame.
namespace brivanta::detection {

// Written by the capture window's UI thread, read by the probe thread.
struct ProbeCells {
    std::atomic<std::uint64_t> generation{0};
    // Newest pointer in screen pixels: x in the high 32 bits, y in the low 32 bits, each an i32.
    std::atomic<std::uint64_t> pointer{0};
};

std::uint64_t pack_probe_pointer(core::Point<std::int32_t> screen_point);

struct ControlQueryToken {
    std::shared_ptr<const ProbeCells> cells;
    // Set by the query itself once the pointer left what it examined; never cleared.
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::uint64_t expected_generation = 0;
};

ControlQueryToken make_control_query_token(std::shared_ptr<const ProbeCells> cells,
                                           std::uint64_t expected_generation);

// Fails with the cancellation text when the generation moved on or the query cancelled itself.
core::Result<void> check_control_query_token(const ControlQueryToken& token);

struct ProbeBudget {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration time_limit;
    std::uint64_t nodes_visited = 0;
    std::uint64_t node_cap = 0;
    std::optional<ControlQueryToken> token;
    // While the walk is inside an element that holds the probe point, a pointer that leaves that
    // element (desktop-relative) cancels the query.
    bool containment_set = false;
    core::DesktopRect containment_desktop;
    core::Rect<std::int32_t> containment;

    // The hover query: 240 ms and 4096 nodes. The text queries: 500 ms and 128 nodes, no token.
    static ProbeBudget hover(std::optional<ControlQueryToken> token);
    static ProbeBudget text();
};

core::Result<void> check_probe_cancel(const ProbeBudget& budget);
core::Result<void> check_probe_budget(const ProbeBudget& budget);

// The internal text of a failed accessibility call: "AT-SPI <call> 失败（<library code>）".
core::Error format_accessibility_error(std::string_view call, std::string_view code);

// A rectangle of an answer in desktop-relative pixels. A layer without a label does not hold the
// probe point and never reaches a final result; controls carry an empty label, the window its title.
struct ControlLayer {
    std::optional<std::string> label;
    core::Rect<std::int32_t> rect;
    friend bool operator==(const ControlLayer&, const ControlLayer&) = default;
};

enum class ControlSource : std::uint8_t {
    UiaControlView = 0,
    UiaRawView = 1,
    NativeChildWindows = 2,
    WindowOnly = 3,
};

struct ControlProbeResult {
    std::vector<ControlLayer> layers;  // innermost first, the window last
    core::Point<std::int32_t> point;   // the request's probe point, screen pixels
    bool leaf = false;
    bool complete = false;
    ControlSource source = ControlSource::WindowOnly;
};

// The final stack: the found layers from the innermost outward up to the first unlabelled one,
// without repeats of a taken rectangle or of the window's, then the window layer.
std::vector<ControlLayer> build_control_layers(const WindowTarget& target,
                                               const std::vector<ControlLayer>& found);

// The texts of this module, for callers and tests that branch on them.
inline constexpr std::string_view kQueryCancelledText = "控件查询已被最新鼠标位置取消";
inline constexpr std::string_view kBudgetExceededText = "控件探测超过预算，回退窗口选区";

}  // namespace brivanta::detection
