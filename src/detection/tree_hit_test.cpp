/*
 * Finds the nested accessibility elements under a point by recursive descent from a starting
 * element. hit_test_element gets children through read_element_children, which answers from the
 * cache or makes one budgeted call and stores the filtered result. Children holding the point are
 * tried from smallest to largest, then containers and selected tabs off the point if no finished
 * control was found. The better branch is kept, and the element's own layer is put in front of it
 * on the way back up. Budget and cache are shared by the whole recursion, so one branch uses up
 * what the next may spend.
 */
#include "detection/tree_hit_test.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "detection/selection_assist.hpp"

namespace brivanta::detection {
namespace {

using platform::ControlType;

constexpr int kMaxDepth = 47;
constexpr std::size_t kMaxHitsVisited = 12;
constexpr std::size_t kMaxFallbacks = 8;

core::Error walk_error(std::string_view text) {
    return core::Error::untranslated(core::ErrorKind::bad_input, std::string(text));
}

// The far edges are excluded, so of two adjoining rectangles one holds the point: x 5 with width
// 10 covers 5 to 14. Empty rectangles hold nothing.
bool holds(const core::Rect<std::int32_t>& r, core::Point<std::int32_t> p) {
    return r.width > 0 && r.height > 0 && p.x >= r.x && p.y >= r.y &&
           std::int64_t{p.x} < std::int64_t{r.x} + r.width && std::int64_t{p.y} < std::int64_t{r.y} + r.height;
}

// The element's extents cut to the desktop, made desktop-relative and cut to the window; an empty
// rectangle when nothing is left.
core::Rect<std::int32_t> clipped_rect(const HitTestWalk& walk, const platform::PhysicalRect& extents) {
    const auto on_canvas = window_rect_on_canvas(walk.desktop, screen_edges(extents));
    if (!on_canvas) return {};
    const auto& w = walk.window_rect;
    // Edges are widened to 64 bits before position and size are added. The narrowing below is
    // sound because the intersection lies inside two 32-bit rectangles.
    const std::int64_t left = std::max(on_canvas->x, w.x);
    const std::int64_t top = std::max(on_canvas->y, w.y);
    const std::int64_t right = std::min(std::int64_t{on_canvas->x} + on_canvas->width, std::int64_t{w.x} + w.width);
    const std::int64_t bottom =
        std::min(std::int64_t{on_canvas->y} + on_canvas->height, std::int64_t{w.y} + w.height);
    if (right <= left || bottom <= top) return {};
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

// The result must have at least one layer; back() on an empty vector is undefined.
std::uint64_t innermost_area(const HitTestResult& result) { return result.layers.back().rect.area(); }

// hit area × 7 ≥ best area × 10, without wrapping; a hit area whose product wraps counts as larger.
bool larger_by_ten_sevenths(std::uint64_t hit_area, const HitTestResult& best) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t best_area = innermost_area(best);
    // With a best area of 700, a hit of 1000 gives 7000 against 7000 and counts as larger, while
    // 999 gives 6993 and does not.
    if (hit_area > kMax / 7) return true;
    return best_area <= kMax / 10 && hit_area * 7 >= best_area * 10;
}

// Keeps the budget's containment as the walk found it when entering an element.
class ContainmentScope {
public:
    explicit ContainmentScope(ProbeBudget& budget)
        : budget_(budget), set_(budget.containment_set), desktop_(budget.containment_desktop),
          rect_(budget.containment) {}
    ContainmentScope(const ContainmentScope&) = delete;
    ContainmentScope& operator=(const ContainmentScope&) = delete;
    // Runs on every return path of the walk, so a containment set for one element does not reach
    // its siblings.
    ~ContainmentScope() {
        budget_.containment_set = set_;
        budget_.containment_desktop = desktop_;
        budget_.containment = rect_;
    }

private:
    ProbeBudget& budget_;
    bool set_;
    core::DesktopRect desktop_;
    core::Rect<std::int32_t> rect_;
};

// Takes a child's answer when it is the first or a better one.
void offer(HitTestResult& best, HitTestResult candidate) {
    // The comparison is strict, so on a full tie the earlier answer stays.
    if (!candidate.layers.empty() && (best.layers.empty() || is_better_probe_result(candidate, best)))
        best = std::move(candidate);
}

}  // namespace

// The pointer goes into the entries vector and may dangle after the next add.
const ElementChildrenCache::Entry* ElementChildrenCache::find(const std::string& key) const {
    const auto found = std::ranges::find(entries_, key, &Entry::key);
    return found == entries_.end() ? nullptr : &*found;
}

// Checks neither the limits nor duplicates; read_element_children does both before it adds an
// entry.
void ElementChildrenCache::add(Entry entry) {
    children_ += entry.children.size();
    entries_.push_back(std::move(entry));
}

bool is_leaf_control_type(ControlType type) {
    switch (type) {
    case ControlType::button:
    case ControlType::check_box:
    case ControlType::combo_box:
    case ControlType::edit:
    case ControlType::hyperlink:
    case ControlType::image:
    case ControlType::list_item:
    case ControlType::menu_item:
    case ControlType::progress_bar:
    case ControlType::radio_button:
    case ControlType::scroll_bar:
    case ControlType::slider:
    case ControlType::spinner:
    case ControlType::tab_item:
    case ControlType::text:
    case ControlType::tool_tip:
    case ControlType::tree_item:
    case ControlType::thumb:
    case ControlType::data_item:
    case ControlType::split_button:
    case ControlType::header_item:
    case ControlType::separator: return true;
    default: return false;
    }
}

// These types and the leaf types do not overlap. A type in neither list is still entered when it
// holds the point, but it cannot end an answer as a leaf.
bool is_container_control_type(ControlType type) {
    return type == ControlType::custom || type == ControlType::group || type == ControlType::document ||
           type == ControlType::pane;
}

core::Result<ElementChildren> read_element_children(HitTestWalk& walk,
                                                    const platform::AccessibleInfo& element, int depth) {
    BRIVANTA_TRY_VOID(check_probe_cancel(walk.budget));
    // Looked up before the limits are tested, so a full cache still serves the elements it already
    // holds.
    if (const auto* cached = walk.cache.find(element.element->key()))
        return ElementChildren{cached->children, cached->complete};
    if (walk.cache.entry_count() >= ElementChildrenCache::kMaxEntries ||
        walk.cache.child_count() >= ElementChildrenCache::kMaxChildren)
        return std::unexpected(walk_error(kChildrenCacheFullText));

    // At least 1 after the check above. With 4000 children cached, 96 more may be read.
    const std::size_t room = ElementChildrenCache::kMaxChildren - walk.cache.child_count();
    BRIVANTA_TRY(auto family, budgeted_call(walk.budget, [&] {
                     return walk.accessibility.read_family(element.element, room,
                                                           walk.budget.start + walk.budget.time_limit);
                 }));

    if (family.self.process_id == walk.own_process) return std::unexpected(walk_error(kOwnOverlayText));
    // The element may have moved or been replaced since its parent was read. At depth 0 only the
    // process is compared, not the extents.
    if (family.self.process_id != element.process_id || (depth > 0 && family.self.extents != element.extents))
        return std::unexpected(walk_error(kElementChangedText));
    if (family.child_count < 0) return std::unexpected(walk_error(kChildCountInvalidText));

    // If 120 children are reported and there is room for 96, n is 96 and the read is incomplete.
    // It is also incomplete when fewer children arrive than n.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(family.child_count), room);
    ElementChildren read;
    read.complete = n == static_cast<std::size_t>(family.child_count) && family.children.size() == n;
    for (auto& child : family.children) {
        BRIVANTA_TRY_VOID(check_probe_cancel(walk.budget));
        if (child.process_id == walk.own_process) {
            read.complete = false;  // an overlay of ours is never a layer
            continue;
        }
        // Dropping an offscreen child leaves the read complete, unlike dropping one of our own.
        if (child.offscreen) continue;
        // Only a selected tab matters to the walk: its page is explored even off the point.
        child.selected = child.selected && child.type == ControlType::tab_item;
        read.children.push_back(std::move(child));
    }
    // Only successful reads get here, so a failed element is asked again next time. The filtered
    // list is stored, and dropped children do not count towards the limit.
    walk.cache.add({element.element->key(), read.children, read.complete});
    return read;
}

// Gives no layers when the walk is cancelled or the element changed, just the element's own layer
// when a limit or another error stops it, and otherwise that layer followed by the best branch.
HitTestResult hit_test_element(HitTestWalk& walk, const platform::AccessibleInfo& element, int depth) {
    ProbeBudget& budget = walk.budget;
    // Must be constructed before the containment is overwritten below, as it saves the values it
    // later restores.
    const ContainmentScope containment(budget);
    const core::Rect<std::int32_t> own_rect = clipped_rect(walk, element.extents);
    const bool own_holds = holds(own_rect, walk.point);
    // The containment stays in force while the children are walked, until a deeper element of this
    // kind narrows it.
    if (!is_container_control_type(element.type) && !element.selected && own_holds) {
        budget.containment_set = true;
        budget.containment_desktop = walk.desktop;
        budget.containment = own_rect;
    }
    const ControlLayer own{own_holds ? std::optional<std::string>("") : std::nullopt, own_rect};
    const HitTestResult cut{{own}, false, false};

    // Depth 47 is still read; depth 48 is cut.
    if (depth > kMaxDepth) return cut;
    if (!check_probe_budget(budget)) return cut;
    if (budget.nodes_visited >= budget.node_cap) return cut;  // the node cap: subtree cut
    ++budget.nodes_visited;

    auto children = read_element_children(walk, element, depth);
    if (!children) {
        // Other walk errors have the same kind, so the text is what identifies a changed element.
        // Its empty answer is passed over by offer, but still marks the parent's visits as
        // incomplete.
        if (children.error().message().zh == kElementChangedText) return {};
        if (children.error().kind() == core::ErrorKind::cancelled) return {};
        return cut;
    }

    // The pointers refer to the local copy of the children, not to the cache, whose vector may
    // reallocate as the recursion adds entries.
    struct Hit {
        const platform::AccessibleInfo* info;
        std::uint64_t area;
    };
    std::vector<Hit> hits;
    std::vector<const platform::AccessibleInfo*> fallbacks;
    bool overflow = false;
    for (const auto& child : children->children) {
        if (!check_probe_cancel(budget)) return {};
        const auto rect = clipped_rect(walk, child.extents);
        if (holds(rect, walk.point)) {
            hits.push_back({&child, rect.area()});
        } else if (is_container_control_type(child.type) || child.selected) {
            // A ninth fallback is not kept, and the overflow flag then stops this element from
            // being reported as complete if no child gives an answer.
            if (fallbacks.size() < kMaxFallbacks) fallbacks.push_back(&child);
            else overflow = true;
        }
    }
    // Smallest first makes the early exit below possible; the stable sort keeps tree order for
    // equal areas.
    std::ranges::stable_sort(hits, {}, &Hit::area);

    HitTestResult best;
    bool visits_complete = true;
    std::size_t visited = 0;
    for (const auto& hit : hits) {
        if (visited == kMaxHitsVisited) break;
        ++visited;
        HitTestResult child = hit_test_element(walk, *hit.info, depth + 1);
        visits_complete = visits_complete && child.complete;
        offer(best, std::move(child));
        // The next hits are larger still: once a finished control is found, hits of 10/7 its
        // area and more cannot hold a better one worth the calls.
        if (!best.layers.empty() && best.complete && best.leaf && larger_by_ten_sevenths(hit.area, best))
            break;
    }
    if (best.layers.empty() || !best.leaf) {
        for (const auto* fallback : fallbacks) {
            if (!check_probe_budget(budget)) break;
            HitTestResult child = hit_test_element(walk, *fallback, depth + 1);
            visits_complete = visits_complete && child.complete;
            offer(best, std::move(child));
            if (!best.layers.empty() && best.leaf) break;
        }
    }

    HitTestResult result;
    if (!best.layers.empty()) {
        result.layers.reserve(best.layers.size() + 1);
        result.layers.push_back(own);
        result.layers.insert(result.layers.end(), best.layers.begin(), best.layers.end());
        // Siblings that were skipped or cut do not count here: completeness depends on this
        // element's child list and the chosen branch.
        result.complete = children->complete && best.complete;
        result.leaf = result.complete && best.leaf;
    } else {
        result.layers = {own};
        // With no answer from below, the element is the innermost layer itself. That is complete
        // only if nothing was capped, cut or left unvisited and the budget still holds.
        result.complete = children->complete && !overflow && visits_complete && visited == hits.size() &&
                          check_probe_budget(budget).has_value();
        result.leaf = result.complete && own_holds && is_leaf_control_type(element.type);
    }
    // A cancelled walk gives no answer at all, not a partial one.
    if (!check_probe_cancel(budget)) return {};
    return result;
}

bool is_better_probe_result(const HitTestResult& candidate, const HitTestResult& current) {
    if (candidate.layers.empty()) return false;
    if (current.layers.empty()) return true;
    // Completeness is weighed before size, so a complete answer of area 900 beats an incomplete
    // one of area 100. Each later test is reached only on a tie in those before it.
    if (candidate.complete != current.complete) return candidate.complete;
    const std::uint64_t candidate_area = innermost_area(candidate);
    const std::uint64_t current_area = innermost_area(current);
    if (candidate_area != current_area) return candidate_area < current_area;
    if (candidate.leaf != current.leaf) return candidate.leaf;
    return candidate.layers.size() > current.layers.size();
}

}  // namespace brivanta::detection
