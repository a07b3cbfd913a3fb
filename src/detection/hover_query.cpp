/*
 * Finds the control stack under a screen point for one frozen window. A query verifies the window,
 * converts the point, then either takes a simple native answer or walks the accessibility tree
 * through a cache entry for that window. The entry is moved out of the context while the walk runs
 * and goes back to the front only after the window has been verified again. The context is changed
 * without a lock, so queries on one context must run one after another. When a token is given, it
 * is checked before and after the query, which turns an overtaken result into an error.
 */
#include "detection/hover_query.hpp"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "detection/source_window.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kWindowCacheSize = 4;
constexpr auto kEntryLifetime = 30s;
// Renewed well below the children cache's hard limits, so a long hover never runs into them.
constexpr std::size_t kRenewEntries = 207;
constexpr std::size_t kRenewChildren = 2048;

core::Error query_error(std::string_view text) {
    return core::Error::untranslated(core::ErrorKind::bad_input, std::string(text));
}

// Both rectangles and the desktop are part of the key, so a window that moved or was resized
// misses the cache and its old element positions are not reused.
bool same_key(const WindowProbeCacheEntry& entry, const core::DesktopRect& desktop, const WindowTarget& t) {
    return entry.desktop == desktop && entry.target.window == t.window &&
           entry.target.process_id == t.process_id && entry.target.thread_id == t.thread_id &&
           entry.target.rect == t.rect && entry.target.window_rect == t.window_rect;
}

// Width and height are computed in 64 bits, since the difference of two int32 edges can overflow:
// -2000000000 to 2000000000 is 4000000000.
platform::PhysicalRect physical(const ScreenEdges& edges) {
    return {edges.left, edges.top, static_cast<std::int32_t>(std::int64_t{edges.right} - edges.left),
            static_cast<std::int32_t>(std::int64_t{edges.bottom} - edges.top)};
}

// The window's root element, read afresh and checked against the window's process.
core::Result<platform::AccessibleInfo> read_root(ProbeContext& context, const WindowTarget& target,
                                                 const ProbeBudget& budget) {
    BRIVANTA_TRY(auto root, budgeted_call(budget, [&] {
                     return context.accessibility->window_element(target.window, target.process_id,
                                                                  physical(target.window_rect));
                 }));
    BRIVANTA_TRY_VOID(check_root_element_process(root, target));
    return root;
}

// The point relative to the desktop, or the reason it is not on the canvas or in the window.
core::Result<core::Point<std::int32_t>> desktop_point(const core::DesktopRect& desktop,
                                                      const WindowTarget& target,
                                                      core::Point<std::int32_t> screen) {
    const std::int64_t x = std::int64_t{screen.x} - desktop.x;
    const std::int64_t y = std::int64_t{screen.y} - desktop.y;
    // The canvas is tested before the window, so a point outside both reports the canvas text.
    // Right and bottom bounds are exclusive in both tests.
    if (x < 0 || y < 0 || x >= desktop.width || y >= desktop.height || x > INT32_MAX || y > INT32_MAX)
        return std::unexpected(query_error(kPointOffCanvasText));
    const auto& r = target.rect;
    if (x < r.x || y < r.y || x >= std::int64_t{r.x} + r.width || y >= std::int64_t{r.y} + r.height)
        return std::unexpected(query_error(kPointOutsideWindowText));
    return core::Point<std::int32_t>{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

core::Result<ControlProbeResult> run_query(ProbeContext& context, const core::DesktopRect& desktop,
                                           const WindowTarget& target, core::Point<std::int32_t> screen,
                                           const std::optional<ControlQueryToken>& token) {
    BRIVANTA_TRY_VOID(verify_control_source_window(*context.windows, desktop, target, context.own_process));
    BRIVANTA_TRY(const auto point, desktop_point(desktop, target, screen));
    ProbeBudget budget = ProbeBudget::hover(token);
    BRIVANTA_TRY_VOID(check_probe_cancel(budget));
    BRIVANTA_TRY_VOID(check_probe_budget(budget));

    // Toolkits on X11 create no child window per control, so this finds none and the tree answers
    // alone; the call stays where the native answer would compete.
    const auto native = native_child_at_point(desktop, target, screen, budget);
    // The native layers come outermost first and are reversed for build_control_layers. This path
    // checks the window a second time like the tree path, but leaves the cache untouched.
    if (native && native->simple) {
        BRIVANTA_TRY_VOID(verify_control_source_window(*context.windows, desktop, target, context.own_process));
        std::vector<ControlLayer> innermost_first(native->layers.rbegin(), native->layers.rend());
        return ControlProbeResult{build_control_layers(target, innermost_first), screen, true,
                                  native->finished, ControlSource::NativeChildWindows};
    }

    auto& cache = context.window_cache;
    const auto found = std::ranges::find_if(cache, [&](const auto& e) { return same_key(e, desktop, target); });
    WindowProbeCacheEntry entry;
    if (found != cache.end()) {
        // Taking the entry out means every error return below drops it, and the next query for
        // this window starts with a fresh root.
        entry = std::move(*found);
        cache.erase(found);
    } else {
        BRIVANTA_TRY(entry.root, read_root(context, target, budget));
        entry.target = target;
        entry.desktop = desktop;
        entry.created = context.now();
    }
    // Age and size both force a renewal: 207 entries are still kept and 208 are not, while 2048
    // children already renew. The root is read again along with emptying the children, so both
    // come from the same period.
    if (context.now() - entry.created >= kEntryLifetime || entry.children.entry_count() > kRenewEntries ||
        entry.children.child_count() >= kRenewChildren) {
        BRIVANTA_TRY(entry.root, read_root(context, target, budget));
        entry.children = ElementChildrenCache();
        entry.created = context.now();
    }
    // Remembered before the walk, because the walk fills entry.children and the difference is
    // needed afterwards.
    const bool started_empty = entry.children.empty();

    // The walk gets a copy whose place, type and process come from the frozen target, so it starts
    // from the window as it was captured, whatever the application reports. The cached root keeps
    // its own values.
    platform::AccessibleInfo root = entry.root;
    root.extents = physical(target.window_rect);
    root.type = platform::ControlType::window;
    root.process_id = target.process_id;
    root.selected = false;
    // The walk works on entry.children directly, so the entry may be moved into the cache only
    // once the walk is over.
    HitTestWalk walk{*context.accessibility, entry.children, desktop, target.rect, point,
                     context.own_process, budget};
    const HitTestResult best = hit_test_element(walk, root, 0);

    ControlProbeResult result;
    result.layers = build_control_layers(target, {best.layers.rbegin(), best.layers.rend()});
    // A single layer is the window itself, meaning no control was found. In that case `leaf` stays
    // false whatever the walk said.
    result.source = result.layers.size() == 1 ? ControlSource::WindowOnly : ControlSource::UiaControlView;
    result.leaf = result.source != ControlSource::WindowOnly && best.leaf;
    result.complete = best.complete;
    result.point = screen;
    // This check stands before the entry is put back, so the children read from a window that
    // changed in the meantime are discarded with it.
    BRIVANTA_TRY_VOID(verify_control_source_window(*context.windows, desktop, target, context.own_process));

    // What was read stays for the next query in this window, cancelled or not.
    if (!entry.children.empty()) {
        // For an entry that was empty, the 30 seconds count from the end of the walk that first
        // filled it.
        if (started_empty) entry.created = context.now();
        // Inserting at the front keeps the list in order of use, so cutting it to four drops the
        // window probed longest ago.
        cache.insert(cache.begin(), std::move(entry));
        if (cache.size() > kWindowCacheSize) cache.resize(kWindowCacheSize);
    }
    return result;
}

}  // namespace

core::Result<ProbeContext> open_probe_context(platform::WindowSystem& windows) {
    BRIVANTA_TRY(auto accessibility, platform::open_accessibility(120ms));
    ProbeContext context;
    context.accessibility = std::move(accessibility);
    // The context borrows the window system, which must outlive it.
    context.windows = &windows;
    context.own_process = static_cast<std::uint32_t>(getpid());
    return context;
}

core::Result<void> check_root_element_process(const platform::AccessibleInfo& root,
                                              const WindowTarget& target) {
    // Process id 0 is refused by itself, so an unknown owner does not match a target whose id is
    // also 0.
    if (root.process_id == 0 || root.process_id != target.process_id)
        return std::unexpected(query_error(kRootProcessText));
    return {};
}

core::Result<ControlProbeResult> query_control_at_point(ProbeContext& context,
                                                        const core::DesktopRect& desktop,
                                                        const WindowTarget& target,
                                                        core::Point<std::int32_t> screen_point,
                                                        std::optional<ControlQueryToken> token) {
    if (token) BRIVANTA_TRY_VOID(check_control_query_token(*token));
    auto result = run_query(context, desktop, target, screen_point, token);
    // An answer overtaken by a newer pointer position is nobody's answer.
    if (result && token) BRIVANTA_TRY_VOID(check_control_query_token(*token));
    return result;
}

core::Result<ControlProbeResult> query_control_at_point_once(platform::WindowSystem& windows,
                                                             const core::DesktopRect& desktop,
                                                             const WindowTarget& target,
                                                             core::Point<std::int32_t> screen_point) {
    // The context ends with this call, so nothing read here is cached for a later query.
    BRIVANTA_TRY(auto context, open_probe_context(windows));
    return query_control_at_point(context, desktop, target, screen_point, std::nullopt);
}

}  // namespace brivanta::detection
