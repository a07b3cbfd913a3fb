#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "detection/control_probe_budget.hpp"
#include "platform/accessibility.hpp"

// The walk down one window's accessibility tree for the nested elements under the probe point.
// Children are read once per element into a cache that outlives the query, so a pointer moving
// inside one window costs almost nothing; the walk is fenced by the query's budget, a depth limit
// and caps on the children it looks at, and never fails: trouble shapes its answer instead.
namespace brivanta::detection {

// The children read so far, per element (by identity), for one window.
class ElementChildrenCache {
public:
    static constexpr std::size_t kMaxEntries = 256;
    static constexpr std::size_t kMaxChildren = 4096;

    struct Entry {
        std::string key;
        std::vector<platform::AccessibleInfo> children;
        bool complete = false;  // no child was cut off or failed to read
    };

    const Entry* find(const std::string& key) const;
    void add(Entry entry);
    std::size_t entry_count() const { return entries_.size(); }
    std::size_t child_count() const { return children_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
    std::size_t children_ = 0;
};

struct HitTestResult {
    std::vector<ControlLayer> layers;  // outermost first
    bool complete = false;             // the subtree was examined to the end within the budget
    bool leaf = false;                 // the innermost layer is a finished control holding the point
};

// What one walk works in: all rectangles desktop-relative and cut to the window's rectangle.
struct HitTestWalk {
    platform::Accessibility& accessibility;
    ElementChildrenCache& cache;
    core::DesktopRect desktop;
    core::Rect<std::int32_t> window_rect;
    core::Point<std::int32_t> point;  // desktop-relative
    std::uint32_t own_process = 0;
    ProbeBudget& budget;
};

struct ElementChildren {
    std::vector<platform::AccessibleInfo> children;
    bool complete = false;
};

core::Result<ElementChildren> read_element_children(HitTestWalk& walk,
                                                    const platform::AccessibleInfo& element,
                                                    int depth);

HitTestResult hit_test_element(HitTestWalk& walk, const platform::AccessibleInfo& element, int depth);

// Complete beats incomplete, then the smaller innermost area, then a leaf, then more layers.
bool is_better_probe_result(const HitTestResult& candidate, const HitTestResult& current);

// Control types whose element ends an answer as a finished control (a button, an edit field, a
// list item, …), and the containers that are looked into even when they miss the point.
bool is_leaf_control_type(platform::ControlType type);
bool is_container_control_type(platform::ControlType type);

// Texts of the walk, for callers and tests that branch on them.
inline constexpr std::string_view kChildrenCacheFullText = "控件几何缓存达到上限";
inline constexpr std::string_view kElementChangedText = "控件几何或进程身份在查询期间改变";
inline constexpr std::string_view kOwnOverlayText = "UIA 几何命中自身覆盖层";
inline constexpr std::string_view kChildCountInvalidText = "UIA 子元素数量无效";
inline constexpr std::string_view kNodeCapText = "控件树超过节点上限";

}  // namespace brivanta::detection
